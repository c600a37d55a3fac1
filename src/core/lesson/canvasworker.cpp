/*
 * Draws the lesson's strokes on a thread of its own and hands finished pictures to the GUI thread.
 * Callers put frames, seeks, queries and settings under m_lock and wake run(), which serves
 * queries first, then one batch at a time, and spends idle time in warmStep(). A batch goes
 * through process(), which replays its fires on the canvas and renders them, and publish(), which
 * updates m_front under m_pictureLock and emits the signals. A batch whose drawing is superseded
 * by a newer seek ends without being published.
 */
#include "canvasworker.h"

#include "canvasrenderer.h"
#include "freedmemory.h"
#include "movie/movie.h"
#include "shapestore.h"
#include "viewswf.h"

#include <QPainter>
#include <QThread>
#include <cmath>
#include <limits>
#include <utility>

// A size that is not usable becomes 1 x 1, and a tempo that is not finite or not positive becomes
// 1, since durations are later divided by it.
CanvasWorker::CanvasWorker(const QList<LessonAction> &actions, const CanvasInfo &info, bool mobile,
                           int movieCount, double tempo, std::shared_ptr<ShapeStore> shapes, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
    , m_shapes(shapes ? std::move(shapes) : std::make_shared<ShapeStore>())
    , m_info(info)
    , m_mobile(mobile)
    , m_movieCount(movieCount)
    , m_width(info.hasUsableSize() ? info.width() : 1)
    , m_height(info.hasUsableSize() ? info.height() : 1)
    , m_movieOffset(info.movieOffset())
    , m_wantTempo(std::isfinite(tempo) && tempo > 0 ? tempo : 1)
{
    m_spans.reserve(m_actions.size());
    // The durations arrive already divided by the tempo, so multiplying gives the speed 1 value: 2
    // at tempo 1.5 is kept as 3.
    for (const LessonAction &a : std::as_const(m_actions))
        m_spans.append(a.duration * m_wantTempo);
    // The thread starts last because run() uses the members set up above.
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("canvas"));
    m_thread->start();
}

CanvasWorker::~CanvasWorker()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        m_lastSeek = ~0ULL; // abandons a seek being drawn
    }
    m_wake.notify_all();
    // run() must have returned before the thread object is deleted; it also destroys the canvas
    // and the renderer on the thread that made them.
    m_thread->wait();
    delete m_thread;
}

// A frame merges only into a waiting frame, never into a waiting seek, whose time and number must
// stay its own. As seek() empties the queue, it holds at most a seek followed by one merged frame.
void CanvasWorker::play(const QList<Fire> &fires, double time)
{
    {
        std::lock_guard lock(m_lock);
        // Frames not yet drawn merge: the fires in order, the latest time.
        if (!m_queue.isEmpty() && !m_queue.last().reset) {
            m_queue.last().fires += fires;
            m_queue.last().time = time;
        } else {
            m_queue.append(Batch{false, 0, time, fires});
        }
    }
    m_wake.notify_all();
}

quint64 CanvasWorker::seek(const QList<Fire> &fires, double time)
{
    quint64 id = 0;
    {
        std::lock_guard lock(m_lock);
        // The first seek gets number 1, which leaves 0 to mark batches that are plain frames.
        id = ++m_lastSeek;
        // Nothing queued before a seek matters any more.
        m_queue.clear();
        m_queue.append(Batch{true, id, time, fires});
    }
    m_wake.notify_all();
    return id;
}

// Queries have a list of their own, so a seek that clears the queue does not drop them.
void CanvasWorker::query(std::function<void(const ViewSWF &)> f)
{
    {
        std::lock_guard lock(m_lock);
        m_queries.append(std::move(f));
    }
    m_wake.notify_all();
}

void CanvasWorker::setTempo(double tempo)
{
    if (!std::isfinite(tempo) || tempo <= 0)
        return;
    {
        std::lock_guard lock(m_lock);
        m_wantTempo = tempo;
        m_tempoChanged = true;
    }
    m_wake.notify_all();
}

void CanvasWorker::setDeviceScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return;
    {
        std::lock_guard lock(m_lock);
        // Asking again for the scale in use does nothing. m_scaleChanged starts out true, so the
        // first pass of run() takes a scale even if this was never called.
        if (scale == m_wantScale && !m_scaleChanged)
            return;
        m_wantScale = scale;
        m_scaleChanged = true;
    }
    m_wake.notify_all();
}

void CanvasWorker::setCheckpointBudget(qsizetype bytes)
{
    std::lock_guard lock(m_lock);
    // Picked up by run() before its next batch, so the worker is not woken for it. A negative
    // value means the default in proportion to the picture.
    m_wantBudget = bytes;
}

// Switching off stops a step under way through its interrupt test, but keeps the warm-up's canvas
// and position, so switching on again continues from there.
void CanvasWorker::setWarmUp(bool on)
{
    {
        std::lock_guard lock(m_lock);
        m_warmWanted = on;
    }
    m_wake.notify_all();
}

bool CanvasWorker::isWarm() const
{
    std::lock_guard lock(m_lock);
    return m_warm;
}

// Takes m_lock itself, so it must be called without it. The renderer goes before the canvas it
// points to, and the missing canvas makes warmStep() start from the beginning.
void CanvasWorker::resetWarmUp()
{
    m_warmRenderer.reset();
    m_warmCanvas.reset();
    m_warmFires.clear();
    m_warmNext = 0;
    std::lock_guard lock(m_lock);
    m_warm = false;
}

// Builds the warm-up canvas if there is none, replays one slice of fires, renders it and shares
// the resulting states with m_renderer. Call it without m_lock, which it and its interrupt test
// take.
bool CanvasWorker::warmStep()
{
    if (!m_warmCanvas) {
        // The warm-up runs at speed 1 whatever the tempo, which is why a tempo change, unlike a
        // new scale, does not restart it.
        m_warmActions = m_actions;
        for (qsizetype i = 0; i < m_warmActions.size(); ++i)
            m_warmActions[i].duration = m_spans.at(i);
        m_warmCanvas = std::make_unique<ViewSWF>(QList<MovieEntry>(m_movieCount), m_info, m_mobile);
        m_warmCanvas->setClocked(1);
        m_warmCanvas->setFlatness(0.1 / m_renderer->deviceScale());
        m_warmCanvas->setShapeStore(m_shapes);
        m_warmRenderer =
            std::make_unique<CanvasRenderer>(m_warmCanvas.get(), m_renderer->deviceScale(), false);
        m_warmRenderer->setBackground(false);
        m_warmRenderer->setCheckpointBudget(m_renderer->checkpointBudget());
        m_warmFires = LessonReplay::firesBefore(m_warmActions, std::numeric_limits<double>::infinity());
        m_warmNext = 0;
    }
    // A few actions at a time, then their picture; anything handed over stops it at once.
    auto yield = [this] {
        std::lock_guard lock(m_lock);
        return m_stop || !m_queue.isEmpty() || !m_queries.isEmpty() || m_scaleChanged || m_tempoChanged ||
               !m_warmWanted;
    };
    if (m_warmNext < m_warmFires.size()) {
        // A slice ends with a delete, so that the state taken after its repair holds the scene
        // of that moment, which every seek up to the next delete can start from.
        constexpr qsizetype slice = 16;
        // With a delete as the sixth fire, the first slice is fires 0 to 5; the next starts at 6
        // and, without another delete, ends after 21.
        qsizetype end = m_warmNext;
        while (end < m_warmFires.size() && end < m_warmNext + slice) {
            const int index = m_warmFires.at(end++).index;
            if (index >= 0 && index < m_warmActions.size() &&
                m_warmActions.at(index).kind == LessonAction::Kind::Delete)
                break;
        }
        const QList<LessonReplay::Fire> fires = m_warmFires.mid(m_warmNext, end - m_warmNext);
        double until = std::numeric_limits<double>::infinity();
        if (end < m_warmFires.size())
            until = m_warmActions.at(m_warmFires.at(end).index).startTime;
        else
            until = 1e12;
        LessonReplay::replay(*m_warmCanvas, m_warmActions, fires, until);
        // Moved on before rendering, so an interrupted render never replays its fires twice. If
        // that was the last slice, the next step only renders.
        m_warmNext = end;
    }
    // The test locks m_lock, so rendering must not run with that lock held.
    m_warmRenderer->setInterrupt(yield);
    m_warmRenderer->render();
    m_warmRenderer->setInterrupt({});
    if (m_warmRenderer->wasInterrupted())
        return true;
    {
        // inspect() may be reading the renderer meanwhile.
        std::lock_guard lock(m_lock);
        m_renderer->shareCheckpoints(*m_warmRenderer);
    }
    // States dropped under the budget and tile snapshots leave freed blocks all over the heap.
    if (++m_warmSlices % 16 == 0)
        FreedMemory::release();
    // Reached only after a complete render; an interrupted one returned above without sharing
    // states or counting as a slice.
    if (m_warmNext < m_warmFires.size())
        return true;
    // Done: the states live on in the renderer; the warm-up's own pictures go.
    m_warmRenderer.reset();
    m_warmCanvas.reset();
    m_warmActions.clear();
    FreedMemory::release();
    std::lock_guard lock(m_lock);
    // Keeps run() from calling warmStep() again until resetWarmUp() clears it.
    m_warm = true;
    return false;
}

// A seek is out of date once a newer one has a number: 3 is given up when m_lastSeek is 4. A frame
// gives way only to a waiting seek, not to further frames; a seek is first in the queue because it
// cleared it. Takes m_lock, so call it without.
bool CanvasWorker::superseded(quint64 seek) const
{
    std::lock_guard lock(m_lock);
    return m_stop || (seek != 0 && m_lastSeek != seek) ||
           (seek == 0 && m_queue.size() > 0 && m_queue.first().reset);
}

void CanvasWorker::run()
{
    // The canvas and the renderer belong to this thread.
    m_canvas = std::make_unique<ViewSWF>(QList<MovieEntry>(m_movieCount), m_info, m_mobile);
    m_canvas->setShapeStore(m_shapes);
    m_canvas->setClocked(m_wantTempo);
    m_renderer = std::make_unique<CanvasRenderer>(m_canvas.get(), 1);
    m_renderer->setBackground(false);
    for (;;) {
        Batch batch;
        bool rescale = false;
        double scale = 1;
        {
            std::unique_lock lock(m_lock);
            // The previous batch is finished here. m_busy stays false during queries and warm-up,
            // so waitIdle() does not wait for them.
            m_busy = false;
            m_idle.notify_all();
            // Idle: warm up, a step at a time, while nothing else is to be drawn.
            while (!m_stop && m_queue.isEmpty() && m_queries.isEmpty() && !m_scaleChanged &&
                   !m_tempoChanged && m_warmWanted && !m_warm && m_scaled) {
                // Unlocked for the step so that play() and seek() can hand over work meanwhile;
                // the loop condition is then tested again under the lock.
                lock.unlock();
                const bool more = warmStep();
                lock.lock();
                if (!more)
                    break;
            }
            m_wake.wait(lock, [this] {
                return m_stop || !m_queue.isEmpty() || !m_queries.isEmpty() || m_scaleChanged ||
                       m_tempoChanged || (m_warmWanted && !m_warm && m_scaled);
            });
            if (m_stop)
                break;
            if (!m_queries.isEmpty()) {
                // The list is taken out under the lock and run without it, so a slow query does
                // not block callers that hand over work.
                const auto queries = std::exchange(m_queries, {});
                lock.unlock();
                for (const auto &f : queries)
                    f(*m_canvas);
                continue;
            }
            if (m_queue.isEmpty() && !m_scaleChanged && !m_tempoChanged)
                continue; // back to the warm-up
            // Set under the same lock that takes the batch, so a waiter cannot find the queue
            // empty and the worker idle while the batch is still to be drawn.
            m_busy = true;
            if (m_tempoChanged) {
                m_tempoChanged = false;
                // Computed from the speed 1 spans rather than the current durations, so repeated
                // changes add no rounding error: a span of 3 becomes 1.5 at tempo 2 and 6 at tempo
                // 0.5.
                for (qsizetype i = 0; i < m_actions.size(); ++i)
                    m_actions[i].duration = m_spans.at(i) / m_wantTempo;
                m_canvas->setTempo(m_wantTempo);
            }
            rescale = m_scaleChanged;
            m_scaleChanged = false;
            scale = m_wantScale;
            // The default follows the number of device pixels: a 960 x 540 canvas at scale 2 gets
            // the full 96 MB, at scale 1 a quarter of it.
            if (m_wantBudget >= 0)
                m_renderer->setCheckpointBudget(m_wantBudget);
            else
                m_renderer->setCheckpointBudget(
                    qsizetype(double(defaultBudgetAt1080p) * m_wantScale * m_wantScale * m_width * m_height /
                              (1920.0 * 1080)));
            // Without a queued batch, a new scale or tempo alone leads to one with no fires at the
            // last time, which draws the current scene again.
            if (!m_queue.isEmpty())
                batch = m_queue.takeFirst();
            else
                batch.time = m_time;
        }
        if (rescale) {
            // States of another scale are of no use: the warm-up starts again.
            resetWarmUp();
            m_scaled = true;
            m_renderer->setDeviceScale(scale);
            // A tenth of a device pixel: leaving out samples nearer than that changes no pixel
            // that matters and saves most of the stroking of free-hand lines.
            m_canvas->setFlatness(0.1 / m_renderer->deviceScale());
            m_shapes->setFlatness(m_canvas->flatness());
        }
        process(batch);
    }
    // Each renderer is destroyed before the canvas it points to.
    m_warmRenderer.reset();
    m_warmCanvas.reset();
    m_renderer.reset();
    m_canvas.reset();
    FreedMemory::release();
    std::lock_guard lock(m_lock);
    m_busy = false;
    m_idle.notify_all();
}

void CanvasWorker::process(Batch &batch)
{
    QElapsedTimer work;
    work.start();
    const quint64 seek = batch.seek;
    auto interrupted = [this, seek] { return superseded(seek); };
    // Only a seek starts from an empty canvas; a frame adds to what is there. A seek abandoned
    // halfway may leave a partial scene, which the newer seek clears here.
    if (batch.reset)
        m_canvas->clearAllShapes();
    // A frame's replay gets no interrupt test: its fires have left the queue and would be lost.
    if (!LessonReplay::replay(*m_canvas, m_actions, batch.fires, batch.time,
                              seek ? interrupted : std::function<bool()>()))
        return;
    // Frames never move the time back: 4.9 after 5 leaves it at 5. A seek sets it in either
    // direction.
    m_time = std::max(m_time, batch.time);
    if (batch.reset)
        m_time = batch.time;
    // Once the published picture is this renderer's (same size and scale), the renderer composes
    // straight into it, under the picture lock, instead of into a picture of its own that would
    // then be copied: a seek's whole picture is written once. Only this thread writes m_front.
    const bool direct =
        m_front.size() == m_renderer->imageSize() && m_frontScale == m_renderer->deviceScale();
    m_renderer->composeInto(direct ? &m_front : nullptr, &m_pictureLock);
    m_renderer->setInterrupt(interrupted);
    const QRect dirty = m_renderer->render();
    m_renderer->setInterrupt({});
    // Nothing is announced for an interrupted render, so m_shownSeek keeps the last seek that was
    // really shown.
    if (m_renderer->wasInterrupted())
        return;
    publish(dirty, seek, direct);
    // Shapes, repairs and states come and go as the lesson plays or seeks, their blocks all over
    // the heap: now and then, once the picture is out, what they freed goes back.
    const qint64 dropped = m_renderer->droppedBytes();
    // Only published batches count. With 20 ms of work each, the 25th reaches the 500 ms limit.
    m_workSinceRelease += work.nsecsElapsed();
    if (m_workSinceRelease >= releaseAfterWorkNs || dropped - m_droppedAtRelease >= releaseAfterBytes) {
        FreedMemory::release();
        m_workSinceRelease = 0;
        m_droppedAtRelease = dropped;
    }
}

void CanvasWorker::publish(const QRect &dirty, quint64 seek, bool composed)
{
    const QImage &image = m_renderer->image();
    {
        std::lock_guard lock(m_pictureLock);
        const bool resized = m_front.size() != image.size() || m_frontScale != m_renderer->deviceScale();
        if (composed) {
            m_changed |= dirty; // already in m_front
        } else if (resized) {
            m_front = image.copy();
            m_changed = m_front.rect();
        } else if (!dirty.isEmpty()) {
            QPainter p(&m_front);
            // Source mode replaces pixels together with their alpha. Blending over the old picture
            // would leave erased strokes visible, as the new pixels there are transparent.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(dirty.topLeft(), image, dirty);
            p.end();
            // Changes add up to one enclosing rectangle until takeChanges() fetches them.
            m_changed |= dirty;
        }
        m_frontScale = m_renderer->deviceScale();
        m_frontMovie = m_canvas->currentMovieIndex();
        m_frontMovieScale = m_canvas->currentMovieScale();
        if (seek)
            m_shownSeek = seek;
    }
    // Emitted after the lock is released, because a directly connected slot may call takeChanges()
    // or paintPicture(), which take it. A seek is announced even if no pixel changed.
    if (!dirty.isEmpty() || seek)
        Q_EMIT pictureReady();
    if (seek)
        Q_EMIT seekShown(seek);
}

QSize CanvasWorker::pictureSize() const
{
    std::lock_guard lock(m_pictureLock);
    return m_front.size();
}

double CanvasWorker::pictureScale() const
{
    std::lock_guard lock(m_pictureLock);
    return m_frontScale;
}

int CanvasWorker::pictureMovie() const
{
    std::lock_guard lock(m_pictureLock);
    return m_frontMovie;
}

double CanvasWorker::pictureMovieScale() const
{
    std::lock_guard lock(m_pictureLock);
    return m_frontMovieScale;
}

quint64 CanvasWorker::shownSeek() const
{
    std::lock_guard lock(m_pictureLock);
    return m_shownSeek;
}

// Read and cleared under one lock, so a change published in between cannot get lost.
QRect CanvasWorker::takeChanges()
{
    std::lock_guard lock(m_pictureLock);
    const QRect r = m_changed;
    m_changed = QRect();
    return r;
}

// The lock is held while drawing, so the worker cannot change m_front halfway; it waits if it has
// a picture to publish. Before the first picture nothing is drawn.
void CanvasWorker::paintPicture(QPainter &painter, const QRectF &target, const QRect &source) const
{
    std::lock_guard lock(m_pictureLock);
    if (!m_front.isNull())
        painter.drawImage(target, m_front, source);
}

void CanvasWorker::waitIdle()
{
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [this] {
        return m_stop || (!m_busy && m_queue.isEmpty() && !m_scaleChanged && !m_tempoChanged);
    });
}

QImage CanvasWorker::picture()
{
    waitIdle();
    std::lock_guard lock(m_pictureLock);
    return m_front.copy();
}

void CanvasWorker::inspect(const std::function<void(const ViewSWF &, const CanvasRenderer &)> &f)
{
    // The lock stays held while f runs, which keeps the worker from starting a batch. f must
    // therefore not call play(), seek() or anything else that takes m_lock.
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [this] {
        return m_stop || (!m_busy && m_queue.isEmpty() && !m_scaleChanged && !m_tempoChanged);
    });
    if (m_canvas && m_renderer)
        f(*m_canvas, *m_renderer);
}

bool CanvasWorker::isAnimating()
{
    bool animating = false;
    inspect([&](const ViewSWF &canvas, const CanvasRenderer &) { animating = canvas.isAnimating(); });
    return animating;
}

void CanvasWorker::setMovies(const QList<MovieEntry> &movies)
{
    m_movies.clear();
    // A QPointer turns null when its movie is deleted, so movie() then returns null rather than a
    // dangling pointer.
    for (const MovieEntry &e : movies)
        m_movies.append(QPointer<Movie>(e.swf));
}

Movie *CanvasWorker::movie(int index) const
{
    // An index outside the list gives null, such as the -1 that pictureMovie() returns before the
    // first picture.
    return index >= 0 && index < m_movies.size() ? m_movies.at(index).data() : nullptr;
}
