#include "lessonpreview.h"

#include "lesson/canvasrenderer.h"
#include "lesson/canvasworker.h"
#include "lesson/freedmemory.h"
#include "lesson/lessonreplay.h"
#include "lesson/shapestore.h"
#include "lesson/tilecodec.h"
#include "lesson/viewswf.h"
#include "lessonsync.h"
#include "movie/movie.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

LessonPreview::LessonPreview(const QList<LessonAction> &actions, const CanvasInfo &info, bool mobile,
                             int movieCount, double duration, std::shared_ptr<ShapeStore> shapes, int width,
                             QObject *parent)
    : QObject(parent)
    , m_actions(actions)
    , m_firstById(LessonSync::firstByName(actions))
    , m_info(info)
    , m_mobile(mobile)
    , m_movieCount(movieCount)
    , m_shapes(shapes ? std::move(shapes) : std::make_shared<ShapeStore>())
    , m_movieOffset(info.movieOffset())
{
    const double w = info.hasUsableSize() ? info.width() : 1;
    const double h = info.hasUsableSize() ? info.height() : 1;
    width = std::clamp(width, 16, 1024);
    m_scale = double(width) / w;
    m_size = QSize(width, std::max(1, int(std::lround(h * m_scale))));
    m_seconds = std::isfinite(duration) && duration > 0 ? std::max(1, int(std::ceil(duration))) : 1;
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("preview"));
    // Below the lesson's own canvas and the narration.
    m_thread->start(QThread::LowPriority);
}

LessonPreview::~LessonPreview()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread->wait();
    delete m_thread;
}

int LessonPreview::secondOf(double time) const
{
    if (!std::isfinite(time) || time <= 0)
        return 0;
    return std::min(m_seconds - 1, int(std::floor(time)));
}

void LessonPreview::request(double time)
{
    const int second = secondOf(time);
    {
        std::lock_guard lock(m_lock);
        if (!m_cache.contains(second)) {
            m_pending = second;
            m_wake.notify_all();
            return;
        }
    }
    Q_EMIT ready(second);
}

bool LessonPreview::isCached(int second) const
{
    std::lock_guard lock(m_lock);
    return m_cache.contains(second);
}

LessonPreview::Picture LessonPreview::picture(int second) const
{
    // The chain from this second back to its key picture; packed bytes are shared, not copied.
    QList<QByteArray> chain;
    Picture p;
    {
        std::lock_guard lock(m_lock);
        auto it = m_cache.constFind(second);
        if (it == m_cache.cend())
            return {};
        p.movie = it->movie;
        p.movieScale = it->movieScale;
        for (;;) {
            chain.append(it->packed);
            if (it->base < 0)
                break;
            it = m_cache.constFind(it->base);
            if (it == m_cache.cend())
                return {}; // never: a base goes with the seconds built on it
        }
    }
    p.strokes = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
    TileCodec::unpack(chain.constLast(), p.strokes, p.strokes.rect(), p.strokes.rect());
    // Differences combine in any order; each touches only the pixels it changes.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        TileCodec::applyChange(chain.at(i), p.strokes, p.strokes.rect());
    return p;
}

QImage LessonPreview::image(int second) const
{
    const Picture p = picture(second);
    if (p.strokes.isNull())
        return {};
    QImage out(m_size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter painter(&out);
    if (Movie *m = movie(p.movie)) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(m_scale, m_scale);
        painter.translate(m_movieOffset);
        painter.scale(p.movieScale, p.movieScale);
        m->paint(&painter);
        painter.restore();
    }
    painter.drawImage(QPoint(0, 0), p.strokes);
    painter.end();
    return out;
}

void LessonPreview::setMovies(const QList<MovieEntry> &movies)
{
    m_movies.clear();
    for (const MovieEntry &e : movies)
        m_movies.append(QPointer<Movie>(e.swf));
}

Movie *LessonPreview::movie(int index) const
{
    return index >= 0 && index < m_movies.size() ? m_movies.at(index).data() : nullptr;
}

void LessonPreview::setWarmUp(bool on)
{
    {
        std::lock_guard lock(m_lock);
        m_warmWanted = on;
    }
    m_wake.notify_all();
}

bool LessonPreview::isWarm() const
{
    std::lock_guard lock(m_lock);
    return m_warm;
}

void LessonPreview::setBudget(qsizetype bytes)
{
    std::lock_guard lock(m_lock);
    m_budget = std::max<qsizetype>(0, bytes);
}

qsizetype LessonPreview::cacheBytes() const
{
    std::lock_guard lock(m_lock);
    return m_bytes;
}

int LessonPreview::drawnCount() const
{
    std::lock_guard lock(m_lock);
    return m_drawn;
}

void LessonPreview::waitIdle()
{
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [this] { return m_stop || (!m_busy && m_pending < 0 && (!m_warmWanted || m_warm)); });
}

int LessonPreview::nextWarmSecond() const
{
    // Onwards from where the canvas stands, so that a forward walk costs only the new actions.
    const int from = m_time < 0 ? 0 : std::clamp(int(std::ceil(m_time)), 0, m_seconds - 1);
    for (int i = 0; i < m_seconds; ++i) {
        const int s = (from + i) % m_seconds;
        if (!m_cache.contains(s))
            return s;
    }
    return -1;
}

void LessonPreview::run()
{
    m_canvas = std::make_unique<ViewSWF>(QList<MovieEntry>(m_movieCount), m_info, m_mobile);
    m_canvas->setShapeStore(m_shapes);
    m_canvas->setClocked(1);
    m_renderer = std::make_unique<CanvasRenderer>(m_canvas.get(), m_scale);
    // The renderer's own states (which spare a draw back to an earlier second some work) under
    // the lesson canvas's budget for a picture of this size.
    const QSize picture = m_renderer->imageSize();
    m_renderer->setCheckpointBudget(qsizetype(double(CanvasWorker::defaultBudgetAt1080p) * picture.width() *
                                              picture.height() / (1920.0 * 1080)));
    // Free-hand lines leave out the samples nearer than a hundredth of a preview pixel to their
    // neighbours' line: the picture stays that of a fresh render (well within a percent of its
    // pixels, where a tenth of a pixel would not be), and the shapes take a third less memory.
    m_ownFlatness = 0.01 / m_renderer->deviceScale();
    followFlatness();
    // Movies are the GUI thread's: image() paints them under the strokes.
    m_renderer->setBackground(false);
    for (;;) {
        int second = -1;
        bool asked = false;
        {
            std::unique_lock lock(m_lock);
            m_busy = false;
            m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stop || m_pending >= 0 || (m_warmWanted && !m_warm); });
            if (m_stop)
                break;
            m_busy = true;
            if (m_pending >= 0) {
                second = m_pending;
                m_pending = -1;
                asked = true;
                if (m_cache.contains(second)) {
                    lock.unlock();
                    Q_EMIT ready(second);
                    continue;
                }
            } else if (m_bytes >= m_budget) {
                m_warm = true; // full: only what is asked for from now on
            } else {
                second = nextWarmSecond();
                if (second < 0)
                    m_warm = true;
            }
        }
        if (second < 0) {
            // The warm-up is over: what its drawing freed goes back.
            FreedMemory::release();
            continue;
        }
        QElapsedTimer work;
        work.start();
        draw(second, asked);
        // What drawing frees grows with the drawing: after so much of it, it goes back.
        m_workSinceRelease += work.nsecsElapsed();
        if ((!asked && isWarm()) || m_workSinceRelease >= releaseAfterWorkNs) {
            FreedMemory::release();
            m_workSinceRelease = 0;
        }
    }
    m_renderer.reset();
    m_canvas.reset();
    FreedMemory::release();
    std::lock_guard lock(m_lock);
    m_busy = false;
    m_idle.notify_all();
}

void LessonPreview::followFlatness()
{
    // The lesson's canvas draws at a tenth of its device pixel; wherever that is no coarser than
    // half as much again as the previews' own, they take its shapes instead of building and
    // holding their own.
    const double lesson = m_shapes->flatness();
    const double flatness = lesson > 0 && lesson <= 1.5 * m_ownFlatness ? lesson : m_ownFlatness;
    if (flatness != m_canvas->flatness())
        m_canvas->setFlatness(flatness);
}

void LessonPreview::draw(int second, bool asked)
{
    followFlatness();
    const double t = second;
    const bool forward = m_time >= 0 && t >= m_time;
    QList<LessonReplay::Fire> fires;
    if (forward) {
        // What a seek to t replays: the actions that start before it.
        fires = LessonSync::due(m_actions, std::nextafter(t, -std::numeric_limits<double>::infinity()),
                                m_firstById);
    } else {
        m_canvas->clearAllShapes();
        fires = LessonReplay::firesBefore(m_actions, t, &m_firstById);
    }
    LessonReplay::replay(*m_canvas, m_actions, fires, t);
    m_time = t;
    m_renderer->render();
    const QImage &image = m_renderer->image();
    Entry entry;
    entry.movie = m_canvas->currentMovieIndex();
    entry.movieScale = m_canvas->currentMovieScale();
    int baseDepth = -1;
    if (m_lastSecond >= 0 && std::abs(second - m_lastSecond) < keySpan) {
        std::lock_guard lock(m_lock);
        const auto it = m_cache.constFind(m_lastSecond);
        if (it != m_cache.cend())
            baseDepth = it->depth;
    }
    if (baseDepth >= 0 && baseDepth + 1 < keySpan) {
        // Seconds near each other differ in a few strokes: the difference packs to little.
        entry.packed = TileCodec::packChange(image, image.rect(), m_lastImage, m_lastImage.rect());
        entry.base = m_lastSecond;
        entry.depth = baseDepth + 1;
    } else {
        entry.packed = TileCodec::pack(image, image.rect());
    }
    if (store(second, std::move(entry), asked)) {
        m_lastImage = image.copy();
        m_lastSecond = second;
        Q_EMIT ready(second);
    } else {
        m_lastSecond = -1;
    }
}

bool LessonPreview::store(int second, Entry entry, bool asked)
{
    std::lock_guard lock(m_lock);
    ++m_drawn;
    const qsizetype bytes = entry.packed.size();
    if (!asked && m_bytes + bytes > m_budget) {
        // The warm-up makes no room: what it would push out may be asked for next.
        m_warm = true;
        return false;
    }
    // Over the budget, the second farthest from this one makes room, with the seconds built on it;
    // never one of the chain this one is built on.
    QSet<int> chain;
    for (int b = entry.base; b >= 0; b = m_cache.value(b).base)
        chain.insert(b);
    while (m_bytes + bytes > m_budget) {
        auto farthest = m_cache.end();
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if (!chain.contains(it.key()) &&
                (farthest == m_cache.end() ||
                 std::abs(it.key() - second) > std::abs(farthest.key() - second)))
                farthest = it;
        }
        if (farthest == m_cache.end())
            break;
        QSet<int> gone{farthest.key()};
        m_bytes -= farthest->packed.size();
        m_cache.erase(farthest);
        for (bool more = true; more;) {
            more = false;
            for (auto it = m_cache.begin(); it != m_cache.end();) {
                if (it->base >= 0 && gone.contains(it->base)) {
                    gone.insert(it.key());
                    m_bytes -= it->packed.size();
                    it = m_cache.erase(it);
                    more = true;
                } else {
                    ++it;
                }
            }
        }
        if (gone.contains(m_lastSecond))
            m_lastSecond = -1;
    }
    m_bytes += bytes;
    m_cache.insert(second, std::move(entry));
    return true;
}
