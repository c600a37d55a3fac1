/*
 * Applies and combines per-channel multiply-and-add transforms on colours with straight, not
 * premultiplied, alpha. Single colours and whole images share one rounding and clamping helper, so
 * both give the same result for the same input.
 */
#include "swfcolortransform.h"

#include <algorithm>

bool SwfColorTransform::isIdentity() const
{
    return mult[0] == 1 && mult[1] == 1 && mult[2] == 1 && mult[3] == 1 && add[0] == 0 && add[1] == 0 &&
           add[2] == 0 && add[3] == 0;
}

bool SwfColorTransform::isAlphaOnly() const
{
    // mult[3] is left untested, so the identity passes here as well.
    return mult[0] == 1 && mult[1] == 1 && mult[2] == 1 && add[0] == 0 && add[1] == 0 && add[2] == 0 &&
           add[3] == 0;
}

static int channel(float v)
{
    // The fraction is dropped, not rounded: 127.9 becomes 127.
    return std::clamp(int(v), 0, 255);
}

QColor SwfColorTransform::apply(const QColor &c) const
{
    return QColor(channel(c.red() * mult[0] + add[0]), channel(c.green() * mult[1] + add[1]),
                  channel(c.blue() * mult[2] + add[2]), channel(c.alpha() * mult[3] + add[3]));
}

SwfColorTransform SwfColorTransform::after(const SwfColorTransform &inner) const
{
    SwfColorTransform out;
    for (int i = 0; i < 4; ++i) {
        // With inner ×0.5 +10 and this one ×2 +5, the result is ×1 +25: 100 gives 60, then 125,
        // the same as 100 + 25.
        out.mult[i] = inner.mult[i] * mult[i];
        out.add[i] = inner.add[i] * mult[i] + add[i];
    }
    return out;
}

QImage SwfColorTransform::apply(const QImage &image) const
{
    // Premultiplied pixels would have their colours scaled by alpha already, and add would then be
    // wrong for translucent ones.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(channel(qRed(p) * mult[0] + add[0]), channel(qGreen(p) * mult[1] + add[1]),
                            channel(qBlue(p) * mult[2] + add[2]), channel(qAlpha(p) * mult[3] + add[3]));
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool SwfColorTransform::operator==(const SwfColorTransform &o) const
{
    return std::equal(mult, mult + 4, o.mult) && std::equal(add, add + 4, o.add);
}
