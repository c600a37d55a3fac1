/*
 * Both ways of painting set the clip first, while the painter still has the shape's transform,
 * then swap in the transform from image pixels to device and draw in pixel units. isRectangle
 * helps choose between one plain image draw and nine draws clipped by the outline.
 */
#include "swfbitmapfill.h"

#include <QPainter>

namespace {
// Whether the outline is one axis-aligned rectangle, as a picture's frame is drawn.
bool isRectangle(const QPainterPath &path, QRectF *rect)
{
    const int n = path.elementCount();
    if (n < 4 || n > 6 || !path.elementAt(0).isMoveTo())
        return false;
    *rect = path.boundingRect();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (i > 0 && !e.isLineTo())
            return false;
        // Exact comparison works because the bounding box is taken from these same coordinates;
        // one point off its corners rejects the path.
        if ((e.x != rect->left() && e.x != rect->right()) || (e.y != rect->top() && e.y != rect->bottom()))
            return false;
    }
    return true;
}
} // namespace

void drawClippedBitmap(QPainter &p, const QPainterPath &path, const QImage &image,
                       const QTransform &fillMatrix, const QTransform &toDevice)
{
    const int w = image.width(), h = image.height();
    const QTransform imageToDevice = fillMatrix * toDevice;
    QRectF rect;
    p.save();
    // Without rotation or shear in either transform, mapRect gives true rectangles, so the
    // containment test proves that no extended edge can show.
    if (toDevice.type() <= QTransform::TxScale && imageToDevice.type() <= QTransform::TxScale &&
        isRectangle(path, &rect) &&
        imageToDevice.mapRect(QRectF(0, 0, w, h)).contains(toDevice.mapRect(rect))) {
        p.setClipRect(rect, Qt::IntersectClip);
        p.setTransform(imageToDevice);
        p.drawImage(QPointF(0, 0), image);
        p.restore();
        return;
    }
    p.setClipPath(path, Qt::IntersectClip);
    p.setTransform(imageToDevice);
    const qreal big = 1e5;
    // Four corner pixels are stretched outwards first, then the four border rows and columns, all
    // in image pixels; the picture itself goes last, over the inner edges of these strips.
    p.drawImage(QRectF(-big, -big, big, big), image, QRectF(0, 0, 1, 1));
    p.drawImage(QRectF(w, -big, big, big), image, QRectF(w - 1, 0, 1, 1));
    p.drawImage(QRectF(-big, h, big, big), image, QRectF(0, h - 1, 1, 1));
    p.drawImage(QRectF(w, h, big, big), image, QRectF(w - 1, h - 1, 1, 1));
    p.drawImage(QRectF(0, -big, w, big), image, QRectF(0, 0, w, 1));
    p.drawImage(QRectF(0, h, w, big), image, QRectF(0, h - 1, w, 1));
    p.drawImage(QRectF(-big, 0, big, h), image, QRectF(0, 0, 1, h));
    p.drawImage(QRectF(w, 0, big, h), image, QRectF(w - 1, 0, 1, h));
    p.drawImage(QPointF(0, 0), image);
    p.restore();
}
