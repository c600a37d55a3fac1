#pragma once

#include "lessonaction.h"

#include <QList>

// Cuts a lesson into the steps a student jumps between, from its action list alone (narration
// time, durations as read at speed 1).
namespace LessonSteps {

// A quiet stretch at least this long, in which nothing is drawn, ends a step.
inline constexpr double minimumPause = 2.5;

// The start times of the steps, ascending and distinct; the first is always 0. A step begins at a
// movie switch ("swf"), at the first action after the canvas has been emptied (every shape drawn
// so far deleted again), and at the first action after a pause of minimumPause or more. Actions
// whose start time is not a number, and kinds that draw nothing, are passed over.
QList<double> starts(const QList<LessonAction> &actions);

// The index of the step playing at narration time t. A seek resumes 0.1 s before its place, so a
// time that close before a start already counts as that step.
int current(const QList<double> &starts, double t);

// Where "previous" and "next" jump from t: the start of the step before the current one (0 at the
// first), and of the one after it (-1 at the last).
double previous(const QList<double> &starts, double t);
double next(const QList<double> &starts, double t);

} // namespace LessonSteps
