#pragma once

#include <algorithm>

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

// How many pixels of the area, outside a rounded rectangle of that radius inset by margin (all in
// the picture's pixels), match: where a rounded card's content or frame must not reach.
template <typename Match>
inline int countOutsideCorners(const QRect &area, int margin, int radius, Match match)
{
    const QRect white = area.adjusted(margin, margin, -margin, -margin);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int cx = x < white.left() + radius    ? white.left() + radius
                           : x > white.right() - radius ? white.right() - radius
                                                        : x;
            const int cy = y < white.top() + radius      ? white.top() + radius
                           : y > white.bottom() - radius ? white.bottom() - radius
                                                         : y;
            // Two pixels for the arc's smoothing and the skin's rounding count as inside.
            const bool inside = white.adjusted(-2, -2, 2, 2).contains(x, y) &&
                                (x - cx) * (x - cx) + (y - cy) * (y - cy) <= (radius + 2) * (radius + 2);
            n += !inside && match(x, y);
        }
    return n;
}

// How many pixels differ between two pictures outside the rounded shape (see above).
inline int changedOutsideCorners(const QImage &a, const QImage &b, const QRect &area, int margin, int radius,
                                 int tolerance = 24)
{
    if (a.size() != b.size())
        return area.width() * area.height();
    return countOutsideCorners(area.intersected(a.rect()), margin, radius, [&](int x, int y) {
        return !near(a.pixelColor(x, y), b.pixelColor(x, y), tolerance);
    });
}

// The rows of the area that carry ink on the ground: the first and last such row, and the longest
// run of such rows one after another (a word's capitals without the dot of an "İ").
struct InkRows
{
    int first = -1;
    int last = -1;
    int longestRun = 0;
    int height() const { return first < 0 ? 0 : last - first + 1; }
};
inline InkRows inkRows(const QImage &picture, const QRect &area, QColor ground, int tolerance = 60)
{
    InkRows out;
    const QRect r = area.intersected(picture.rect());
    int run = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        bool ink = false;
        for (int x = r.left(); x <= r.right() && !ink; ++x)
            ink = !near(picture.pixelColor(x, y), ground, tolerance);
        if (ink) {
            if (out.first < 0)
                out.first = y;
            out.last = y;
            out.longestRun = std::max(out.longestRun, ++run);
        } else {
            run = 0;
        }
    }
    return out;
}

// The first column of the area, from the left, that carries ink on the ground; -1 for none.
inline int firstInkColumn(const QImage &picture, const QRect &area, QColor ground, int tolerance = 60)
{
    const QRect r = area.intersected(picture.rect());
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (!near(picture.pixelColor(x, y), ground, tolerance))
                return x;
    return -1;
}

} // namespace PixelProbe
