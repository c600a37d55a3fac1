#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QRect>
#include <QRectF>

// Reading a window's picture the way a person looks at it: the share of an area near a colour,
// and how much of an area changed between two pictures.
namespace PixelProbe {

// An item's bounds in the picture's pixels (the window's picture is in device pixels).
inline QRect rectOf(const QQuickItem *item, const QImage &picture)
{
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const qreal r = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1;
    const QRect px(int(scene.x() * r), int(scene.y() * r), int(scene.width() * r), int(scene.height() * r));
    return px.intersected(picture.rect());
}

// The bounds of a text item's drawn text (its content box), in the picture's pixels.
inline QRect textRectOf(const QQuickItem *item, const QImage &picture)
{
    const qreal w = item->property("contentWidth").toReal();
    const qreal h = item->property("contentHeight").toReal();
    if (w <= 0 || h <= 0)
        return rectOf(item, picture);
    // Where the text lies in its box by its alignment (the Text enumeration's values).
    const int hAlign = item->property("horizontalAlignment").toInt();
    const int vAlign = item->property("verticalAlignment").toInt();
    const qreal x = hAlign == 4 ? (item->width() - w) / 2 : hAlign == 2 ? item->width() - w : 0;
    const qreal y = vAlign == 128 ? (item->height() - h) / 2 : vAlign == 64 ? item->height() - h : 0;
    const QRectF scene = item->mapRectToScene(QRectF(x, y, w, h));
    const qreal r = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1;
    return QRect(int(scene.x() * r), int(scene.y() * r), int(scene.width() * r), int(scene.height() * r))
        .intersected(picture.rect());
}

inline bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <=
           tolerance;
}

// The share (0..1) of the area's pixels within tolerance of colour.
inline qreal shareNear(const QImage &picture, const QRect &area, QColor colour, int tolerance = 30)
{
    const QRect r = area.intersected(picture.rect());
    if (r.isEmpty())
        return 0;
    qint64 n = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            ++all;
            n += near(picture.pixelColor(x, y), colour, tolerance);
        }
    return all ? qreal(n) / qreal(all) : 0;
}

// The share (0..1) of the area's pixels far from every one of the colours: the ink on a ground.
inline qreal shareInk(const QImage &picture, const QRect &area, QColor ground, int tolerance = 60)
{
    return 1 - shareNear(picture, area, ground, tolerance);
}

// The share (0..1) of the area's pixels that differ between two pictures of the same size.
inline qreal shareChanged(const QImage &a, const QImage &b, const QRect &area, int tolerance = 40)
{
    if (a.size() != b.size())
        return 1;
    const QRect r = area.intersected(a.rect());
    if (r.isEmpty())
        return 0;
    qint64 n = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            ++all;
            n += !near(a.pixelColor(x, y), b.pixelColor(x, y), tolerance);
        }
    return all ? qreal(n) / qreal(all) : 0;
}

} // namespace PixelProbe
