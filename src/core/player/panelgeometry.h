#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the lesson canvas goes inside the player panel. Everything is in points, in the panel's own
// coordinates. The background area is the white rectangle under the canvas that takes the gestures;
// the canvas follows its position and zoom.
struct CanvasPlacement
{
    QPointF position;   // top-left of the background area and of the canvas
    QSizeF size;        // the background area's size at zoom 1 (the fitted canvas)
    qreal zoom = 1;     // the background area's zoom, changed only by gestures
    qreal fitScale = 1; // canvas units to points at zoom 1
    qreal canvasScale() const { return fitScale * zoom; }
};

namespace PanelGeometry {

// The area the canvas may fill: the panel, less the cut-out insets in full screen, less the
// control bar's height when the bar shows.
QRectF canvasArea(const QSizeF &panelSize, bool fullScreen, const QMarginsF &cutout, bool barShown,
                  qreal barHeight);

// Fits a canvas of canvasSize units into area, centred, at zoom 1. A canvas without a size, or an
// area without room, gives scale 0 at the area's centre.
CanvasPlacement fit(const QRectF &area, const QSizeF &canvasSize);

// One step of a pan/zoom gesture: offsets, centre in device pixels (the centre in the background
// area's container), scale and rotation since the last step. The display's scale factor is cut
// to a whole number first, as the gesture reports device pixels. Rotation is not applied but,
// like a scale, makes the step a zoom about the centre.
CanvasPlacement applyGesture(const CanvasPlacement &placement, qreal dx, qreal dy, qreal scale,
                             qreal rotation, const QPointF &centre, qreal devicePixelRatio);

} // namespace PanelGeometry
