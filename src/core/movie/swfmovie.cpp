#include "swfmovie.h"

#include "movieclock.h"
#include "swffile.h"
#include "swflimits.h"
#include "swfparser.h"
#include "swfplayhead.h"
#include "swfrenderer.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

SwfMovie::SwfMovie(QObject *parent)
    : Movie(parent)
    , m_clock(new MovieClock(this))
{
    connect(m_clock, &MovieClock::elapsed, this, &SwfMovie::onClock);
}

SwfMovie::~SwfMovie()
{
    if (m_root && m_context)
        m_root->release(*m_context);
}

bool SwfMovie::load(const QByteArray &bytes)
{
    stop();
    if (m_root && m_context)
        m_root->release(*m_context);
    m_root.reset();
    m_context.reset();
    m_parser.reset();
    m_cache = QImage();
    ++m_generation;

    SwfFile file;
    if (!file.read(bytes)) {
        setErrorString(file.errorString());
        return false;
    }
    auto parser = std::make_unique<SwfParser>();
    if (!parser->parse(file)) {
        setErrorString(parser->errorString());
        return false;
    }
    m_parser = std::move(parser);
    m_stage = file.stageRect();
    m_size = QSizeF(m_stage.width() / 20.0, m_stage.height() / 20.0);
    m_frameRate = file.frameRate();
    m_version = file.version();
    m_background = m_parser->backgroundColor();
    m_context = std::make_unique<SwfPlayContext>();
    m_context->dictionary = &m_parser->dictionary();
    m_root = std::make_unique<SwfPlayhead>(m_parser->timeline());
    m_root->start(*m_context);
    m_contentKey = m_root->contentKey();
    if (m_context->overflowed) {
        // Sprites that multiply past the object cap on the first frame: refuse the movie rather
        // than show a part of it.
        m_root->release(*m_context);
        m_root.reset();
        m_context.reset();
        m_parser.reset();
        setErrorString(QStringLiteral("movie places more than %1 objects").arg(SwfLimits::maxLiveObjects));
        return false;
    }
    setErrorString(QString());
    Q_EMIT frameChanged();
    return true;
}

void SwfMovie::setPaintsBackground(bool on)
{
    if (m_paintsBackground == on)
        return;
    m_paintsBackground = on;
    ++m_generation;
    Q_EMIT frameChanged();
}

void SwfMovie::setAntialiased(bool on)
{
    if (m_antialiased == on)
        return;
    m_antialiased = on;
    ++m_generation;
    Q_EMIT frameChanged();
}

QSizeF SwfMovie::frameSize() const
{
    return m_size;
}

int SwfMovie::frameCount() const
{
    return m_root ? m_root->frameCount() : 0;
}

int SwfMovie::currentFrame() const
{
    return m_root ? m_root->currentFrame() : 0;
}

void SwfMovie::play()
{
    if (!m_root || m_playing)
        return;
    m_playing = true;
    m_framesShown = 0;
    // A movie that cannot change keeps no clock running, so the display can rest.
    if (m_root->isAnimating())
        m_clock->start();
}

void SwfMovie::stop()
{
    m_playing = false;
    m_clock->stop();
}

bool SwfMovie::isPlaying() const
{
    return m_playing;
}

void SwfMovie::onClock(int ms)
{
    if (m_frameRate <= 0)
        return;
    const qint64 due = qint64(std::floor(ms * m_frameRate / 1000.0));
    qint64 behind = due - m_framesShown;
    if (behind <= 0)
        return;
    // After a stall (the app in the background) the movie skips ahead instead of racing.
    behind = qMin<qint64>(behind, 4);
    m_framesShown = due;
    advance(int(behind));
    if (m_root && !m_root->isAnimating())
        m_clock->stop(); // every timeline has stopped itself: nothing more to run
}

void SwfMovie::advance(int frames)
{
    if (!m_root)
        return;
    bool changed = false;
    for (int i = 0; i < frames; ++i) {
        ++m_context->tick;
        changed |= m_root->advance(*m_context);
    }
    // A frame that places the same things again (a loop of equal frames, a move to where the
    // object already is) is no change: the picture stays and nobody redraws.
    if (changed) {
        const quint64 key = m_root->contentKey();
        if (key != m_contentKey) {
            m_contentKey = key;
            ++m_generation;
            Q_EMIT frameChanged();
        }
    }
}

void SwfMovie::render(QImage &target, const QTransform &stageToDevice)
{
    const QTransform twipsToStage =
        QTransform::fromTranslate(-m_stage.x(), -m_stage.y()) * QTransform::fromScale(0.05, 0.05);
    const qreal scale = std::sqrt(std::abs(stageToDevice.determinant()));
    SwfRenderer renderer(m_parser->dictionary(), scale, m_antialiased);
    QPainter p(&target);
    // Only the stage shows, as in the movie's own window.
    p.setTransform(stageToDevice);
    p.setClipRect(QRectF(QPointF(0, 0), m_size));
    renderer.render(p, m_root->displayList(), twipsToStage * stageToDevice, target.rect());
}

QImage SwfMovie::renderFrame(qreal scale)
{
    if (!m_root || !(scale > 0))
        return QImage();
    if (m_size.width() * scale * m_size.height() * scale > SwfLimits::maxRenderPixels)
        return QImage();
    const QSize size(qMax(1, int(m_size.width() * scale)), qMax(1, int(m_size.height() * scale)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(m_background);
    render(image, QTransform::fromScale(scale, scale));
    return image;
}

void SwfMovie::paint(QPainter *painter)
{
    if (!m_root || !painter || !painter->device())
        return;
    QPaintDevice *device = painter->device();
    const qreal dpr = device->devicePixelRatioF();
    // Images report their size in pixels, other devices in logical units.
    const qreal k = device->devType() == QInternal::Image ? 1 : dpr;
    const QRect deviceRect(0, 0, int(std::ceil(device->width() * k)), int(std::ceil(device->height() * k)));
    const QTransform toDevice = painter->deviceTransform();
    const QRect area =
        toDevice.mapRect(QRectF(QPointF(0, 0), m_size)).toAlignedRect().intersected(deviceRect);
    if (area.isEmpty())
        return;
    if (m_cache.isNull() || m_cacheGeneration != m_generation || m_cacheTransform != toDevice ||
        m_cache.size() != area.size() || m_cacheOrigin != area.topLeft()) {
        // A picture that covers its pixels fully with the background is kept without alpha:
        // drawing it again each display frame is then a plain copy instead of a blend.
        const QRectF mapped = toDevice.mapRect(QRectF(QPointF(0, 0), m_size));
        const bool opaque = m_paintsBackground && m_background.alpha() == 255 &&
                            toDevice.type() <= QTransform::TxScale && QRectF(area) == mapped;
        // The picture's buffer is reused while its size holds: a frame of a playing movie then
        // costs its drawing, not a fresh buffer of the whole view.
        const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        if (m_cache.size() != area.size() || m_cache.format() != format)
            m_cache = QImage(area.size(), format);
        if (m_cache.isNull())
            return;
        if (!opaque)
            m_cache.fill(Qt::transparent); // an opaque picture is covered by its background
        const QTransform shifted = toDevice * QTransform::fromTranslate(-area.x(), -area.y());
        if (m_paintsBackground) {
            QPainter bg(&m_cache);
            bg.setRenderHint(QPainter::Antialiasing, true);
            bg.setTransform(shifted);
            bg.fillRect(QRectF(QPointF(0, 0), m_size), m_background);
        }
        render(m_cache, shifted);
        ++m_renderCount;
        m_cacheGeneration = m_generation;
        m_cacheTransform = toDevice;
        m_cacheOrigin = area.topLeft();
    }
    painter->save();
    painter->setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    painter->drawImage(area.topLeft(), m_cache);
    painter->restore();
}
