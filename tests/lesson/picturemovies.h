/*
 * Supplies pictures as movies: one whose image a test can replace, and a still one built from a
 * plain colour. The replaceable one never reports that it plays; its only sign of change is the
 * signal from setImage(). The still one gets its picture as encoded bytes through load().
 */
#pragma once

#include "movie/imagemovie.h"
#include "movie/movie.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <memory>

// A picture whose frame a test swaps, as a playing movie changes frame.
class SwappablePicture : public Movie
{
public:
    explicit SwappablePicture(const QImage &image, QObject *parent = nullptr)
        : Movie(parent)
        , m_image(image)
    {}

    bool load(const QByteArray &bytes) override { return m_image.loadFromData(bytes); }
    QSizeF frameSize() const override { return m_image.size(); }
    qreal frameRate() const override { return 0; }
    int frameCount() const override { return 1; }
    int currentFrame() const override { return 0; }
    void play() override {}
    void stop() override {}
    bool isPlaying() const override { return false; }
    void advance(int) override {}
    void paint(QPainter *painter) override { painter->drawImage(QPointF(0, 0), m_image); }

    void setImage(const QImage &image)
    {
        // Stored before the signal, so that directly connected slots see the new picture.
        m_image = image;
        Q_EMIT frameChanged();
    }

private:
    QImage m_image;
};

inline QImage solidImage(const QSize &size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A still movie loaded from the PNG of a solid picture.
inline std::unique_ptr<ImageMovie> solidMovie(const QSize &size, QColor color)
{
    // Declared before the buffer that writes into it, so it outlives that buffer. PNG is lossless,
    // so an opaque colour comes back unchanged.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    solidImage(size, color).save(&buffer, "PNG");
    auto movie = std::make_unique<ImageMovie>();
    movie->load(png);
    return movie;
}
