#pragma once

#include <QString>

// The content scale factor: device pixels per point. It names the texture folder and suffix and is
// sent to the content service as "s". The root object sets it from the screen at start.
class ContentScale
{
public:
    static double factor();
    static void setFactor(double factor);

    // Decimal text, without a fraction when the factor is whole: 2 -> "2", 1.5 -> "1.5".
    static QString text();
    static QString textFor(double factor);

    // The density rule: the screen's device pixel ratio snapped to the nearest factor for which
    // the installation carries textures (1, 1.5, 2, 3, 4).
    static double forDevicePixelRatio(double ratio);
};
