/*
 * Works out the canvas's place in plain values, with no state of its own. canvasArea() gives the
 * free room, fit() centres the canvas in it, and applyGesture() moves and zooms the placement that
 * results.
 */
#include "panelgeometry.h"

#include <algorithm>
#include <cmath>

namespace PanelGeometry {

QRectF canvasArea(const QSizeF &panelSize, bool fullScreen, const QMarginsF &cutout, bool barShown,
                  qreal barHeight)
{
    QRectF r(QPointF(0, 0), panelSize);
    if (fullScreen)
        r = r.marginsRemoved(cutout);
    // Taken off the bottom only; a height that falls below 0 is treated as 0 in fit().
    if (barShown)
        r.setHeight(r.height() - barHeight);
    return r;
}

CanvasPlacement fit(const QRectF &area, const QSizeF &canvasSize)
{
    CanvasPlacement p;
    const qreal w = std::max<qreal>(0, area.width());
    const qreal h = std::max<qreal>(0, area.height());
    qreal k = 0;
    // The tighter side decides: 400×200 units in 800×600 give min(2, 3) = 2, so 800×400 with 100
    // free above and below.
    if (canvasSize.width() > 0 && canvasSize.height() > 0)
        k = std::min(w / canvasSize.width(), h / canvasSize.height());
    if (!std::isfinite(k) || k < 0)
        k = 0;
    p.fitScale = k;
    p.size = QSizeF(canvasSize.width() * k, canvasSize.height() * k);
    p.position = QPointF((w - p.size.width()) / 2 + area.x(), (h - p.size.height()) / 2 + area.y());
    return p;
}

CanvasPlacement applyGesture(const CanvasPlacement &placement, qreal dx, qreal dy, qreal scale,
                             qreal rotation, const QPointF &centre, qreal devicePixelRatio)
{
    CanvasPlacement p = placement;
    // A ratio of 2.75 counts as 2, and one below 1 as 1, so the divisions never meet 0.
    const qreal s = std::max<qreal>(1, std::floor(devicePixelRatio));
    p.position += QPointF(dx / s, dy / s);
    // A scale that is not a positive number cannot come from a real pinch: move only.
    if ((scale != 1 || rotation != 0) && std::isfinite(scale) && scale > 0) {
        // Zoom about the centre: the point under it stays where it is.
        const QPointF c = centre / s;
        // With the centre at 100, a corner at 40 and scale 2, the corner goes to -20: its distance
        // of 60 doubles to 120.
        p.position = c + (p.position - c) * scale;
        p.zoom *= scale;
    }
    return p;
}

} // namespace PanelGeometry
