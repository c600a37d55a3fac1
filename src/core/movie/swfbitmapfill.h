#pragma once

#include <QImage>
#include <QPainterPath>
#include <QTransform>

class QPainter;

// Draws a clipped (not repeating) bitmap fill into its outline: the bitmap once, under
// fillMatrix, with its edge pixels extended over the rest of the outline. The painter carries
// the shape's transform toDevice. A rectangle that the bitmap covers whole, the common case of
// a picture placed as it is, is drawn as one image under a rectangular clip.
void drawClippedBitmap(QPainter &p, const QPainterPath &path, const QImage &image,
                       const QTransform &fillMatrix, const QTransform &toDevice);
