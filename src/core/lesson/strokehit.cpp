/*
 * Finds the shape under a point by sampling ink near it and looking for a sample that no later
 * eraser covers. The drawing layer is searched before the graphics layer, and each from its last
 * shape down, so the first hit is the topmost. Cheap bounds tests come first, since sampling
 * flattens the shape's path and each sample may be checked against many erasers.
 */
#include "strokehit.h"

#include "canvaslayer.h"
#include "canvasshape.h"

#include <QLineF>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

namespace StrokeHit {

namespace {

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The projection is clamped to the segment: from (0,0) to (10,0), the point (3,4) is 4 away, while
// (13,4) is measured to the end and is 5 away. A segment without length counts as a point.
double segmentDistance(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    if (len2 <= 0)
        return distance(p, a);
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0);
    return distance(p, a + t * d);
}

// Whether q lies under the stroke of an eraser shape.
bool underEraser(const CanvasShape &eraser, const QPointF &q)
{
    const double half = eraser.thickness() / 2;
    if (!eraser.bounds().adjusted(-1, -1, 1, 1).contains(q))
        return false;
    for (const QPolygonF &poly : eraser.path().toSubpathPolygons()) {
        // A subpath of one point has no segments for the loop below, but still erases a round dot.
        if (poly.size() == 1 && distance(q, poly.first()) <= half)
            return true;
        for (qsizetype i = 1; i < poly.size(); ++i) {
            if (segmentDistance(q, poly.at(i - 1), poly.at(i)) <= half)
                return true;
        }
    }
    // A filled eraser also covers its interior, however far from its outline.
    return eraser.isFilled() && eraser.path().contains(q);
}

// Points of the shape's ink within reach of p: along its path, the parts of each segment that come
// within reach (ink out to half the thickness), at fine steps; for a fill, p itself when inside.
std::vector<QPointF> inkNear(const CanvasShape &shape, const QPointF &p, double tolerance)
{
    std::vector<QPointF> points;
    if (shape.isFilled() && shape.path().contains(p))
        points.push_back(p);
    const double half = shape.hasStyle() && shape.thickness() > 0 ? shape.thickness() / 2 : 0;
    const double reach = tolerance + half;
    // An eighth of the tolerance, but at least 0.25 units, so a tolerance of zero still gives a
    // usable step.
    const double step = std::max(0.25, tolerance / 8);
    for (const QPolygonF &poly : shape.path().toSubpathPolygons()) {
        if (poly.size() == 1 && distance(p, poly.first()) <= reach)
            points.push_back(poly.first());
        for (qsizetype i = 1; i < poly.size(); ++i) {
            const QPointF a = poly.at(i - 1), b = poly.at(i);
            if (segmentDistance(p, a, b) > reach)
                continue;
            // The part of the segment inside the circle of radius reach around p.
            const QPointF d = b - a;
            const double len2 = d.x() * d.x() + d.y() * d.y();
            double t0 = 0, t1 = 1;
            if (len2 > 0) {
                const QPointF f = a - p;
                // Solves |f + t * d| = reach for t. With p at the origin, reach 5 and a segment
                // from (-10,3) to (10,3), bq is -200, cq 84 and disc 6400, so t runs from 0.3 to
                // 0.7, which is x from -4 to 4.
                const double bq = QPointF::dotProduct(f, d);
                const double cq = QPointF::dotProduct(f, f) - reach * reach;
                // Where the segment barely touches the circle, rounding could make this negative
                // and the root NaN.
                const double disc = std::max(0.0, bq * bq - len2 * cq);
                t0 = std::clamp((-bq - std::sqrt(disc)) / len2, 0.0, 1.0);
                t1 = std::clamp((-bq + std::sqrt(disc)) / len2, 0.0, 1.0);
            }
            const double length = std::sqrt(len2) * (t1 - t0);
            // At least one step, so both ends of the part are always sampled, even when it has
            // shrunk to a point.
            const int n = std::max(1, int(std::ceil(length / step)));
            for (int k = 0; k <= n; ++k)
                points.push_back(a + (t0 + (t1 - t0) * k / n) * d);
        }
    }
    return points;
}

// The result points at a shape held by the layer, so it must not be used after the layer lets go
// of that shape.
const CanvasShape *topmostIn(const CanvasLayer &layer, const QPointF &p, double tolerance)
{
    const auto &shapes = layer.shapes();
    for (qsizetype i = qsizetype(shapes.size()) - 1; i >= 0; --i) {
        const CanvasShape &shape = *shapes[size_t(i)];
        if (shape.blend() == CanvasShape::Blend::Erase || !shape.hasStyle())
            continue;
        // The bounds are widened by the tolerance, as ink just beside p counts too.
        if (!shape.bounds().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(p))
            continue;
        for (const QPointF &q : inkNear(shape, p, tolerance)) {
            bool erased = false;
            // Only shapes later in the same layer can hide this one; an eraser drawn earlier has
            // no effect on it.
            for (size_t j = size_t(i) + 1; j < shapes.size() && !erased; ++j) {
                const CanvasShape &above = *shapes[j];
                erased = above.blend() == CanvasShape::Blend::Erase && underEraser(above, q);
            }
            // One uncovered sample is enough. If all are covered, the search goes on to the shape
            // beneath.
            if (!erased)
                return &shape;
        }
    }
    return nullptr;
}

} // namespace

const CanvasShape *topmost(const CanvasLayer &graphics, const CanvasLayer &drawing, const QPointF &p,
                           double tolerance)
{
    // A NaN or infinite value would spoil the distances and the step count in inkNear, so such
    // input hits nothing.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(tolerance) || tolerance < 0)
        return nullptr;
    if (const CanvasShape *hit = topmostIn(drawing, p, tolerance))
        return hit;
    return topmostIn(graphics, p, tolerance);
}

} // namespace StrokeHit
