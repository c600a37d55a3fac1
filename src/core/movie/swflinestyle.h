#pragma once

#include "swffillstyle.h"

#include <QPainterPath>
#include <QPen>

class SwfReader;

// One line style of a shape: width in twips, colour or fill, caps, join, scaling flags and pixel
// hinting.
class SwfLineStyle
{
public:
    static SwfLineStyle read(SwfReader &r, int shapeVersion);

    int width = 20;
    QColor color = Qt::black;
    Qt::PenCapStyle startCap = Qt::RoundCap;
    Qt::PenCapStyle endCap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    qreal miterLimit = 3;
    bool hasFill = false;
    SwfFillStyle fill;
    bool noHScale = false;
    bool noVScale = false;
    bool pixelHinting = false;
    bool noClose = false;

    // How one path of this style is stroked under toDevice (shape twips to device pixels).
    // A scaling stroke is drawn in shape coordinates, so it widens with the placement as its
    // outline does. Strokes that keep a width in pixels are drawn in device space instead:
    // hairlines and strokes thinner than a pixel (one pixel), strokes that do not scale on one
    // axis or both, and hinted ones, whose anchors sit on the pixel grid.
    struct Stroke
    {
        QPen pen;
        bool inDevice = false;
    };
    Stroke stroke(const SwfDictionary &dictionary, const SwfColorTransform &cx, const QTransform &toDevice,
                  qreal stageScale) const;
    // The stroke's width in device pixels (at least one), for the renderer's bounds.
    qreal deviceWidth(const QTransform &toDevice, qreal stageScale) const;
    // The path as drawn in device space: mapped, and for a hinted style snapped to the grid.
    QPainterPath devicePath(const QPainterPath &path, const QTransform &toDevice, qreal devWidth) const;

private:
    bool scales() const { return !noHScale && !noVScale; }
};
