#pragma once

#include "movie.h"

#include <QColor>
#include <QImage>
#include <QTransform>
#include <memory>

class MovieClock;
class SwfParser;
class SwfPlayhead;
struct SwfPlayContext;

// An SWF movie behind the Movie interface. The frame last drawn is kept as an image in device
// pixels and drawn again as long as neither the timeline's content nor the painter's transform
// has changed.
class SwfMovie : public Movie
{
    Q_OBJECT
public:
    explicit SwfMovie(QObject *parent = nullptr);
    ~SwfMovie() override;

    bool load(const QByteArray &bytes) override;
    QSizeF frameSize() const override;
    qreal frameRate() const override { return m_frameRate; }
    int frameCount() const override;
    int currentFrame() const override;
    void play() override;
    void stop() override;
    // True from play() to stop(), also while nothing is left to animate (the clock then rests).
    bool isPlaying() const override;
    void advance(int frames = 1) override;
    void paint(QPainter *painter) override;

    QColor backgroundColor() const { return m_background; }
    // A movie shown inside another (a lesson's background) leaves its background colour out,
    // as loaded movies do; a movie shown on its own may paint it. Off by default.
    void setPaintsBackground(bool on);
    // Antialiased edges (the default) or hard ones, like a player's low quality setting.
    void setAntialiased(bool on);
    bool isAntialiased() const { return m_antialiased; }
    int version() const { return m_version; }
    // How many times paint() had to draw the frame anew instead of reusing its picture.
    int renderCount() const { return m_renderCount; }
    // Renders the current frame at scale k of the stage, on the background colour.
    QImage renderFrame(qreal scale);

private:
    void onClock(int ms);
    void render(QImage &target, const QTransform &stageToDevice);

    std::unique_ptr<SwfParser> m_parser;
    std::unique_ptr<SwfPlayContext> m_context;
    std::unique_ptr<SwfPlayhead> m_root;
    MovieClock *m_clock = nullptr;
    QSizeF m_size;
    QRectF m_stage; // twips
    qreal m_frameRate = 0;
    QColor m_background = Qt::white;
    int m_version = 0;
    bool m_playing = false;
    bool m_paintsBackground = false;
    bool m_antialiased = true;
    qint64 m_framesShown = 0; // frames run since play() started

    // The cached picture and what it was made from.
    QImage m_cache;
    QPoint m_cacheOrigin;
    QTransform m_cacheTransform;
    quint64 m_cacheGeneration = ~quint64(0);
    quint64 m_generation = 0; // counts content changes
    quint64 m_contentKey = 0; // digest of the display lists as last shown
    int m_renderCount = 0;
};
