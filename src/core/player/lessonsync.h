#pragma once

#include "lesson/lessonaction.h"
#include "lesson/lessonreplay.h"

#include <QHash>
#include <QList>

// The lesson player's timing rules, apart from any clock, canvas or view: which actions fire in
// a display frame, where a seek lands and what it replays. Narration time throughout, except
// durations, which are real time at the current speed.
namespace LessonSync {

// The first action bearing each name, for the add targets.
QHash<QString, int> firstByName(const QList<LessonAction> &actions);

// Durations of parsed (read at speed 1) divided by tempo, into actions (the same list order).
void rescale(QList<LessonAction> &actions, const QList<LessonAction> &parsed, double tempo);

// The frame at narration time t: every action not fired yet whose startTime ≤ t, in list order,
// marked fired ("add" targets too). Actions whose start time is not a number never fire.
QList<LessonReplay::Fire> due(QList<LessonAction> &actions, double t, const QHash<QString, int> &firstById);

// The narration time of a seek to fraction of a narration of duration seconds, snapped back to
// the start of the first action running at it (startTime ≤ t ≤ startTime + duration, the
// duration being real time at the current speed). Not a number gives 0.
double seekTime(const QList<LessonAction> &actions, double fraction, double duration);
// The same for a seek to narration time t.
double seekTimeAt(const QList<LessonAction> &actions, double t);

// Where the narration resumes after a seek to t: 0.1 s before it, not below 0.
inline double resumeAt(double t)
{
    return t > 0.1 ? t - 0.1 : 0;
}

// The progress bar's value at t: from 0 to 1.
double progress(double t, double duration);

} // namespace LessonSync
