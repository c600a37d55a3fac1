/*
 * Draws lesson actions as shapes on two canvas layers and chooses the current movie, with each
 * action shown whole or animated. An action comes in through fire() or newProcess(), which ends
 * the running animation, tries the shape store, and otherwise calls the method for its kind; that
 * method makes a shape and finishes it or hands callbacks to startTimeline(). Animations run on
 * Qt's timer or, once setClocked() was called, on narration time passed to advanceTo(). The
 * callbacks share m_shape, the shape being drawn, and m_drawer, the pen position, so the old
 * animation must end before a new shape takes their place.
 */
#include "viewswf.h"

#include "geometry.h"
#include "lessonnumber.h"
#include "movie/movie.h"

#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// Flags of an action are texts compared with exactly this one; "True" or "1" counts as not set.
const QString kTrue = QStringLiteral("true");
// One day, 86400000 ms, which fits an int, so the cast in animationMs cannot overflow.
constexpr double kMaxDurationMs = 24.0 * 3600 * 1000;

// Whole milliseconds of an animation, or 0 when the action is to be drawn at once.
int animationMs(double seconds)
{
    // Negated so that NaN, which fails every comparison, also gives 0.
    if (!(seconds > 0))
        return 0;
    // A positive duration keeps at least 1 ms: 0.0004 s rounds to 0 and becomes 1, so it still
    // animates. Infinity is cut to the maximum before the cast.
    return int(std::max(1.0, std::min(std::round(seconds * 1000), kMaxDurationMs)));
}

} // namespace

// A canvas without a usable size counts as 1 by 1; m_size later clips the shapes.
ViewSWF::ViewSWF(const QList<MovieEntry> &movies, const CanvasInfo &info, bool mobile, QObject *parent)
    : QObject(parent)
    , m_size(info.hasUsableSize() ? QSizeF(info.width(), info.height()) : QSizeF(1, 1))
    , m_scale(info.movieScale())
    , m_padding(info.movieOffset())
    , m_mobile(mobile)
    , m_swfList(movies)
    , m_info(info)
{
    // m_movies and m_movieScales run in parallel by index and must both be filled before
    // showMovie() writes to them. The movies are not owned: a QPointer turns null when its movie
    // is deleted.
    for (const MovieEntry &e : movies) {
        m_movies.append(QPointer<Movie>(e.swf));
        m_movieScales.append(1);
    }
    if (!movies.isEmpty())
        showMovie(m_info.firstMovie(int(movies.size())), m_scale);
}

ViewSWF::~ViewSWF()
{
    dispose();
}

Movie *ViewSWF::currentMovie() const
{
    // Null both when no movie is chosen and when the chosen one has been deleted.
    return m_layerSWF >= 0 && m_layerSWF < m_movies.size() ? m_movies.at(m_layerSWF).data() : nullptr;
}

bool ViewSWF::isTweenPaused() const
{
    return m_timeline && m_timeline->state() == QAbstractAnimation::Paused;
}

bool ViewSWF::isAnimating() const
{
    return m_timeline != nullptr || m_clockedTimeline != nullptr;
}

// The action is not const because addLine() may add points to it. With atOnce the shape is
// finished on return; otherwise an animation may still be running.
void ViewSWF::newProcess(LessonAction &a, bool atOnce, LessonAction *addTarget)
{
    if (m_disposed)
        return;
    using Kind = LessonAction::Kind;
    // On the narration clock the running animation stops where it had got to when this action
    // started, not where the last frame left it.
    if (m_clockedTimeline)
        advanceTo(a.startTime);
    // Must come before any drawing: it finishes the shape in m_shape, which the drawing methods
    // replace.
    clearTimeline();
    // A key left by an animation that was cut short must not be matched with a later shape.
    m_animatedKey = 0;
    m_startedAt = a.startTime;
    // The length in narration time: a duration of 2 at tempo 1.5 spans 3.
    m_startedSpan = a.duration * m_tempo;
    if (atOnce && drawCached(a)) {
        Q_EMIT changed();
        return;
    }
    switch (a.kind) {
    case Kind::Line:
        if (a.dashed == kTrue)
            addLineDashed(a, atOnce);
        else
            addLine(a, atOnce);
        break;
    case Kind::Eraser:
        addEraser(a, atOnce);
        break;
    case Kind::Arrow:
        addArrow(a, atOnce);
        break;
    case Kind::Triangle:
        addPolygon(a, atOnce, 3);
        break;
    case Kind::Rectangle:
        addPolygon(a, atOnce, 4);
        break;
    case Kind::Circle:
        addCircle(a, atOnce);
        break;
    case Kind::Delete:
        removeShape(a);
        break;
    case Kind::Add:
        // An add never draws another add: that would be a loop with no shape at its end.
        if (addTarget && addTarget != &a && addTarget->kind != Kind::Add)
            newProcess(*addTarget, atOnce);
        // The nested call has timed, stored and reported the target as an action of its own, so
        // the steps below are not for the add.
        return;
    case Kind::Scale:
        changeScale(a);
        break;
    case Kind::Swf:
        changeSWF(a);
        break;
    case Kind::Other:
        return;
    }
    // The key is taken after drawing, because addLine() may have added points to the action, and
    // the next drawing of the same object looks it up in that state.
    if (atOnce)
        remember(a);
    else if (m_clockedTimeline && a.drawsShape())
        m_animatedKey = atOnceKey(a);
    Q_EMIT changed();
}

// Whether the animation, played to its end, leaves the same shape as drawing at once. Keep this in
// step with the add methods: fire() relies on it to skip an animation.
bool ViewSWF::completesAtOnce(const LessonAction &a)
{
    using Kind = LessonAction::Kind;
    switch (a.kind) {
    case Kind::Line:
        // A dashed line drawn at once ends at its second point, animated at its last.
        return a.dashed != kTrue || a.points.size() <= 2;
    // The animation stops after three edges, which four points describe; drawing at once goes on
    // through every point, so a fifth would make the two differ.
    case Kind::Triangle:
        return a.points.size() <= 4;
    case Kind::Rectangle:
        return a.points.size() <= 5;
    case Kind::Eraser:
    case Kind::Arrow:
    case Kind::Circle:
        return true;
    default:
        return false;
    }
}

// uncutUntil is the narration time up to which nothing interrupts the action. Starting at 10 with
// duration 2 and tempo 1.5, a line ends at 13, so it is drawn at once when uncutUntil is 13 or
// more.
void ViewSWF::fire(LessonAction &a, bool atOnce, LessonAction *addTarget, double uncutUntil)
{
    // An animation known to run to its end before anything cuts it leaves the shape that drawing
    // at once gives, which seeks can then take from the cache.
    if (!atOnce && m_clocked && completesAtOnce(a) &&
        a.startTime + a.duration * m_tempo * spanShare(a) <= uncutUntil)
        atOnce = true;
    newProcess(a, atOnce, addTarget);
}

double ViewSWF::spanShare(const LessonAction &a)
{
    // A triangle or rectangle with corners missing ends early: each edge keeps its share.
    if (a.kind != LessonAction::Kind::Triangle && a.kind != LessonAction::Kind::Rectangle)
        return 1;
    const int edges = a.kind == LessonAction::Kind::Triangle ? 3 : 4;
    // A rectangle with three points has two of its four edges and gives 0.5. No points would give
    // -1 edges, clamped to 0, and surplus points count no further than the full shape.
    // addPolygon() passes the same share to startTimeline(), so the end predicted by fire() is the
    // real one.
    return double(std::clamp<int>(int(a.points.size()) - 1, 0, edges)) / edges;
}

// An animation already on Qt's timer stays there; the clock drives those started afterwards.
void ViewSWF::setClocked(double tempo)
{
    m_clocked = true;
    setTempo(tempo);
}

void ViewSWF::setTempo(double tempo)
{
    // The tempo is read when an action starts, so a change leaves the span of the running
    // animation alone.
    m_tempo = std::isfinite(tempo) && tempo > 0 ? tempo : 1;
}

// Moves the clocked animation to a narration time, running every stage passed on the way. For a
// rectangle of four equal edges at 0.6 of its span, the first two edges get 1.0 and the third gets
// (0.6 - 0.5) / 0.25 = 0.4.
void ViewSWF::advanceTo(double narrationTime)
{
    ClockedTimeline *t = m_clockedTimeline.get();
    if (!t || !std::isfinite(narrationTime))
        return;
    // The share of the animation done, never backwards, on a fixed grid: the same narration time
    // gives the very same pen positions at every speed, so the shapes are the same too.
    constexpr double grid = 1 << 24;
    double f = std::clamp((narrationTime - t->start) / t->span, 0.0, 1.0);
    // A time earlier than the last one leaves the share where it was, since the updates only add
    // to a line and cannot take points back.
    f = std::max(t->reached, std::round(f * grid) / grid);
    t->reached = f;
    // The share of the whole taken by the stages already completed.
    double begin = 0;
    for (int i = 0; i < t->index; ++i)
        begin += t->durations.at(i) / t->totalMs;
    while (t->index < t->durations.size()) {
        const double share = t->durations.at(t->index) / t->totalMs;
        // At f = 1 every stage must complete, even if rounding makes the shares add up to slightly
        // more than 1.
        if (f < 1 && f < begin + share) {
            t->updates.at(t->index)(std::clamp((f - begin) / share, 0.0, 1.0));
            // Nothing reads t after this signal: a receiver may start another action, which frees
            // the timeline.
            Q_EMIT changed();
            return;
        }
        // A stage passed over entirely still gets its end value, so a long gap between calls loses
        // no corner.
        t->updates.at(t->index)(1.0);
        begin += share;
        ++t->index;
    }
    // Done: it completes as on Qt's timer, and ends as the shape drawn at once.
    std::unique_ptr<ClockedTimeline> done = std::move(m_clockedTimeline);
    // The member is empty by now, so isAnimating() is already false when changed() goes out, while
    // done keeps the callbacks alive.
    done->complete();
    if (done->asAtOnce)
        done->asAtOnce();
    // Finished first, because takeStoredTwin() accepts only a finished shape.
    if (m_shape) {
        finishShape(m_shape);
        takeStoredTwin();
    }
    Q_EMIT changed();
}

void ViewSWF::takeStoredTwin()
{
    // An animation played to its end leaves the shape drawing its action at once gives: where the
    // store holds that one already (the warm-up drew it), the canvas keeps it instead of a copy.
    const quint64 key = std::exchange(m_animatedKey, 0);
    if (!key || !m_shape->isFinished())
        return;
    const std::optional<ShapeStore::Entry> stored = m_atOnce->find(key);
    // Equal keys are not enough: smoothed() also depends on the element load, which the key leaves
    // out, so one action can give two different drawings. The swap must not change the picture.
    if (!stored || stored->shape == m_shape || stored->shape->contentHash() != m_shape->contentHash())
        return;
    for (CanvasLayer *layer : {&m_layerDrawing, &m_layerGraphics}) {
        if (layer->replace(m_shape, stored->shape)) {
            m_shape = stored->shape;
            return;
        }
    }
}

QList<QPointF> ViewSWF::smoothed(const QList<QPointF> &points) const
{
    // Above the budget the points stay as recorded, so the same line can come out differently
    // depending on how much the shared tally holds.
    return m_elements->load() < elementBudget ? LessonGeometry::smooth(points) : points;
}

// Covers what decides the finished drawing. Start time and duration are left out, so equal
// drawings at different times share a key; a new field that affects the drawing must be mixed in
// here, or the store would hand out a wrong shape.
quint64 ViewSWF::fingerprint(const LessonAction &a)
{
    quint64 h = qHash(a.type) ^ (qHash(a.id) << 1) ^ (qHash(a.dashed) << 2) ^ (qHash(a.fill) << 3) ^
                (qHash(a.highlight) << 4) ^ (quint64(a.color) << 20) ^ quint64(a.points.size()) << 44;
    // The multiplication after each XOR makes order count: a width of 3 and height of 5 differ
    // from 5 and 3.
    auto mix = [&h](double v) { h = (h ^ qHash(v)) * 0x100000001b3ULL; };
    mix(a.size);
    mix(a.rectangle.x());
    mix(a.rectangle.y());
    mix(a.rectangle.width());
    mix(a.rectangle.height());
    // The points by their bits, a point a word, in four independent lanes: a seek looks up every
    // action drawn before its place. (A -0 and a 0 then differ, which only costs a shape drawn
    // anew.) Points are kept as floats, so a float holds each coordinate exactly.
    quint64 lanes[4] = {h, h ^ 0x9e3779b97f4a7c15ULL, ~h, h * 3};
    int lane = 0;
    for (const QPointF p : a.points) {
        // The x bits fill the upper half and the y bits the lower.
        const quint64 word =
            (quint64(std::bit_cast<quint32>(float(p.x()))) << 32) | std::bit_cast<quint32>(float(p.y()));
        lanes[lane] = (lanes[lane] ^ word) * 0x100000001b3ULL;
        // Goes 0, 1, 2, 3, 0: points 0 and 4 share a lane. The lanes start from different values,
        // so a point's lane affects the result.
        lane = (lane + 1) & 3;
    }
    for (const quint64 l : lanes)
        h = (h ^ l) * 0x100000001b3ULL;
    return h;
}

quint64 ViewSWF::atOnceKey(const LessonAction &a) const
{
    // The flatness decides which samples a finished line keeps.
    return (fingerprint(a) ^ qHash(m_flatness)) * 0x100000001b3ULL;
}

// A null store is ignored, because drawCached(), remember() and takeStoredTwin() use m_atOnce
// without a check.
void ViewSWF::setShapeStore(std::shared_ptr<ShapeStore> store)
{
    if (store)
        m_atOnce = std::move(store);
}

// Puts the stored shape itself on the canvas, not a copy, so a shape in the store must not be
// drawn into again.
bool ViewSWF::drawCached(const LessonAction &a)
{
    const std::optional<ShapeStore::Entry> it = m_atOnce->find(atOnceKey(a));
    if (!it)
        return false;
    (it->drawingLayer ? m_layerDrawing : m_layerGraphics).add(it->shape);
    // The pen and circle size are restored too, leaving the state that drawing the action would
    // have left.
    m_shape = it->shape;
    m_drawer = it->drawer;
    m_circleW = it->circleW;
    m_circleH = it->circleH;
    return true;
}

void ViewSWF::remember(const LessonAction &a)
{
    // After an action that draws nothing, m_shape is still the shape of an earlier one and must
    // not be stored under this key.
    if (!m_shape || !m_shape->isFinished() || !a.drawsShape())
        return;
    const auto &top = m_layerDrawing.shapes();
    // The shape was added last, so it is on top of its layer; if it is not on top of the drawing
    // layer, it went to the other one. This holds only right after drawing.
    const bool drawing = !top.empty() && top.back() == m_shape;
    const quint64 key = atOnceKey(a);
    m_atOnce->insert(key, ShapeStore::Entry{m_shape, drawing, m_drawer, m_circleW, m_circleH, m_flatness});
}

// Does nothing on the narration clock, where an animation stands still as long as advanceTo() is
// not called.
void ViewSWF::pauseTween()
{
    if (m_timeline && m_timeline->state() == QAbstractAnimation::Running)
        m_timeline->pause();
}

void ViewSWF::playTween()
{
    if (m_timeline && m_timeline->state() == QAbstractAnimation::Paused)
        m_timeline->resume();
}

// Goes back to the first movie at its starting scale. The shape store is kept, so the same actions
// can be taken from it again.
void ViewSWF::clearAllShapes()
{
    if (m_disposed)
        return;
    clearTimeline();
    removeItems(m_layerGraphics);
    removeItems(m_layerDrawing);
    m_shape.reset();
    if (!m_movies.isEmpty())
        showMovie(m_info.firstMovie(int(m_movies.size())), m_scale);
    Q_EMIT changed();
}

void ViewSWF::removeItems(CanvasLayer &layer)
{
    layer.removeItems();
}

void ViewSWF::dispose()
{
    if (m_disposed)
        return;
    clearTimeline();
    m_disposed = true;
    QObject::disconnect(m_frameConnection);
    m_layerGraphics.removeItems();
    m_layerDrawing.removeItems();
    m_shape.reset();
    // An empty store instead of null keeps the pointer usable and gives up this object's share of
    // the old one, which other holders keep unchanged.
    m_atOnce = std::make_shared<ShapeStore>();
    Q_EMIT changed();
}

// Cuts the running animation: the shape stays as far as it was drawn and is finished, and neither
// complete nor asAtOnce runs.
void ViewSWF::clearTimeline()
{
    if (m_clockedTimeline) {
        m_clockedTimeline.reset();
        if (m_shape)
            finishShape(m_shape);
        return;
    }
    if (!m_timeline)
        return;
    QSequentialAnimationGroup *timeline = m_timeline;
    m_timeline = nullptr;
    // Its callbacks must not run any more, not even the one for stopping.
    for (int i = 0; i < timeline->animationCount(); ++i)
        timeline->animationAt(i)->disconnect(this);
    timeline->disconnect(this);
    timeline->stop();
    // Deleted later because this may be called from within one of the timeline's own signals,
    // through a receiver of changed().
    timeline->deleteLater();
    if (m_shape)
        finishShape(m_shape);
}

// durations and updates pair up by index, one stage each. complete runs at a natural end on either
// driver, asAtOnce only on the narration clock. share is the part of the action's span that the
// stages fill.
void ViewSWF::startTimeline(const QList<int> &durations, const QList<Update> &updates,
                            std::function<void()> complete, std::function<void()> asAtOnce, double share)
{
    if (m_clocked) {
        auto t = std::make_unique<ClockedTimeline>();
        t->durations = durations;
        t->updates = updates;
        t->complete = std::move(complete);
        t->asAtOnce = std::move(asAtOnce);
        t->start = m_startedAt;
        // On the clock the milliseconds only set the proportions between stages; span sets the
        // real length.
        for (const int ms : durations)
            t->totalMs += ms;
        t->totalMs = std::max(1.0, t->totalMs);
        // This floor and the one on totalMs keep the divisions in advanceTo() away from zero. A
        // three-point rectangle of duration 2 at tempo 1 has share 0.5, so its two edges fill a
        // span of 1.
        t->span = std::max(1e-9, m_startedSpan * share);
        m_clockedTimeline = std::move(t);
        // Where an animation starts: at its first update, as the timer's first tick shows it.
        advanceTo(m_startedAt);
        return;
    }
    // The timer needs no share: the durations already leave out missing edges.
    auto *timeline = new QSequentialAnimationGroup(this);
    for (qsizetype i = 0; i < durations.size(); ++i) {
        auto *tween = new QVariantAnimation(timeline);
        tween->setStartValue(0.0);
        tween->setEndValue(1.0);
        tween->setDuration(durations.at(i));
        tween->setEasingCurve(QEasingCurve::Linear);
        const Update update = updates.at(i);
        connect(tween, &QVariantAnimation::valueChanged, this, [this, update](const QVariant &v) {
            update(v.toDouble());
            Q_EMIT changed();
        });
        timeline->addAnimation(tween);
    }
    connect(timeline, &QAbstractAnimation::finished, this, [this, timeline, complete] {
        if (m_timeline != timeline)
            return;
        // Cleared before the callbacks, so that receivers of changed() see the animation as over.
        m_timeline = nullptr;
        timeline->deleteLater();
        // May redraw the shape, so it has to run before the shape is finished.
        complete();
        if (m_shape)
            finishShape(m_shape);
        Q_EMIT changed();
    });
    // Set before the start, because the finished callback compares its group with this member.
    m_timeline = timeline;
    timeline->start();
}

std::shared_ptr<CanvasShape> ViewSWF::newShape(const QString &name, CanvasShape::Blend blend,
                                               CanvasLayer &layer)
{
    auto shape = std::make_shared<CanvasShape>(name, blend);
    shape->setTally(m_elements);
    shape->setClip(QRectF(QPointF(), m_size));
    m_shape = shape;
    layer.add(shape);
    return shape;
}

void ViewSWF::finishShape(const std::shared_ptr<CanvasShape> &shape)
{
    // A shape from the store is finished already, and its layer need not be told again.
    if (shape->isFinished())
        return;
    shape->finish();
    // Only a shape still on the canvas changes what a layer shows.
    // It is nearly always the top one: look there first, then search from the top.
    for (CanvasLayer *layer : {&m_layerDrawing, &m_layerGraphics}) {
        if (!layer->isEmpty() && layer->shapes().back() == shape) {
            layer->noteFinished();
            return;
        }
    }
    // Reached when other shapes lie above this one. A shape removed from the canvas meanwhile is
    // found in neither layer, and no layer is notified.
    for (CanvasLayer *layer : {&m_layerDrawing, &m_layerGraphics}) {
        const auto &shapes = layer->shapes();
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
            if (*it == shape) {
                layer->noteFinished();
                return;
            }
        }
    }
}

void ViewSWF::addLine(LessonAction &a, bool atOnce)
{
    m_drawer = a.points.isEmpty() ? QPointF() : a.points.constFirst();
    const double alpha = a.highlight == kTrue ? 0.5 : 1;
    auto shape = std::make_shared<CanvasShape>(a.id);
    shape->setTally(m_elements);
    shape->setClip(QRectF(QPointF(), m_size));
    shape->lineStyle(a.size, a.color, alpha, Qt::RoundCap, Qt::RoundJoin);
    shape->moveTo(m_drawer);
    m_shape = shape;
    m_layerDrawing.add(shape);

    const int ms = atOnce ? 0 : animationMs(a.duration);
    if (ms > 0 && a.points.size() > 1) {
        const QList<QPointF> path = smoothed(a.points.toList());
        // The index of the last path point already in the shape. It is shared because the update
        // is copied into the timeline, and each copy must see the same progress.
        auto passed = std::make_shared<int>(0);
        auto update = [this, shape, path, passed](double u) {
            int reached = 0;
            m_drawer = LessonGeometry::pointAlong(path, u, &reached);
            // Every point passed since the last update, so no frame rate cuts a corner.
            for (int i = *passed + 1; i <= reached; ++i)
                shape->lineTo(path.at(i));
            *passed = std::max(*passed, reached);
            // The pen usually stands between two recorded points, so the growing line also
            // collects points that depend on the timing.
            shape->lineTo(m_drawer);
        };
        // Draws the line anew from its path alone, dropping the in-between pen positions, so the
        // finished line is the same at any frame rate.
        auto completeLine = [this, shape, path, thickness = a.size, color = a.color, alpha] {
            shape->clear();
            shape->lineStyle(thickness, color, alpha, Qt::RoundCap, Qt::RoundJoin);
            shape->moveTo(path.first());
            for (const QPointF &p : flattened(path))
                shape->lineTo(p);
        };
        startTimeline({ms}, {update}, completeLine);
        return;
    }
    // A single point becomes a small diamond: (10, 10) is followed by (9, 10), (10, 9), (11, 10)
    // and (10, 11). The points go into the caller's action, which therefore has five from then on.
    if (a.points.size() == 1) {
        const QPointF p = a.points.first();
        a.points << QPointF(p.x() - 1, p.y()) << QPointF(p.x(), p.y() - 1) << QPointF(p.x() + 1, p.y())
                 << QPointF(p.x(), p.y() + 1);
    }
    const QList<QPointF> path = flattened(smoothed(a.points.toList()));
    for (const QPointF &p : path)
        shape->lineTo(p);
    if (!path.isEmpty())
        m_drawer = path.last();
    finishShape(shape);
}

QList<QPointF> ViewSWF::flattened(const QList<QPointF> &path) const
{
    // A flatness of 0 turns the thinning off.
    return m_flatness > 0 ? LessonGeometry::dropFlat(path, m_flatness) : path;
}

void ViewSWF::setFlatness(double canvasUnits)
{
    // The key of a shape in the store has the flatness: shapes of another are never taken.
    m_flatness = std::isfinite(canvasUnits) && canvasUnits > 0 ? canvasUnits : 0;
}

void ViewSWF::addLineDashed(LessonAction &a, bool atOnce)
{
    m_drawer = a.points.isEmpty() ? QPointF() : a.points.constFirst();
    auto shape = newShape(a.id, CanvasShape::Blend::Normal, m_layerDrawing);
    const int ms = atOnce ? 0 : animationMs(a.duration);
    if (ms > 0 && a.points.size() > 1) {
        const QList<QPointF> path = smoothed(a.points.toList());
        // The callbacks hold their own copy of the action, since they run after this method has
        // returned.
        auto update = [this, shape, path, act = a](double u) {
            m_drawer = LessonGeometry::pointAlong(path, u);
            drawLineDashed(act, *shape);
        };
        // The update at the end has drawn the dashes to the last point already; draw once more
        // so that the finished shape never depends on the last frame.
        startTimeline({ms}, {update}, [this, shape, act = a, last = path.last()] {
            m_drawer = last;
            drawLineDashed(act, *shape);
        });
        return;
    }
    if (a.points.size() >= 2) {
        m_drawer = a.points.at(1);
        drawLineDashed(a, *shape);
    }
    finishShape(shape);
}

// Draws straight from the first point to the pen, ignoring points between, and starts afresh on
// each call. The action must have at least one point.
void ViewSWF::drawLineDashed(const LessonAction &a, CanvasShape &shape)
{
    shape.clear();
    shape.lineStyle(a.size, a.color, a.highlight == kTrue ? 0.5 : 1, Qt::RoundCap, Qt::RoundJoin);
    // A negative, infinite or NaN size must not reach the computation of the dashes.
    const double size = std::isfinite(a.size) && a.size > 0 ? a.size : 0;
    for (const QLineF &dash :
         LessonGeometry::dashes(a.points.first(), m_drawer, size, QRectF(QPointF(), m_size))) {
        shape.moveTo(dash.p1());
        shape.lineTo(dash.p2());
    }
}

void ViewSWF::addEraser(LessonAction &a, bool atOnce)
{
    m_drawer = a.points.isEmpty() ? QPointF() : a.points.constFirst();
    auto shape = std::make_shared<CanvasShape>(a.id, CanvasShape::Blend::Erase);
    shape->setTally(m_elements);
    shape->setClip(QRectF(QPointF(), m_size));
    shape->lineStyle(a.size, a.color, 1, Qt::SquareCap, Qt::MiterJoin);
    shape->moveTo(m_drawer);
    m_shape = shape;
    m_layerDrawing.add(shape);
    const int ms = atOnce ? 0 : animationMs(a.duration);
    // One point is enough here, while a line needs two to animate. The path is neither smoothed
    // nor thinned.
    if (ms > 0 && !a.points.isEmpty()) {
        const QList<QPointF> path = a.points.toList();
        auto passed = std::make_shared<int>(0);
        auto update = [this, shape, path, passed](double u) {
            int reached = 0;
            m_drawer = LessonGeometry::pointAlong(path, u, &reached);
            for (int i = *passed + 1; i <= reached; ++i)
                shape->lineTo(path.at(i));
            *passed = std::max(*passed, reached);
            shape->lineTo(m_drawer);
        };
        // Repeats the calls of the loop for drawing at once, including the line to the first point
        // itself, so that both ways give the same content and takeStoredTwin() can match them.
        auto asAtOnce = [shape, path, size = a.size, color = a.color] {
            shape->clear();
            shape->lineStyle(size, color, 1, Qt::SquareCap, Qt::MiterJoin);
            shape->moveTo(path.first());
            for (const QPointF &p : path)
                shape->lineTo(p);
        };
        startTimeline(
            {ms}, {update}, [] {}, asAtOnce);
        return;
    }
    for (const QPointF &p : std::as_const(a.points)) {
        m_drawer = p;
        shape->lineTo(p);
    }
    finishShape(shape);
}

void ViewSWF::addArrow(LessonAction &a, bool atOnce)
{
    auto shape = newShape(a.id, CanvasShape::Blend::Normal, shapeLayer());
    if (a.points.size() < 2) {
        // Nothing to point with: the named shape stays empty.
        finishShape(shape);
        return;
    }
    const QPointF start = a.points.at(0);
    const QPointF tip = a.points.at(1);
    m_drawer = start;
    const int ms = atOnce ? 0 : animationMs(a.duration);
    if (ms > 0) {
        auto update = [this, shape, start, tip, act = a](double u) {
            m_drawer = start + (tip - start) * u;
            drawArrow(act, start, *shape);
        };
        // Sets the pen to the exact tip, so the finished arrow does not rest on interpolated
        // coordinates.
        auto asAtOnce = [this, shape, start, tip, act = a] {
            m_drawer = tip;
            drawArrow(act, start, *shape);
        };
        startTimeline(
            {ms}, {update}, [] {}, asAtOnce);
        return;
    }
    m_drawer = tip;
    drawArrow(a, start, *shape);
    finishShape(shape);
}

// Redraws shaft and head for the current pen, as the head moves with it. While the pen is still on
// the start, atan2(0, 0) gives 0 and the head points right.
void ViewSWF::drawArrow(const LessonAction &a, const QPointF &start, CanvasShape &shape)
{
    const QPointF pen = m_drawer;
    const double angle = std::atan2(pen.y() - start.y(), pen.x() - start.x()) * 180 / M_PI;
    shape.clear();
    shape.lineStyle(a.size, a.color, 1, Qt::RoundCap, Qt::RoundJoin);
    shape.moveTo(start);
    shape.lineTo(pen);
    // Each barb is two and a half line widths long and runs back from the pen at 45 degrees to the
    // shaft. With size 4 and an arrow going right to (100, 50), the barbs end near (92.9, 57.1)
    // and (92.9, 42.9).
    const double h = a.size * 5 / 2;
    for (const double barb : {angle - 45, angle + 45}) {
        const double r = barb * M_PI / 180;
        shape.moveTo(pen);
        shape.lineTo(pen - h * QPointF(std::cos(r), std::sin(r)));
    }
}

void ViewSWF::addPolygon(LessonAction &a, bool atOnce, int edges)
{
    m_drawer = a.points.isEmpty() ? QPointF() : a.points.constFirst();
    auto shape = std::make_shared<CanvasShape>(a.id);
    shape->setTally(m_elements);
    shape->setClip(QRectF(QPointF(), m_size));
    if (a.fill == kTrue)
        shape->beginFill(a.color);
    else
        shape->lineStyle(a.size, a.color, 1, Qt::RoundCap, Qt::RoundJoin);
    shape->moveTo(m_drawer);
    m_shape = shape;
    shapeLayer().add(shape);

    const int ms = atOnce ? 0 : animationMs(a.duration);
    // A rectangle with three points gets min(4, 2) = 2 moves; without points this is -1 and
    // nothing is animated.
    const int moves = std::min<int>(edges, int(a.points.size()) - 1);
    if (ms > 0 && moves > 0) {
        // Each edge takes its share of the recorded duration; missing corners end it early.
        const int each = std::max(1, int(std::round(double(ms) / edges)));
        QList<int> durations;
        QList<Update> updates;
        for (int i = 0; i < moves; ++i) {
            const QPointF from = a.points.at(i);
            const QPointF to = a.points.at(i + 1);
            durations << each;
            // Each edge only extends the shape, so edges must run in order, each ending at 1.0 to
            // place its corner exactly.
            updates << [this, shape, from, to](double u) {
                m_drawer = from + (to - from) * u;
                shape->lineTo(m_drawer);
            };
        }
        std::function<void()> asAtOnce;
        // The same bound as in completesAtOnce(): with more points the animation ends before the
        // shape drawn at once does, so it must not be replaced by that one.
        if (a.points.size() <= edges + 1) {
            asAtOnce = [this, shape, points = a.points, fill = a.fill == kTrue, size = a.size,
                        color = a.color] {
                shape->clear();
                if (fill)
                    shape->beginFill(color);
                else
                    shape->lineStyle(size, color, 1, Qt::RoundCap, Qt::RoundJoin);
                shape->moveTo(points.first());
                for (qsizetype i = 1; i < points.size(); ++i)
                    shape->lineTo(points.at(i));
                m_drawer = points.last();
            };
        }
        startTimeline(
            durations, updates, [] {}, asAtOnce, spanShare(a));
        return;
    }
    // Drawing at once is not limited by edges; it follows every point.
    for (qsizetype i = 1; i < a.points.size(); ++i) {
        m_drawer = a.points.at(i);
        shape->lineTo(m_drawer);
    }
    finishShape(shape);
}

void ViewSWF::addCircle(LessonAction &a, bool atOnce)
{
    auto shape = newShape(a.id, CanvasShape::Blend::Normal, shapeLayer());
    m_circleW = 0;
    m_circleH = 0;
    const int ms = atOnce ? 0 : animationMs(a.duration);
    if (ms > 0) {
        // The ellipse grows from the top left corner of its rectangle, not from its centre:
        // halfway, an 80 by 40 one is 40 by 20 at the same corner.
        auto update = [this, shape, act = a](double u) {
            m_circleW = act.rectangle.width() * u;
            m_circleH = act.rectangle.height() * u;
            drawCircle(act, *shape);
        };
        auto asAtOnce = [this, shape, act = a] {
            m_circleW = act.rectangle.width();
            m_circleH = act.rectangle.height();
            drawCircle(act, *shape);
        };
        startTimeline(
            {ms}, {update}, [] {}, asAtOnce);
        return;
    }
    m_circleW = a.rectangle.width();
    m_circleH = a.rectangle.height();
    drawCircle(a, *shape);
    finishShape(shape);
}

void ViewSWF::drawCircle(const LessonAction &a, CanvasShape &shape)
{
    shape.clear();
    if (a.fill == kTrue)
        shape.beginFill(a.color);
    else
        shape.lineStyle(a.size, a.color, 1, Qt::RoundCap, Qt::RoundJoin);
    shape.drawEllipse(QRectF(a.rectangle.x(), a.rectangle.y(), m_circleW, m_circleH));
}

// Both layers are tried, as the action does not say which one holds the shape. m_shape may go on
// pointing to a removed shape; finishShape() copes with that.
void ViewSWF::removeShape(const LessonAction &a)
{
    m_layerDrawing.removeFirstNamed(a.objectID);
    m_layerGraphics.removeFirstNamed(a.objectID);
}

void ViewSWF::changeScale(const LessonAction &a)
{
    bool ok = false;
    // The number follows a two-character prefix, whatever it is; text that is no finite number
    // changes nothing.
    const double s = a.objectID.mid(2).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(s) || m_layerSWF < 0)
        return;
    // Lasts until showMovie() runs again, which sets the movie being left back to 1.
    m_movieScales[m_layerSWF] = s;
    ++m_movieRevision;
}

// After a two-character prefix comes the index, then optionally a dash and a scale: "2-0.5" shows
// movie 2 at half size and "2" shows it at 1. An unreadable scale also falls back to 1, while a
// bad index leaves the current movie and its scale as they are.
void ViewSWF::changeSWF(const LessonAction &a)
{
    const QString rest = a.objectID.mid(2);
    const qsizetype dash = rest.indexOf(u'-');
    bool ok = false;
    const int index = (dash < 0 ? rest : rest.left(dash)).trimmed().toInt(&ok);
    if (!ok || index < 0 || index >= m_movies.size())
        return; // no such movie: the current one stays
    double scale = 1;
    if (dash >= 0) {
        bool okScale = false;
        const double s = rest.mid(dash + 1).trimmed().toDouble(&okScale);
        if (okScale && std::isfinite(s))
            scale = s;
    }
    showMovie(index, scale);
}

// The index must lie within m_movies, as it is not checked here. Emitting changed() is left to the
// callers.
void ViewSWF::showMovie(int index, double scale)
{
    // Reset before the new scale is stored: when the same movie is shown again, the other order
    // would wipe out its new scale.
    if (m_layerSWF >= 0)
        m_movieScales[m_layerSWF] = 1;
    // Otherwise frames of the movie being left would go on causing redraws.
    QObject::disconnect(m_frameConnection);
    m_layerSWF = index;
    m_movieScales[index] = scale;
    // A deleted movie still becomes the current one, but has no frames to follow and
    // currentMovie() gives null for it.
    if (Movie *movie = m_movies.at(index)) {
        m_frameConnection = connect(movie, &Movie::frameChanged, this, [this] {
            ++m_movieRevision;
            Q_EMIT changed();
        });
    }
    ++m_movieRevision;
}
