/*
 * Loads one movie through a queue with a single entry, starts it playing and works out where it
 * sits in its container. Placement needs both the loaded movie and the bounds from resize(), which
 * may come in either order, so both paths call place(), which does nothing until it has the two.
 * The container's matrix is kept apart from the fit, so panning and zooming do not recompute it.
 */
#include "solution/panelswf.h"

#include "lesson/loaderqueue.h"
#include "movie/movie.h"

namespace {
const QString kEntry = QStringLiteral("swf");
}

PanelSWF::Fit PanelSWF::fit(const QSizeF &frame, const QSizeF &bounds)
{
    Fit f;
    // A frame with no size, as when no movie is loaded, keeps scale 1 and no offset instead of
    // dividing by zero.
    if (!(frame.width() > 0) || !(frame.height() > 0))
        return f;
    // A 400 x 300 frame in 800 x 900 bounds has ratios 2 and 3, so the scale is 2 and the offset
    // (0, 150).
    f.scale = qMin(bounds.width() / frame.width(), bounds.height() / frame.height());
    f.offset = QPointF((bounds.width() - frame.width() * f.scale) / 2,
                       (bounds.height() - frame.height() * f.scale) / 2);
    return f;
}

PanelSWF::PanelSWF(const QUrl &address, QNetworkAccessManager *network, std::function<void()> ready,
                   std::function<void(const QString &)> failed, QObject *parent)
    : QObject(parent)
    , m_ready(std::move(ready))
    , m_failed(std::move(failed))
{
    m_queue = std::make_unique<LoaderQueue>(
        QStringLiteral("swfQueue"), network,
        [](const QByteArray &bytes, QString *error) { return Movie::create(bytes, error); });
    connect(m_queue.get(), &LoaderQueue::completed, this, [this] {
        Movie *m = movie();
        // The queue can complete without yielding a movie under this entry; that is reported as a
        // failure.
        if (!m) {
            if (m_failed)
                m_failed(QStringLiteral("no movie"));
            return;
        }
        m->play();
        Q_EMIT loadedChanged();
        // The viewer hears of it first, then the movie is placed where it belongs.
        if (m_ready)
            m_ready();
        if (!m_disposed)
            place();
    });
    connect(m_queue.get(), &LoaderQueue::failed, this, [this](const QString &, const QString &error) {
        if (m_failed)
            m_failed(error);
    });
    m_queue->append(kEntry, address, LoaderQueue::Kind::Movie);
    m_queue->start();
}

PanelSWF::~PanelSWF()
{
    dispose();
}

Movie *PanelSWF::movie() const
{
    return m_queue ? m_queue->movie(kEntry) : nullptr;
}

QSizeF PanelSWF::frameSize() const
{
    Movie *m = movie();
    return m ? m->frameSize() : QSizeF();
}

void PanelSWF::resize(const QRectF &bounds)
{
    if (m_disposed)
        return;
    m_bounds = bounds;
    // New bounds put the container back at their corner, dropping any earlier pan and zoom;
    // changeMatrix() must be called again to restore them.
    m_matrix = QTransform::fromTranslate(bounds.x(), bounds.y());
    place();
}

void PanelSWF::changeMatrix(const QTransform &matrix)
{
    if (m_disposed)
        return;
    m_matrix = matrix;
    Q_EMIT placementChanged();
}

void PanelSWF::place()
{
    if (!m_bounds || !isLoaded())
        return;
    m_fit = fit(frameSize(), m_bounds->size());
    m_placed = true;
    Q_EMIT placementChanged();
}

void PanelSWF::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_ready = nullptr;
    m_failed = nullptr;
    // Asked before the queue is released, since movie() looks the movie up in that queue.
    const bool had = isLoaded();
    if (m_queue) {
        // Disconnected before the release, so that no result arrives at a disposed panel. The
        // queue object itself lives on until the destructor.
        m_queue->disconnect(this);
        m_queue->release();
    }
    m_bounds.reset();
    m_placed = false;
    if (had)
        Q_EMIT loadedChanged();
    Q_EMIT placementChanged();
}
