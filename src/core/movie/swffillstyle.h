#pragma once

#include "swfcharacter.h"

#include <QBrush>
#include <QColor>
#include <QGradientStops>
#include <QTransform>
#include <QVector>

class SwfReader;
class SwfColorTransform;

// One fill of a shape: a solid colour, a linear, radial or focal gradient, or a bitmap (repeating
// or clipped, smoothed or not). The brush it makes works in the shape's own coordinates (twips).
class SwfFillStyle
{
public:
    enum class Type { Solid, Linear, Radial, Focal, Bitmap };
    enum class Spread { Pad, Reflect, Repeat };

    // shapeVersion 1..4 (DefineShape, 2, 3, 4); from 3 on colours carry alpha.
    static SwfFillStyle read(SwfReader &r, int shapeVersion);

    Type type = Type::Solid;
    QColor color = Qt::black;
    QTransform matrix;
    QVector<QPair<qreal, QColor>> stops; // ratio 0..1
    Spread spread = Spread::Pad;
    bool linearRgb = false;
    qreal focal = 0; // -1..1 along the gradient's x axis
    int bitmapId = 0;
    bool repeat = true;
    bool smooth = true;

    bool isBitmap() const { return type == Type::Bitmap; }
    // Null when a bitmap fill names a bitmap the movie does not have.
    QBrush brush(const SwfDictionary &dictionary, const SwfColorTransform &cx) const;
    // The bitmap of a bitmap fill with the colour transform applied; null if missing.
    QImage bitmapImage(const SwfDictionary &dictionary, const SwfColorTransform &cx) const;
    // The bitmap for drawing under toDevice (shape twips to device pixels): smoothed fills
    // shown much smaller than their pixels come pre-reduced. *matrix gets the fill matrix to use.
    QImage bitmapFor(const SwfDictionary &dictionary, const SwfColorTransform &cx, const QTransform &toDevice,
                     QTransform *fillMatrix) const;

private:
    QGradientStops gradientStops(const SwfColorTransform &cx) const;
};
