#pragma once

#include <QColor>
#include <QImage>

// Colour transform of a placed object: each channel c becomes c × mult + add (0..255 scale).
class SwfColorTransform
{
public:
    float mult[4] = {1, 1, 1, 1};
    float add[4] = {0, 0, 0, 0};

    bool isIdentity() const;
    // Only the alpha is scaled: painters can use their opacity instead of new colours.
    bool isAlphaOnly() const;
    QColor apply(const QColor &c) const;
    // The transform that applies this one after inner.
    SwfColorTransform after(const SwfColorTransform &inner) const;
    // A copy of the image with the transform applied to every pixel.
    QImage apply(const QImage &image) const;
    bool operator==(const SwfColorTransform &o) const;
};
