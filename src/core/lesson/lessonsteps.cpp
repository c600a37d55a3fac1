/*
 * Finds step boundaries in one pass over the actions and answers jump questions on the result.
 * starts() tracks which shapes are on the canvas and until when drawing lasts. previous() and
 * next() go through current(), so they share its tolerance and need an ascending list.
 */
#include "lessonsteps.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace LessonSteps {

namespace {

// Covers the 0.1 s that a seek resumes early, with a margin for the clock's frames.
constexpr double startTolerance = 0.15;

} // namespace

QList<double> starts(const QList<LessonAction> &actions)
{
    QList<double> result{0};
    auto begin = [&result](double t) {
        // Dropping a time that is not after the last start keeps the list ascending and distinct.
        if (t > result.last())
            result.append(t);
    };
    // Names of the shapes on the canvas, counted, since "add" may draw a name again.
    QHash<QString, int> shown;
    int shapes = 0;
    bool emptied = false;
    double drawnUntil = 0;
    bool anyDrawn = false;
    for (const LessonAction &a : actions) {
        if (!std::isfinite(a.startTime) || a.kind == LessonAction::Kind::Other)
            continue;
        // An action at 1 lasting 2 leaves drawnUntil at 3, so a next one at 5.5 begins a step and
        // one at 5.4 does not.
        if (a.kind == LessonAction::Kind::Swf || emptied ||
            (anyDrawn && a.startTime - drawnUntil >= minimumPause))
            begin(a.startTime);
        emptied = false;
        const double d = std::isfinite(a.duration) && a.duration > 0 ? a.duration : 0;
        drawnUntil = anyDrawn ? std::max(drawnUntil, a.startTime + d) : a.startTime + d;
        anyDrawn = true;
        if (a.drawsShape() || a.kind == LessonAction::Kind::Add) {
            ++shown[a.kind == LessonAction::Kind::Add ? a.objectID : a.id];
            ++shapes;
        } else if (a.kind == LessonAction::Kind::Delete) {
            auto it = shown.find(a.objectID);
            // Deleting a name that is not on the canvas must not lower shapes, or the canvas would
            // count as emptied too early.
            if (it != shown.end() && it.value() > 0) {
                --it.value();
                emptied = --shapes == 0;
            }
        }
    }
    return result;
}

int current(const QList<double> &starts, double t)
{
    if (starts.isEmpty() || !std::isfinite(t))
        return 0;
    // With starts 0 and 10, t = 9.9 looks up 10.05 and gives step 1, while 9.8 gives step 0.
    const auto it = std::upper_bound(starts.cbegin(), starts.cend(), t + startTolerance);
    return std::max(0, int(it - starts.cbegin()) - 1);
}

double previous(const QList<double> &starts, double t)
{
    const int i = current(starts, t);
    return i > 0 ? starts.at(i - 1) : 0;
}

double next(const QList<double> &starts, double t)
{
    const int i = current(starts, t);
    return i + 1 < starts.size() ? starts.at(i + 1) : -1;
}

} // namespace LessonSteps
