#pragma once

#include "lessonaction.h"

#include <QHash>
#include <QList>
#include <functional>

class ViewSWF;

// How a lesson's actions reach the canvas, shared by the player, its render worker and the tools.
namespace LessonReplay {

// One action handed to the canvas: its index in the action list, whether at once, and for an
// "add" the index of the action it draws again (-1: none).
struct Fire
{
    int index = -1;
    bool atOnce = false;
    int target = -1;
};

// The action that an "add" draws again: the first of the list whose name is its objectID;
// nullptr when none bears that name or when that action is itself an "add".
LessonAction *addTarget(QList<LessonAction> &actions, const LessonAction &add);

// Fires action index as playing does: marks it (and an add's target) fired and says how the
// canvas is to draw it. firstById, when given, maps each name to the first action bearing it.
Fire fire(QList<LessonAction> &actions, int index, const QHash<QString, int> *firstById = nullptr);

// The fires of a seek to narration time t: every action before t that playing would have fired
// by then, once each and in the order playing fires them (an action that an earlier "add" drew
// is not drawn again when its own time comes). Marks those fired and every other not fired.
// Actions whose start time is not a number never fire.
QList<Fire> firesBefore(QList<LessonAction> &actions, double t,
                        const QHash<QString, int> *firstById = nullptr);

// Hands fires to a canvas as playing would, then brings it to narration time t. On a clocked
// canvas an action is cut where it had got to when the next one started, so the result is the
// picture that playing to t shows. stop, asked now and then, abandons the replay (false).
bool replay(ViewSWF &canvas, QList<LessonAction> &actions, const QList<Fire> &fires, double t,
            const std::function<bool()> &stop = {});

// The drawing part of a seek to t on a cleared canvas: firesBefore, then replay.
void drawBefore(ViewSWF &canvas, QList<LessonAction> &actions, double t);

} // namespace LessonReplay
