#include "swffillstyle.h"

#include "swfbitmap.h"
#include "swfcolortransform.h"
#include "swfgradienttable.h"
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

QGradientStops SwfFillStyle::gradientStops(const SwfColorTransform &cx) const
{
    if (stops.isEmpty())
        return {};
    SwfGradientTable::Stops transformed;
    transformed.reserve(stops.size());
    for (const auto &stop : stops)
        transformed.append({stop.first, cx.apply(stop.second)});
    const std::array<QColor, 256> table = SwfGradientTable::build(transformed, linearRgb);
    // Entry i serves the ratios from i/256 up to the next, as the table is looked up.
    QGradientStops out;
    out.reserve(512);
    for (int i = 0; i < 256; ++i) {
        out.append({i / 256.0, table[size_t(i)]});
        out.append({(i + 1) / 256.0 - 1e-6, table[size_t(i)]});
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

QImage SwfFillStyle::bitmapFor(const SwfDictionary &dictionary, const SwfColorTransform &cx,
                               const QTransform &toDevice, QTransform *fillMatrix) const
{
    *fillMatrix = matrix;
    const auto it = dictionary.constFind(bitmapId);
    if (it == dictionary.constEnd() || !*it || (*it)->kind() != SwfCharacter::Kind::Bitmap)
        return QImage();
    const auto *bitmap = static_cast<const SwfBitmap *>(it->get());
    const QTransform m = matrix * toDevice;
    const qreal sx = std::hypot(m.m11(), m.m12()), sy = std::hypot(m.m21(), m.m22());
    const QSize full = bitmap->size();
    // Reduced by area averaging to a fifth above the size shown: the bilinear sampling that
    // follows then no longer skips over fine detail (which beats into stripes from about two
    // thirds of the size down), yet keeps some of the picture's crispness.
    constexpr qreal margin = 1.2;
    if (!smooth || (sx * margin >= 1 && sy * margin >= 1))
        return bitmap->image(cx);
    const QSize reduced(qBound(1, int(std::lround(full.width() * qMin(sx * margin, 1.0))), full.width()),
                        qBound(1, int(std::lround(full.height() * qMin(sy * margin, 1.0))), full.height()));
    // Scaling back up by the exact ratio keeps a repeating fill's period.
    *fillMatrix = QTransform::fromScale(qreal(full.width()) / reduced.width(),
                                        qreal(full.height()) / reduced.height()) *
                  matrix;
    return bitmap->image(cx, reduced);
}
