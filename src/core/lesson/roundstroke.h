#pragma once

#include <QtGlobal>

class QBrush;
class QPainter;
class QPainterPath;
class ShapePoints;

// Strokes polylines with round caps and round joins by filling their outline, built here in one
// pass: an offset line on each side, the vertex on the inner side of each turn, arcs on the outer
// side and at the ends, as polygons fine enough for the painter's scale. Filled with the winding
// rule, the overlaps of the outline cover each pixel once, as a stroke does.
//
// The painter's own stroker gets there through curves for every join and cap and flattens them
// again; on free-hand lines of hundreds of points that is most of the cost of a stroke.
namespace RoundStroke {

// Whether path can be stroked here: move-to and line-to elements only.
bool accepts(const QPainterPath &path);

// Fills the outline of path stroked with width (in the painter's coordinates, > 0) with brush,
// its arcs within a tenth of a device pixel. The painter's pen and brush are left as they were.
// False, drawing nothing, for lines a device pixel wide or less: the painter draws those as
// hairlines, its own way.
bool stroke(QPainter &painter, const QPainterPath &path, qreal width, const QBrush &brush);
// The same for a shape's stored elements from element from on, which starts the first line;
// curves are not looked at (see accepts).
bool stroke(QPainter &painter, const ShapePoints &path, int from, qreal width, const QBrush &brush);

} // namespace RoundStroke
