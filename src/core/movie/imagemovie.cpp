/*
 * Decodes a still or animated picture into premultiplied frames at load time, so that stepping and
 * painting need no decoder. While playing, clock ticks reach onClock(), which turns elapsed
 * milliseconds into single advance() steps by the delay of the frame showing; advance() moves the
 * index, counts loops and announces the change, and paint() draws the frame at that index. A
 * load() must have succeeded before play() or advance() has any effect, and both ignore a picture
 * of fewer than two frames.
 */
#include "imagemovie.h"

#include "movieclock.h"

#include "config/imagelimits.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

ImageMovie::ImageMovie(QObject *parent)
    : Movie(parent)
    , m_clock(new MovieClock(this))
{
    connect(m_clock, &MovieClock::elapsed, this, &ImageMovie::onClock);
}

ImageMovie::~ImageMovie() = default;

bool ImageMovie::load(const QByteArray &bytes)
{
    stop();
    m_frames.clear();
    m_delays.clear();
    m_current = 0;
    m_loopsDone = 0;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize announced = reader.size();
    if (!reader.canRead() || !announced.isValid()) {
        setErrorString(QStringLiteral("not a readable image or movie"));
        return false;
    }
    // Tested on the announced size, before any pixel is decoded. The cast makes the product
    // 64-bit, so large sides cannot overflow an int. It also means the first frame fits the budget
    // below, since no frame may be larger than announced.
    if (!ImageLimits::fits(announced) || qint64(announced.width()) * announced.height() > maxTotalPixels) {
        setErrorString(QStringLiteral("image of %1 x %2 pixels exceeds the limit")
                           .arg(announced.width())
                           .arg(announced.height()));
        return false;
    }
    m_loopCount = reader.supportsAnimation() ? reader.loopCount() : 0;
    qint64 budget = maxTotalPixels;
    while (m_frames.size() < maxFrames) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        // What the decoder made is charged, not what the header said: a GIF's frames can be far
        // wider than its announced size.
        if (frame.width() > announced.width() || frame.height() > announced.height()) {
            // Built before the frames are cleared, because the frame number comes from
            // m_frames.size().
            const QString why =
                QStringLiteral("frame %1 is %2 x %3 pixels, larger than the announced %4 x %5")
                    .arg(m_frames.size() + 1)
                    .arg(frame.width())
                    .arg(frame.height())
                    .arg(announced.width())
                    .arg(announced.height());
            m_frames.clear();
            m_delays.clear();
            setErrorString(why);
            return false;
        }
        const qint64 pixels = qint64(frame.width()) * frame.height();
        if (pixels > budget)
            break; // a long animation keeps the frames that fit
        budget -= pixels;
        m_frames.append(std::move(frame).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Browsers show frames with no or a tiny delay for a tenth of a second.
        const int delay = reader.nextImageDelay();
        m_delays.append(delay < 20 ? 100 : delay);
        if (!reader.supportsAnimation())
            break;
    }
    if (m_frames.isEmpty()) {
        setErrorString(QStringLiteral("image cannot be decoded: %1").arg(reader.errorString()));
        return false;
    }
    m_size = QSizeF(m_frames.first().size());
    setErrorString(QString());
    Q_EMIT frameChanged();
    return true;
}

qreal ImageMovie::frameRate() const
{
    if (m_frames.size() < 2)
        return 0;
    qint64 total = 0;
    for (int d : m_delays)
        total += d;
    // Delays of 100, 100 and 200 ms give 1000 * 3 / 400 = 7.5 frames per second.
    return total > 0 ? 1000.0 * m_delays.size() / total : 0;
}

void ImageMovie::play()
{
    if (m_playing || m_frames.size() < 2)
        return;
    m_playing = true;
    // Starting a stopped Qt animation sets its time back to 0, so the current frame's start must
    // go back with it.
    m_frameStart = 0;
    m_clock->start();
}

void ImageMovie::stop()
{
    m_playing = false;
    m_clock->stop();
}

void ImageMovie::advance(int frames)
{
    if (m_frames.size() < 2 || frames <= 0)
        return;
    const int before = m_current;
    for (int i = 0; i < frames; ++i) {
        if (m_current + 1 < m_frames.size()) {
            ++m_current;
        } else if (m_loopCount < 0 || m_loopsDone < m_loopCount) {
            // m_loopCount counts the repeats after the first pass: with 2, the frames wrap twice
            // and are shown three times.
            ++m_loopsDone;
            m_current = 0;
        } else {
            stop(); // the last loop ends on the last frame
            break;
        }
    }
    // One signal covers the whole call, and none is sent if the steps lead back to the same frame.
    if (m_current != before)
        Q_EMIT frameChanged();
}

void ImageMovie::onClock(int ms)
{
    // Several frames may be due after a long display frame; a stall skips at most a few.
    for (int guard = 0; guard < 8 && m_playing; ++guard) {
        const int delay = m_delays.value(m_current, 100);
        if (ms - m_frameStart < delay)
            return;
        // Adding the delay rather than taking ms keeps the remainder: with delays of 100 and a
        // tick at 250, two steps are made and 50 ms already count for the third frame.
        m_frameStart += delay;
        advance(1);
    }
    // Reached after eight steps or once playing has stopped: the backlog still open is dropped,
    // and the next delay counts from now.
    m_frameStart = ms;
}

QImage ImageMovie::currentImage() const
{
    // value() gives a null image when no frames are loaded.
    return m_frames.value(m_current);
}

void ImageMovie::paint(QPainter *painter)
{
    if (!painter || m_frames.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(QPointF(0, 0), m_size), m_frames[m_current]);
    painter->restore();
}
