/*
 * Cuts line segments, closed polygons and ellipses to a rectangle, keeping no state between calls.
 * Segments and polygons are each handled in one function, while an ellipse goes through stages.
 * The ellipse's parameter circle is first split where it crosses the rectangle's edge lines and
 * the pieces inside are kept, then those are sampled into points. For a filled area the sampled
 * arcs are joined along the rectangle's outline, which works only because both run in the same
 * direction.
 */
#include "shapeclip.h"

#include <algorithm>
#include <cmath>

namespace ShapeClip {

bool segment(QPointF &a, QPointF &b, const QRectF &rect)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0;
    double t1 = 1;
    // Each edge as p * t <= q.
    const double p[4] = {-dx, dx, -dy, dy};
    // For a from (-10,5) to (30,5) and x from 0 to 20, the left edge gives -10 / -40 = 0.25 and
    // the right edge 30 / 40 = 0.75, so the ends become (0,5) and (20,5).
    const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                         rect.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge, so no t crosses it: the segment is wholly on one side and q's
        // sign tells which. A zero-length segment takes this branch for all four edges and is
        // tested as a point.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        // Equal values pass: a segment that only touches a corner is kept, with both ends at the
        // same place.
        if (t0 > t1)
            return false;
    }
    // Both cuts are measured from the uncut start. An end that needs no cut is not recomputed, so
    // it keeps its exact coordinates.
    const QPointF start = a;
    if (t1 < 1)
        b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    if (t0 > 0)
        a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    return true;
}

// A concave polygon that leaves the rectangle and comes back stays one ring, its parts joined by
// edges running along the rectangle's side.
QList<QPointF> polygon(const QList<QPointF> &points, const QRectF &rect)
{
    QList<QPointF> out = points;
    // One edge of the rectangle at a time: keep what lies inside, add the crossings.
    for (int edge = 0; edge < 4 && !out.isEmpty(); ++edge) {
        auto inside = [&](const QPointF &p) {
            switch (edge) {
            case 0:
                return p.x() >= rect.left();
            case 1:
                return p.x() <= rect.right();
            case 2:
                return p.y() >= rect.top();
            default:
                return p.y() <= rect.bottom();
            }
        };
        // Called only with one end inside and the other outside, so the two differ in the tested
        // coordinate and the divisor is not zero.
        auto cross = [&](const QPointF &a, const QPointF &b) {
            const double t = edge < 2 ? ((edge == 0 ? rect.left() : rect.right()) - a.x()) / (b.x() - a.x())
                                      : ((edge == 2 ? rect.top() : rect.bottom()) - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        QList<QPointF> in;
        // Each edge works on what the previous one left, so the result is inside all four only
        // after the last round.
        in.swap(out);
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF cur = in.at(i);
            // The first point is paired with the last, which treats the list as closed without a
            // repeated end point.
            const QPointF prev = in.at((i + in.size() - 1) % in.size());
            // On the way in, the crossing goes before the point itself; on the way out, only the
            // crossing is added. This keeps the outline's order.
            if (inside(cur)) {
                if (!inside(prev))
                    out.append(cross(prev, cur));
                out.append(cur);
            } else if (inside(prev)) {
                out.append(cross(prev, cur));
            }
        }
    }
    return out;
}

namespace {

struct Arc
{
    double from, to; // parameter range
};

// The parameter ranges of the ellipse (centre c, radii rx, ry) inside rect.
QList<Arc> insideRanges(QPointF c, double rx, double ry, const QRectF &rect)
{
    // Both ends of the full turn are cuts from the start, so an ellipse that crosses no edge line
    // still yields one range to test.
    QList<double> cuts{0, 2 * M_PI};
    auto add = [&](double v, bool cosine) {
        // Beyond 1 in size the ellipse never reaches this edge line. Written as a negation, the
        // test turns away NaN too.
        if (!(std::abs(v) <= 1))
            return;
        const double a = cosine ? std::acos(v) : std::asin(v);
        // Each line is met at two parameters. A cosine of 0.5 gives 60 and 300 degrees; a sine of
        // -0.5 gives -30 and 210, and the -30 becomes 330 in the loop below.
        const double both[2] = {a, (cosine ? 2 * M_PI : M_PI) - a};
        for (const double t : both)
            cuts.append(std::fmod(t + 2 * M_PI, 2 * M_PI));
    };
    if (rx > 0) {
        add((rect.left() - c.x()) / rx, true);
        add((rect.right() - c.x()) / rx, true);
    }
    if (ry > 0) {
        add((rect.top() - c.y()) / ry, false);
        add((rect.bottom() - c.y()) / ry, false);
    }
    std::sort(cuts.begin(), cuts.end());
    QList<Arc> out;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        // No edge line is crossed between neighbouring cuts, so the midpoint answers for the whole
        // range.
        const double m = (cuts.at(i) + cuts.at(i + 1)) / 2;
        if (cuts.at(i + 1) - cuts.at(i) <= 0)
            continue;
        if (rect.contains(QPointF(c.x() + rx * std::cos(m), c.y() + ry * std::sin(m)))) {
            // Ranges on both sides of a mere touch are joined again. The exact comparison holds
            // because both values come from the same list of cuts.
            if (!out.isEmpty() && out.last().to == cuts.at(i))
                out.last().to = cuts.at(i + 1);
            else
                out.append(Arc{cuts.at(i), cuts.at(i + 1)});
        }
    }
    // The range through 0 is one arc.
    if (out.size() > 1 && out.first().from == 0 && out.last().to == 2 * M_PI) {
        // The start may turn negative, which sine and cosine accept: ranges 0 to 1 and 5 to 6.28
        // become -1.28 to 1.
        out.first().from = out.last().from - 2 * M_PI;
        out.removeLast();
    }
    return out;
}

// Position along the rectangle's outline, clockwise on screen from its top-left corner.
double around(const QRectF &r, QPointF p)
{
    const double w = r.width(), h = r.height();
    const double dl = std::abs(p.x() - r.left()), dr = std::abs(p.x() - r.right());
    const double dt = std::abs(p.y() - r.top()), db = std::abs(p.y() - r.bottom());
    // Computed points miss the edge by rounding, so the nearest edge is taken. In a rectangle 100
    // by 50 at the origin, (100,20) lies at 120, (30,50) at 220 and (0,10) at 290.
    const double m = std::min({dl, dr, dt, db});
    if (m == dt)
        return p.x() - r.left();
    if (m == dr)
        return w + p.y() - r.top();
    if (m == db)
        return w + h + r.right() - p.x();
    return 2 * w + h + r.bottom() - p.y();
}

} // namespace

QList<QList<QPointF>> ellipseArcs(const QRectF &box, const QRectF &rect)
{
    const double rx = std::abs(box.width()) / 2;
    const double ry = std::abs(box.height()) / 2;
    const QPointF c = box.center();
    // Steps whose chords stay within a tenth of a unit of the curve.
    const double r = std::max({rx, ry, 0.1});
    // A chord spanning this angle departs from a circle of radius r by r * (1 - cos(step / 2)),
    // which is set to 0.1. For r = 10 the step is about 0.283, so a full circle takes 23 chords.
    const double step = 2 * std::acos(std::max(-1.0, 1 - 0.1 / r));
    QList<QList<QPointF>> arcs;
    for (const Arc &arc : insideRanges(c, rx, ry, rect)) {
        // For a huge radius the step can round to zero; the lower limit keeps the division finite.
        const double n = std::ceil((arc.to - arc.from) / std::max(step, 1e-12));
        // Inside a rectangle the arc is no longer than its outline: the cap only meets absurd sizes.
        const int count = int(std::clamp(std::isfinite(n) ? n : 1.0, 1.0, 65536.0));
        QList<QPointF> points;
        points.reserve(count + 1);
        for (int i = 0; i <= count; ++i) {
            const double t = arc.from + (arc.to - arc.from) * i / count;
            points.append(QPointF(c.x() + rx * std::cos(t), c.y() + ry * std::sin(t)));
        }
        arcs.append(points);
    }
    return arcs;
}

QList<QPointF> ellipseArea(const QRectF &box, const QRectF &rect)
{
    const QList<QList<QPointF>> arcs = ellipseArcs(box, rect);
    const QPointF corners[4] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    if (arcs.isEmpty()) {
        // No outline inside: the rectangle lies wholly inside the ellipse, or wholly outside.
        const double rx = box.width() / 2, ry = box.height() / 2;
        const QPointF d = rect.center() - box.center();
        // With no outline inside, the rectangle's centre decides for all of it. An ellipse without
        // width or height has no area.
        if (rx == 0 || ry == 0 || std::pow(d.x() / rx, 2) + std::pow(d.y() / ry, 2) > 1)
            return {};
        return {corners[0], corners[1], corners[2], corners[3]};
    }
    // Each arc, then the rectangle's outline (its corners) on to where the next arc begins: the
    // parameter runs clockwise on screen, as the outline position does.
    const double perimeter = 2 * (rect.width() + rect.height());
    const double cornerAt[4] = {0, rect.width(), rect.width() + rect.height(),
                                2 * rect.width() + rect.height()};
    QList<QPointF> out;
    for (qsizetype i = 0; i < arcs.size(); ++i) {
        out += arcs.at(i);
        const double exit = around(rect, arcs.at(i).last());
        // With a single arc the next one is the same arc, and the walk leads from its end back to
        // its own start.
        double entry = around(rect, arcs.at((i + 1) % arcs.size()).first());
        if (entry < exit)
            entry += perimeter;
        // The second lap serves walks past the top-left corner. With a perimeter of 300, an exit
        // at 290 and an entry at 20, moved to 320, the corner at 0 is met as 300.
        for (int lap = 0; lap < 2; ++lap) {
            for (int k = 0; k < 4; ++k) {
                const double s = cornerAt[k] + lap * perimeter;
                if (s > exit && s < entry)
                    out.append(corners[k]);
            }
        }
    }
    return out;
}

} // namespace ShapeClip
