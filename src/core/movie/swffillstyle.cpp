#include "swffillstyle.h"

#include "swfbitmap.h"
#include "swfcolortransform.h"
#include "swfreader.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

SwfFillStyle SwfFillStyle::read(SwfReader &r, int shapeVersion)
{
    SwfFillStyle f;
    const int type = r.u8();
    switch (type) {
    case 0x00:
        f.type = Type::Solid;
        f.color = shapeVersion >= 3 ? r.rgba() : r.rgb();
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        f.type = type == 0x10 ? Type::Linear : type == 0x12 ? Type::Radial : Type::Focal;
        f.matrix = r.matrix();
        const int spread = int(r.bits(2));
        f.spread = spread == 1 ? Spread::Reflect : spread == 2 ? Spread::Repeat : Spread::Pad;
        f.linearRgb = r.bits(2) == 1;
        const int count = int(r.bits(4));
        for (int i = 0; i < count; ++i) {
            const qreal ratio = r.u8() / 255.0;
            const QColor c = shapeVersion >= 3 ? r.rgba() : r.rgb();
            f.stops.append({ratio, c});
        }
        if (type == 0x13)
            f.focal = qBound(-1.0, r.fixed8(), 1.0);
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        f.type = Type::Bitmap;
        f.bitmapId = r.u16();
        f.matrix = r.matrix();
        f.repeat = type == 0x40 || type == 0x42;
        f.smooth = type == 0x40 || type == 0x41;
        break;
    default:
        // Unknown fill kinds draw nothing; mark it so with a transparent solid.
        f.type = Type::Solid;
        f.color = Qt::transparent;
        break;
    }
    return f;
}

static qreal toLinear(qreal c)
{
    return std::pow(c, 2.2);
}

static qreal fromLinear(qreal c)
{
    return std::pow(c, 1 / 2.2);
}

QGradientStops SwfFillStyle::gradientStops(const SwfColorTransform &cx) const
{
    QGradientStops out;
    if (stops.isEmpty())
        return out;
    qreal last = -1;
    auto push = [&](qreal pos, const QColor &c) {
        // Qt merges stops at the same place; equal ratios make a hard edge in a movie.
        if (pos <= last)
            pos = qMin(1.0, last + 1e-6);
        if (pos <= last)
            return;
        out.append({pos, c});
        last = pos;
    };
    for (int i = 0; i < stops.size(); ++i) {
        const QColor c = cx.apply(stops[i].second);
        if (linearRgb && i > 0) {
            // Interpolation in linear light: sample the segment so Qt's straight interpolation
            // between close stops follows the curve.
            const QColor a = cx.apply(stops[i - 1].second);
            const qreal p0 = stops[i - 1].first, p1 = stops[i].first;
            const int steps = 16;
            for (int s = 1; s < steps; ++s) {
                const qreal t = qreal(s) / steps;
                auto mix = [&](qreal x, qreal y) { return fromLinear(toLinear(x) * (1 - t) + toLinear(y) * t); };
                push(p0 + (p1 - p0) * t, QColor::fromRgbF(float(mix(a.redF(), c.redF())),
                                                          float(mix(a.greenF(), c.greenF())),
                                                          float(mix(a.blueF(), c.blueF())),
                                                          float(a.alphaF() * (1 - t) + c.alphaF() * t)));
            }
        }
        push(stops[i].first, c);
    }
    return out;
}

QBrush SwfFillStyle::brush(const SwfDictionary &dictionary, const SwfColorTransform &cx) const
{
    switch (type) {
    case Type::Solid:
        return QBrush(cx.apply(color));
    case Type::Linear:
    case Type::Radial:
    case Type::Focal: {
        // Gradients live in a square of 32768 twips centred on the origin, which the fill's
        // matrix maps into the shape.
        QGradient g;
        if (type == Type::Linear)
            g = QLinearGradient(-16384, 0, 16384, 0);
        else if (type == Type::Radial)
            g = QRadialGradient(QPointF(0, 0), 16384);
        else
            g = QRadialGradient(QPointF(0, 0), 16384, QPointF(focal * 16384 * 0.999, 0));
        g.setSpread(spread == Spread::Reflect  ? QGradient::ReflectSpread
                    : spread == Spread::Repeat ? QGradient::RepeatSpread
                                               : QGradient::PadSpread);
        g.setInterpolationMode(QGradient::ComponentInterpolation);
        g.setStops(gradientStops(cx));
        QBrush b(g);
        b.setTransform(matrix);
        return b;
    }
    case Type::Bitmap: {
        const QImage image = bitmapImage(dictionary, cx);
        if (image.isNull())
            return QBrush();
        QBrush b(image);
        b.setTransform(matrix);
        return b;
    }
    }
    return QBrush();
}

QImage SwfFillStyle::bitmapImage(const SwfDictionary &dictionary, const SwfColorTransform &cx) const
{
    const auto it = dictionary.constFind(bitmapId);
    if (it == dictionary.constEnd() || !*it || (*it)->kind() != SwfCharacter::Kind::Bitmap)
        return QImage();
    return static_cast<const SwfBitmap *>(it->get())->image(cx);
}
