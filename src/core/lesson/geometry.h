#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>

// Stroke geometry of the lesson canvas.
namespace LessonGeometry {

// Lang polyline simplification: from each key point, looks ahead up to lookAhead points and
// drops the points between when all lie closer than tolerance to the chord. First and last stay.
QList<QPointF> langSimplify(const QList<QPointF> &points, int lookAhead = 2, double tolerance = 2);

// Uniform Catmull-Rom spline through the points (first and last repeated as the outer control
// points), sampled about spacing apart: per segment the length is estimated through its midpoint
// and samples are taken at 0, s, 2s, ... below 1 with s = spacing / length. The last sample is
// then moved onto the last point. Very long segments (far beyond any canvas) are sampled more
// coarsely so that one stroke never exceeds maxSamples samples.
QList<QPointF> catmullRomSample(const QList<QPointF> &points, double spacing = 1);

// The smoothing of free-hand and dashed lines: with more than two points, Lang (2, 2) then
// Catmull-Rom at 1 unit; otherwise the points unchanged.
QList<QPointF> smooth(const QList<QPointF> &points);

// The point at progress u (0..1) along the polyline, each segment taking an equal share of u and
// the pen moving at constant speed within a segment. passed receives the index of the last point
// reached.
QPointF pointAlong(const QList<QPointF> &points, double u, int *passed = nullptr);

// Drops the points of a polyline that lie closer than tolerance to the line through the points
// kept before and after them, so that every dropped point stays within tolerance of the result.
// First and last stay.
QList<QPointF> dropFlat(const QList<QPointF> &points, double tolerance);

// The pieces of a dashed straight line of thickness size from start to end: dashes of 1.5 × size
// every 3.5 × size, then the last, partial period drawn solid, gap included. Only the pieces that
// can show on canvas (grown by the thickness) are given; past maxDashes of them there, the
// visible part is one solid piece, its dashes being far below a pixel apart.
QList<QLineF> dashes(const QPointF &start, const QPointF &end, double size, const QRectF &canvas);
inline constexpr qint64 maxDashes = 65536;

inline constexpr int maxSamples = 1 << 18;

} // namespace LessonGeometry
