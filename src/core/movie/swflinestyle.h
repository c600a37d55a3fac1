#pragma once

#include "swffillstyle.h"

#include <QPen>

class SwfReader;

// One line style of a shape: width in twips, colour or fill, caps, join and scaling flags.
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
    bool noClose = false;

    // The pen for painting in shape coordinates under toDevice; strokes never get thinner than
    // one device pixel, and non-scaling strokes keep their width whatever the object's scale.
    QPen pen(const SwfDictionary &dictionary, const SwfColorTransform &cx, const QTransform &toDevice,
             qreal stageScale) const;
};
