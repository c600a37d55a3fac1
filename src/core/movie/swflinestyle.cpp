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
    l.pixelHinting = r.flag();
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

qreal SwfLineStyle::deviceWidth(const QTransform &toDevice, qreal stageScale) const
{
    // Without horizontal scaling the width follows the vertical scale alone, and the other way
    // round; without either it follows only the view's scale of the stage.
    qreal k;
    if (noHScale && noVScale)
        k = stageScale / 20;
    else if (noHScale)
        k = std::hypot(toDevice.m21(), toDevice.m22());
    else if (noVScale)
        k = std::hypot(toDevice.m11(), toDevice.m12());
    else
        k = std::sqrt(std::abs(toDevice.determinant()));
    const qreal w = width * k;
    return std::isfinite(w) ? qMax<qreal>(w, 1) : 1;
}

SwfLineStyle::Stroke SwfLineStyle::stroke(const SwfDictionary &dictionary, const SwfColorTransform &cx,
                                          const QTransform &toDevice, qreal stageScale) const
{
    Stroke s;
    QPen &p = s.pen;
    p.setCapStyle(startCap);
    p.setJoinStyle(join == Qt::MiterJoin ? Qt::SvgMiterJoin : join);
    p.setMiterLimit(miterLimit);
    const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
    qreal devWidth = deviceWidth(toDevice, stageScale);
    s.inDevice = !scales() || pixelHinting || width * scale < 1 || !(scale > 0);
    if (pixelHinting)
        devWidth = qMax<qreal>(1, std::round(devWidth));
    // The pen stays geometric (filled as an outline) so that hard-edged drawing puts the pixels
    // where an outline of that width covers them.
    p.setWidthF(s.inDevice ? devWidth : width);
    if (hasFill) {
        QBrush b = fill.brush(dictionary, cx);
        if (s.inDevice)
            b.setTransform(b.transform() * toDevice);
        p.setBrush(b);
    } else {
        p.setColor(cx.apply(color));
    }
    return s;
}

QPainterPath SwfLineStyle::devicePath(const QPainterPath &path, const QTransform &toDevice,
                                      qreal devWidth) const
{
    QPainterPath d = toDevice.map(path);
    if (!pixelHinting)
        return d;
    // An odd width covers whole pixels when centred on a pixel's middle, an even one when
    // centred on the line between two. A point a hair below a grid line (hard-edged drawing
    // shifts the whole picture by that much) counts as on it, so both qualities snap alike.
    const bool odd = int(std::lround(devWidth)) % 2 == 1;
    constexpr qreal hair = 1.0 / 64;
    auto snap = [odd](qreal v) { return odd ? std::floor(v + hair) + 0.5 : std::floor(v + 0.5 + hair); };
    for (int i = 0; i < d.elementCount(); ++i) {
        const QPainterPath::Element e = d.elementAt(i);
        d.setElementPositionAt(i, snap(e.x), snap(e.y));
    }
    return d;
}
