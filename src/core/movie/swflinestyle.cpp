#include "swflinestyle.h"

#include "swfcolortransform.h"
#include "swfreader.h"

#include <cmath>

static Qt::PenCapStyle capStyle(uint32_t v)
{
    return v == 1 ? Qt::FlatCap : v == 2 ? Qt::SquareCap : Qt::RoundCap;
}

SwfLineStyle SwfLineStyle::read(SwfReader &r, int shapeVersion)
{
    SwfLineStyle l;
    l.width = r.u16();
    if (shapeVersion < 4) {
        l.color = shapeVersion >= 3 ? r.rgba() : r.rgb();
        return l;
    }
    l.startCap = capStyle(r.bits(2));
    const uint32_t join = r.bits(2);
    l.join = join == 1 ? Qt::BevelJoin : join == 2 ? Qt::MiterJoin : Qt::RoundJoin;
    l.hasFill = r.flag();
    l.noHScale = r.flag();
    l.noVScale = r.flag();
    r.bits(1); // pixel hinting
    r.bits(5);
    l.noClose = r.flag();
    l.endCap = capStyle(r.bits(2));
    if (join == 2)
        l.miterLimit = r.fixed8();
    if (l.hasFill)
        l.fill = SwfFillStyle::read(r, shapeVersion);
    else
        l.color = r.rgba();
    return l;
}

QPen SwfLineStyle::pen(const SwfDictionary &dictionary, const SwfColorTransform &cx,
                       const QTransform &toDevice, qreal stageScale) const
{
    QPen p;
    if (hasFill)
        p.setBrush(fill.brush(dictionary, cx));
    else
        p.setColor(cx.apply(color));
    p.setCapStyle(startCap);
    p.setJoinStyle(join == Qt::MiterJoin ? Qt::SvgMiterJoin : join);
    p.setMiterLimit(miterLimit);
    // Widths are given in shape units; a stroke is never thinner than one device pixel, and a
    // non-scaling one keeps its width in stage pixels whatever the object's own scale. The pen
    // stays geometric (filled as an outline) so that hard-edged drawing puts the pixels where an
    // outline of that width covers them.
    const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
    if (!(scale > 0))
        return p;
    qreal devWidth = width * scale;
    if (noHScale || noVScale)
        devWidth = width / 20.0 * stageScale;
    devWidth = qMax<qreal>(devWidth, 1);
    p.setWidthF(devWidth / scale);
    return p;
}
