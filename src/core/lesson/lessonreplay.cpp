#include "lessonreplay.h"

#include "viewswf.h"

#include <algorithm>

namespace LessonReplay {

LessonAction *addTarget(QList<LessonAction> &actions, const LessonAction &add)
{
    for (LessonAction &a : actions) {
        if (a.id == add.objectID)
            return a.kind == LessonAction::Kind::Add ? nullptr : &a;
    }
    return nullptr;
}

Fire fire(QList<LessonAction> &actions, int index, const QHash<QString, int> *firstById)
{
    LessonAction &a = actions[index];
    a.status = true;
    if (a.kind != LessonAction::Kind::Add)
        return Fire{index, a.duration == 0, -1};
    int target = -1;
    if (firstById) {
        target = firstById->value(a.objectID, -1);
    } else if (const LessonAction *t = addTarget(actions, a)) {
        target = int(t - actions.constData());
    } else {
        // No such name, or the first bearing it is an add: still marked, never drawn.
        for (qsizetype i = 0; i < actions.size() && target < 0; ++i)
            target = actions.at(i).id == a.objectID ? int(i) : -1;
    }
    if (target >= 0) {
        actions[target].status = true;
        // An add of an add would draw nothing or loop: nothing is drawn, but the canvas still
        // ends the running animation as for any action.
        if (actions.at(target).kind == LessonAction::Kind::Add)
            target = -1;
    }
    return Fire{index, true, target};
}

QList<Fire> firesBefore(QList<LessonAction> &actions, double t, const QHash<QString, int> *firstById)
{
    for (LessonAction &a : actions)
        a.status = false;
    QList<Fire> fires;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const LessonAction &a = actions.at(i);
        if (a.status || !(a.startTime < t))
            continue;
        fires.append(fire(actions, int(i), firstById));
    }
    return fires;
}

bool replay(ViewSWF &canvas, QList<LessonAction> &actions, const QList<Fire> &fires, double t,
            const std::function<bool()> &stop)
{
    const qsizetype n = fires.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (stop && i % 64 == 0 && stop())
            return false;
        const Fire &f = fires.at(i);
        if (f.index < 0 || f.index >= actions.size())
            continue;
        LessonAction *target =
            f.target >= 0 && f.target < actions.size() && f.target != f.index ? &actions[f.target] : nullptr;
        // Nothing cuts it before the next action starts, or before the time shown.
        double until = t;
        if (i + 1 < n) {
            const int next = fires.at(i + 1).index;
            if (next >= 0 && next < actions.size())
                until = std::min(until, actions.at(next).startTime);
        }
        canvas.fire(actions[f.index], f.atOnce, target, until);
    }
    canvas.advanceTo(t);
    return true;
}

void drawBefore(ViewSWF &canvas, QList<LessonAction> &actions, double t)
{
    QList<Fire> fires = firesBefore(actions, t);
    if (canvas.isClocked()) {
        replay(canvas, actions, fires, t);
        return;
    }
    // On Qt's timer there is no time to bring the canvas to: everything is drawn whole.
    for (Fire &f : fires)
        f.atOnce = true;
    replay(canvas, actions, fires, t);
}

} // namespace LessonReplay
