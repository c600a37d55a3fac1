#include "lessonreplay.h"

#include "viewswf.h"

namespace LessonReplay {

LessonAction *addTarget(QList<LessonAction> &actions, const LessonAction &add)
{
    for (LessonAction &a : actions) {
        if (a.id == add.objectID)
            return a.type == QLatin1String("add") ? nullptr : &a;
    }
    return nullptr;
}

void drawBefore(ViewSWF &canvas, QList<LessonAction> &actions, double t)
{
    for (LessonAction &a : actions)
        a.status = false;
    for (LessonAction &a : actions) {
        if (!(a.startTime < t))
            continue;
        a.status = true;
        if (a.type == QLatin1String("add")) {
            LessonAction *target = addTarget(actions, a);
            if (target)
                target->status = true;
            canvas.newProcess(a, true, target);
        } else {
            canvas.newProcess(a, true);
        }
    }
}

} // namespace LessonReplay
