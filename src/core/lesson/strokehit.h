#pragma once

#include <QPointF>

class CanvasLayer;
class CanvasShape;

// Which drawn shape a finger points at: the topmost shape of the canvas whose visible ink lies
// within tolerance (canvas units) of p. The drawing layer lies over the graphics layer, a later
// shape over an earlier one. An eraser shape hides what lies beneath it in its own layer, so ink
// it covers does not count; erasers themselves are never hit. A fill counts inside its outline,
// a stroke along its path out to half its thickness; the gaps of a dashed line are no ink.
// nullptr when no shape is near enough.
namespace StrokeHit {

const CanvasShape *topmost(const CanvasLayer &graphics, const CanvasLayer &drawing, const QPointF &p,
                           double tolerance);

} // namespace StrokeHit
