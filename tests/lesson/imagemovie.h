/*
 * Presents a single QImage as a one-frame movie that paints at the origin in its own pixel size.
 * Playing and stopping only flip a flag, since there is no other frame to reach. A test changes
 * the picture through setImage(), which announces it, or through load(), which does not.
 */
#pragma once

#include "movie/movie.h"

#include <QImage>
#include <QPainter>

// A still picture behind the Movie interface, for the canvas tests.
class ImageMovie : public Movie
{
public:
    explicit ImageMovie(const QImage &image, QObject *parent = nullptr) : Movie(parent), m_image(image) {}

    bool load(const QByteArray &bytes) override { return m_image.loadFromData(bytes); }
    QSizeF frameSize() const override { return m_image.size(); }
    qreal frameRate() const override { return 0; }
    int frameCount() const override { return 1; }
    int currentFrame() const override { return 0; }
    void play() override { m_playing = true; }
    void stop() override { m_playing = false; }
    bool isPlaying() const override { return m_playing; }
    void advance(int) override {}
    void paint(QPainter *painter) override { painter->drawImage(QPointF(0, 0), m_image); }

    // Swaps the picture, as a playing movie changes frame.
    void setImage(const QImage &image)
    {
        m_image = image;
        // Emitted after the assignment, so a slot that repaints at once already draws the new
        // picture.
        Q_EMIT frameChanged();
    }

private:
    QImage m_image;
    bool m_playing = false;
};

inline QImage solidImage(const QSize &size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}
