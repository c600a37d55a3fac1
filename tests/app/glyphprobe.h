#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <cstdlib>

// Which of two icon glyphs a control shows, read from the window's pixels: the control's picture
// is compared, as ink against background, with each glyph drawn in the icon font at the same size.
namespace GlyphProbe {

// Share of pixels on which the two pictures agree that there is ink, over those where either has.
// Ink is what stands out from the picture's corner, its background (which a pop-up may dim).
inline double overlap(const QImage &a, const QImage &b)
{
    const int ba = qGray(a.pixel(0, 0)), bb = qGray(b.pixel(0, 0));
    int both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool ia = std::abs(qGray(a.pixel(x, y)) - ba) > 16;
            const bool ib = std::abs(qGray(b.pixel(x, y)) - bb) > 48;
            both += ia && ib;
            either += ia || ib;
        }
    return either ? double(both) / either : 0;
}

// The glyph drawn as a Text item centres it: ink colour on background, pixelSize px.
inline QImage glyphPicture(const QSize &size, qreal dpr, const QString &family, int pixelSize, QChar glyph,
                           QColor ink, QColor background)
{
    QImage image(size * dpr, QImage::Format_ARGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(background);
    QPainter p(&image);
    QFont font(family);
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(QPointF(0, 0), QSizeF(size)), Qt::AlignCenter, QString(glyph));
    return image;
}

// +1 when the item's picture is nearer glyph a, -1 when nearer b, 0 when it cannot tell.
inline int nearer(QQuickWindow *window, QQuickItem *item, const QString &family, int pixelSize, QChar a,
                  QChar b, QColor ink, QColor background)
{
    const QImage shot = window->grabWindow();
    const qreal dpr = shot.devicePixelRatio();
    const QRectF place = item->mapRectToScene(item->boundingRect());
    const QImage seen = shot.copy(QRectF(place.topLeft() * dpr, place.size() * dpr).toRect())
                            .convertToFormat(QImage::Format_ARGB32);
    const QSize size = place.size().toSize();
    const double ra = overlap(seen, glyphPicture(size, dpr, family, pixelSize, a, ink, background));
    const double rb = overlap(seen, glyphPicture(size, dpr, family, pixelSize, b, ink, background));
    return ra > rb ? 1 : ra < rb ? -1 : 0;
}

} // namespace GlyphProbe
