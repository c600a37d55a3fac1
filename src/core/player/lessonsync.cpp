/*
 * Decides from the action list and a narration time which actions fire and where a seek lands. No
 * state is kept here: what has fired is marked in the caller's list, and firstByName() gives
 * indexes into that list, so its order must not change afterwards.
 */
#include "lessonsync.h"

#include <algorithm>
#include <cmath>

namespace LessonSync {

QHash<QString, int> firstByName(const QList<LessonAction> &actions)
{
    QHash<QString, int> first;
    // Backwards, so that the first action bearing a name wins.
    for (int i = int(actions.size()) - 1; i >= 0; --i)
        first.insert(actions.at(i).id, i);
    return first;
}

void rescale(QList<LessonAction> &actions, const QList<LessonAction> &parsed, double tempo)
{
    // Always from the parsed durations, so repeated speed changes do not add up: 3 s at tempo 1.5
    // gives 2 s.
    for (qsizetype i = 0; i < actions.size() && i < parsed.size(); ++i)
        actions[i].duration = parsed.at(i).duration / tempo;
}

QList<LessonReplay::Fire> due(QList<LessonAction> &actions, double t, const QHash<QString, int> &firstById)
{
    QList<LessonReplay::Fire> fires;
    const qsizetype n = actions.size();
    for (qsizetype i = 0; i < n; ++i) {
        const LessonAction &a = actions.at(i);
        // status is read afresh at each step, since firing an "add" may already have marked a
        // later action.
        if (!a.status && a.startTime <= t)
            fires.append(LessonReplay::fire(actions, int(i), &firstById));
    }
    return fires;
}

double seekTime(const QList<LessonAction> &actions, double fraction, double duration)
{
    return seekTimeAt(actions, fraction * duration);
}

double seekTimeAt(const QList<LessonAction> &actions, double t)
{
    if (!std::isfinite(t))
        t = 0;
    // Into a running action: it is drawn again from its beginning.
    for (const LessonAction &a : actions) {
        // The first match in list order wins, both ends included: with an action at 12 lasting 4
        // s, 14 gives 12 and 17 stays 17.
        if (a.startTime <= t && t <= a.startTime + a.duration)
            return a.startTime;
    }
    return t;
}

double progress(double t, double duration)
{
    return duration > 0 && std::isfinite(t) ? std::clamp(t / duration, 0.0, 1.0) : 0;
}

} // namespace LessonSync
