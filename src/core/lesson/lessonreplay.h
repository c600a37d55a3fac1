#pragma once

#include "lessonaction.h"

#include <QList>

class ViewSWF;

// How a lesson's actions reach the canvas, shared by the player and the tools.
namespace LessonReplay {

// The action that an "add" draws again: the first of the list whose name is its objectID;
// nullptr when none bears that name or when that action is itself an "add".
LessonAction *addTarget(QList<LessonAction> &actions, const LessonAction &add);

// The drawing part of a seek to narration time t on a cleared canvas: every action that starts
// before t is marked fired and drawn at once ("add" with its target, which is marked too); every
// other action is marked not fired. Actions whose start time is not a number are never drawn.
void drawBefore(ViewSWF &canvas, QList<LessonAction> &actions, double t);

} // namespace LessonReplay
