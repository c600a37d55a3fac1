#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

// Clipping of canvas geometry before it is stroked or filled. The raster engine works in fixed
// point: coordinates millions of units off the canvas wrap around and draw wedges across it.
// Cutting every segment to a rectangle a little larger than the canvas leaves the visible pixels
// as they were and keeps every coordinate small.
namespace ShapeClip {

// Cuts the segment a-b to rect (Liang-Barsky); false when no part of it lies inside.
bool segment(QPointF &a, QPointF &b, const QRectF &rect);

// The part of a closed polygon inside rect (Sutherland-Hodgman); empty when none.
QList<QPointF> polygon(const QList<QPointF> &points, const QRectF &rect);

// The arcs of the ellipse inscribed in box that lie inside rect, each as points a tenth of a unit
// from the true curve, in the order of the ellipse's parameter.
QList<QList<QPointF>> ellipseArcs(const QRectF &box, const QRectF &rect);

// The outline of the part of the ellipse's area inside rect; empty when none.
QList<QPointF> ellipseArea(const QRectF &box, const QRectF &rect);

} // namespace ShapeClip
