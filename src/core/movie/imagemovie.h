#pragma once

#include "movie.h"

#include <QImage>
#include <QVector>

class MovieClock;

// A plain picture (PNG, JPEG, ...) or an animated one (GIF, WebP) behind the Movie interface.
// Animated frames are decoded at load, within a pixel cap, and shown for their own delays.
class ImageMovie : public Movie
{
    Q_OBJECT
public:
    explicit ImageMovie(QObject *parent = nullptr);
    ~ImageMovie() override;

    bool load(const QByteArray &bytes) override;
    QSizeF frameSize() const override { return m_size; }
    // Frames per second of an animation, from its mean frame delay; 0 for a still picture.
    qreal frameRate() const override;
    int frameCount() const override { return int(m_frames.size()); }
    int currentFrame() const override { return m_current; }
    void play() override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    void advance(int frames = 1) override;
    void paint(QPainter *painter) override;

    QImage currentImage() const;

    // Decoded pixels of all frames together (128 MB at 32 bits a pixel) may not exceed this.
    static constexpr qint64 maxTotalPixels = 32 * 1024 * 1024;
    static constexpr int maxFrames = 2000;

private:
    void onClock(int ms);

    QVector<QImage> m_frames;
    QVector<int> m_delays; // ms each frame stays
    QSizeF m_size;
    int m_current = 0;
    int m_loopCount = -1; // -1: forever
    int m_loopsDone = 0;
    bool m_playing = false;
    qint64 m_frameStart = 0; // clock time the current frame came up
    MovieClock *m_clock;
};
