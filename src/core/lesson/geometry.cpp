/*
 * Thins, smooths and dashes the strokes of a drawing, and finds positions along them. smooth
 * chains two steps: langSimplify drops points that hardly leave a chord, then catmullRomSample
 * lays a densely sampled curve through those left. dropFlat thins a polyline by a stricter test,
 * while dashes and pointAlong work directly on end points or on a finished point list. No state is
 * kept between calls; inputs are left unchanged and results are returned as new values.
 */
#include "geometry.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace LessonGeometry {

namespace {

// Divides the cross product of a→b and a→p by the chord's length, which gives the distance to the
// endless line through a and b. For a = (0,0), b = (10,0), p = (15,1) that is 1, where
// distanceToSegment gives about 5.1. When a and b coincide there is no line, so the distance to a
// is used.
double distanceToChord(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    return std::abs(dy * (p.x() - a.x()) - dx * (p.y() - a.y())) / len;
}

// Distance from p to the segment from a to b (not the line through them: a point beyond an end,
// as at the turn of a hairpin, is far from it).
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // u is the foot of the perpendicular as a fraction of the segment. Clamping it to 0..1 moves a
    // foot beyond an end onto that end, and a segment of no length uses its start.
    double u = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(p.x() - (a.x() + u * dx), p.y() - (a.y() + u * dy));
}

// At t = 0 this yields p1 and at t = 1 it yields p2, so neighbouring segments join without a gap;
// p0 and p3 only bend the curve between them.
QPointF catmullRom(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3, double t)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                  (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

} // namespace

QList<QPointF> langSimplify(const QList<QPointF> &points, int lookAhead, double tolerance)
{
    const qsizetype n = points.size();
    if (n <= 2 || lookAhead < 1)
        return points;
    QList<QPointF> out;
    out.reserve(n);
    out.append(points.first());
    qsizetype key = 0;
    while (key < n - 1) {
        qsizetype end = std::min<qsizetype>(key + lookAhead, n - 1);
        // Tries the farthest point first and steps back until all points between fit. At end = key
        // + 1 nothing lies between, so each round advances by at least one point and the outer
        // loop ends. With a look-ahead of 2, (0,0), (5,1), (10,0) loses its middle point, which is
        // 1 from the chord.
        while (end > key + 1) {
            bool within = true;
            for (qsizetype k = key + 1; k < end && within; ++k)
                within = distanceToChord(points.at(k), points.at(key), points.at(end)) < tolerance;
            if (within)
                break;
            --end;
        }
        out.append(points.at(end));
        key = end;
    }
    return out;
}

QList<QPointF> catmullRomSample(const QList<QPointF> &points, double spacing)
{
    const qsizetype n = points.size();
    if (n < 2)
        return points;
    auto at = [&](qsizetype i) { return points.at(std::clamp<qsizetype>(i, 0, n - 1)); };

    // Segment lengths through their midpoints decide the sample counts.
    QList<double> lengths(n - 1);
    double total = 0;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF a = at(i), b = at(i + 1);
        const QPointF mid = catmullRom(at(i - 1), a, b, at(i + 2), 0.5);
        const double len = (distance(a, mid) + distance(mid, b)) / spacing;
        // A spacing of 0 or an unreadable coordinate makes the length infinite or NaN; as 0 the
        // segment still gives its start point, and the total stays finite.
        lengths[i] = std::isfinite(len) ? len : 0;
        total += std::ceil(lengths[i]);
    }
    // Scales all segments alike. A total of 524288 gives 2, so a segment of length 10 at spacing 1
    // gets 5 samples at steps of 0.2 instead of 10.
    const double coarsen = total > maxSamples ? total / maxSamples : 1;

    QList<QPointF> out;
    out.reserve(qsizetype(std::min<double>(total, maxSamples)) + n);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double len = lengths.at(i) / coarsen;
        const double s = len > 0 ? 1 / len : 1;
        const qsizetype count = len > 0 ? std::max<qsizetype>(1, qsizetype(std::ceil(len))) : 1;
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        for (qsizetype k = 0; k < count; ++k) {
            const double t = double(k) * s;
            // The sample at t = 1 is the start of the next segment, so taking it here would double
            // that point.
            if (t >= 1)
                break;
            out.append(catmullRom(p0, p1, p2, p3, t));
        }
    }
    // There is a last sample to move, because each segment has given at least its start point.
    out.last() = points.last();
    return out;
}

QList<QPointF> smooth(const QList<QPointF> &points)
{
    if (points.size() <= 2)
        return points;
    return catmullRomSample(langSimplify(points, 2, 2), 1);
}

QList<QPointF> dropFlat(const QList<QPointF> &points, double tolerance)
{
    const qsizetype n = points.size();
    if (n <= 2 || !(tolerance > 0))
        return points;
    // The run of points since the last one kept must all lie near the chord from it to the
    // next candidate; a run is cut short so that the check stays cheap.
    constexpr qsizetype maxRun = 32;
    QList<QPointF> out;
    out.reserve(n);
    out.append(points.first());
    qsizetype key = 0;
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const QPointF &a = points.at(key);
        const QPointF &b = points.at(i + 1);
        // The chord tested ends at i + 1, one past the point being judged. If the test fails, i is
        // kept; the points dropped before it already passed against the chord ending at i in the
        // previous round, so the tolerance holds for them too.
        bool flat = i + 1 - key <= maxRun;
        for (qsizetype k = key + 1; k <= i && flat; ++k)
            flat = distanceToSegment(points.at(k), a, b) < tolerance;
        if (!flat) {
            out.append(points.at(i));
            key = i;
        }
    }
    out.append(points.last());
    return out;
}

QList<QLineF> dashes(const QPointF &start, const QPointF &end, double size, const QRectF &canvas)
{
    const auto finite = [](const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    if (!finite(start) || !finite(end))
        return {};
    const double dash = 1.5 * size;
    const double period = 3.5 * size;
    const double dx = end.x() - start.x();
    const double dy = end.y() - start.y();
    const double dist = std::hypot(dx, dy);
    if (!std::isfinite(dist))
        return {};
    const double angle = std::atan2(dy, dx);
    const QPointF dir(std::cos(angle), std::sin(angle));
    // Counts whole periods; the cap keeps the conversion within 64 bits. With size 2 a dash is 3
    // and a period 7, so a line of length 24 has n = 3 dashes, starting at 0, 7 and 14.
    const qint64 n = period > 0 ? qint64(std::min(std::floor(dist / period), 9e18)) : 0;

    // Only the dashes that can show on the canvas: a line reaching far off it would otherwise
    // make millions of invisible ones.
    const double margin = size + 2;
    double d0 = 0, d1 = dist;
    {
        const double xmin = canvas.left() - margin, ymin = canvas.top() - margin,
                     xmax = canvas.right() + margin, ymax = canvas.bottom() + margin;
        // Clips the range d0..d1, measured along the line from start, against one canvas edge. A
        // negative p means the line enters across that edge and raises d0; a positive p means it
        // leaves and lowers d1. With p = 0 it runs parallel, and q tells whether it lies on the
        // inner side.
        auto clip = [&](double p, double q) {
            if (p == 0)
                return q >= 0;
            const double r = q / p;
            if (p < 0)
                d0 = std::max(d0, r);
            else
                d1 = std::min(d1, r);
            return d0 <= d1;
        };
        const bool visible = clip(-dir.x(), start.x() - xmin) && clip(dir.x(), xmax - start.x()) &&
                             clip(-dir.y(), start.y() - ymin) && clip(dir.y(), ymax - start.y());
        if (!visible)
            d0 = d1 = 0;
    }
    qint64 first = 0, last = -1;
    if (n > 0 && d1 > d0) {
        // Going back by one dash keeps a dash that begins before d0 but reaches past it: with size
        // 2 and d0 = 9, (9 - 3) / 7 gives index 0, so the dash from 7 to 10 is included.
        first = std::max<qint64>(0, qint64(std::floor((d0 - dash) / period)));
        last = std::min<qint64>(n - 1, qint64(std::floor(d1 / period)));
    }
    if (last - first + 1 > maxDashes)
        return {QLineF(start + dir * d0, start + dir * d1)};
    QList<QLineF> out;
    out.reserve(qsizetype(std::max<qint64>(0, last - first + 1)) + 1);
    for (qint64 i = first; i <= last; ++i) {
        const QPointF a0 = start + dir * (double(i) * period);
        out.append(QLineF(a0, a0 + dir * dash));
    }
    const QPointF a0 = n > 0 ? start + dir * (double(n) * period) : start;
    // The rest after the last whole period is added without regard to clipping. When n is 0, as
    // for a short line or a size of 0, this is the entire line.
    out.append(QLineF(a0, end));
    return out;
}

QPointF pointAlong(const QList<QPointF> &points, double u, int *passed)
{
    const qsizetype n = points.size();
    if (n == 0) {
        if (passed)
            *passed = -1;
        return {};
    }
    // Written as !(u > 0) so that a NaN progress also gives the first point.
    if (n == 1 || !(u > 0)) {
        if (passed)
            *passed = 0;
        return points.first();
    }
    if (u >= 1) {
        if (passed)
            *passed = int(n - 1);
        return points.last();
    }
    const double pos = u * double(n - 1);
    // The cap keeps i + 1 in range if the product rounds up to the last index. With 5 points and u
    // = 0.6, pos is 2.4: the result lies 0.4 of the way from point 2 to point 3, and passed is 2.
    const qsizetype i = std::min<qsizetype>(qsizetype(pos), n - 2);
    const double f = pos - double(i);
    if (passed)
        *passed = int(i);
    const QPointF a = points.at(i), b = points.at(i + 1);
    return a + (b - a) * f;
}

} // namespace LessonGeometry
