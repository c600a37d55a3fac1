#pragma once

#include "canvasinfo.h"
#include "canvaslayer.h"
#include "lessonaction.h"
#include "shapestore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <atomic>
#include <functional>
#include <memory>

class Movie;
class QSequentialAnimationGroup;

// The canvas on which a drawn lesson is replayed, as a scene: the current background movie and
// above it the graphics layer and the drawing layer, each an ordered list of named shapes. It
// draws or animates one action at a time (at most one animation runs, on Qt's animation
// framework) and raises changed() whenever anything visible changes. CanvasRenderer paints it.
//
// Stacking, bottom to top: opaque white; the current movie at movieOffset() scaled by
// currentMovieScale(); the graphics layer; the drawing layer, composited as a group of its own so
// that its eraser shapes clear only what lies beneath them in that layer.
class ViewSWF : public QObject
{
    Q_OBJECT
public:
    // movies: the movie list; info: the canvas description (width and height must be usable);
    // mobile: arrows, triangles, rectangles and ellipses go to the drawing layer.
    ViewSWF(const QList<MovieEntry> &movies, const CanvasInfo &info, bool mobile, QObject *parent = nullptr);
    ~ViewSWF() override;

    // Draws one action: at once, or animated over its duration. Any running animation is cleared
    // first (it stops where it stands and keeps what it drew). For "add", addTarget is the action
    // drawn again. The action may gain points (a line of one point becomes a dot).
    void newProcess(LessonAction &action, bool atOnce = false, LessonAction *addTarget = nullptr);
    void pauseTween();
    void playTween();

    // The narration-clocked canvas (the player's render worker): animations move by
    // advanceTo() with the narration time instead of by Qt's animation timer. An animation
    // starts at its action's startTime and spans its duration × tempo seconds of narration;
    // the next action cuts it at that action's own startTime. So the picture at a time is the
    // same whether playing got there frame by frame or a seek replayed everything at once.
    void setClocked(double tempo);
    bool isClocked() const { return m_clocked; }
    // The speed the durations are divided by; a running animation keeps the span it started with.
    void setTempo(double tempo);
    void advanceTo(double narrationTime);
    // Finished free-hand lines leave out the smoothed samples that lie closer than this (canvas
    // units) to their neighbours' line: at a tenth of a device pixel the picture is the same and
    // stroking has far fewer segments. 0 (the default) keeps every sample.
    void setFlatness(double canvasUnits);
    double flatness() const { return m_flatness; }
    // Takes the shapes drawn at once from a store shared with canvases of the same size and kind
    // (one that draws the lesson ahead, the previews'), so each is built and held once.
    void setShapeStore(std::shared_ptr<ShapeStore> store);
    const std::shared_ptr<ShapeStore> &shapeStore() const { return m_atOnce; }
    // newProcess for a clocked canvas that knows nothing cuts the action before uncutUntil
    // (narration time): an animation that ends by then is drawn at once, with the same result.
    void fire(LessonAction &action, bool atOnce, LessonAction *addTarget, double uncutUntil);
    // Back to the state before the first action: no shapes, the first movie at its scale.
    void clearAllShapes();
    void removeItems(CanvasLayer &layer);
    void dispose();

    double rWidth() const { return m_size.width(); }
    double rHeight() const { return m_size.height(); }
    bool isMobile() const { return m_mobile; }
    qint64 elementCount() const { return m_elements->load(); }
    static constexpr qint64 elementBudget = 4 * 1024 * 1024;

    // What the renderer and tests read.
    const CanvasLayer &layerGraphics() const { return m_layerGraphics; }
    const CanvasLayer &layerDrawing() const { return m_layerDrawing; }
    int currentMovieIndex() const { return m_layerSWF; }
    Movie *currentMovie() const;
    double movieScale(int index) const { return m_movieScales.value(index, 1); }
    double currentMovieScale() const { return movieScale(m_layerSWF); }
    QPointF movieOffset() const { return m_padding; }
    quint64 movieRevision() const { return m_movieRevision; }
    bool isAnimating() const;
    bool isTweenPaused() const;
    std::shared_ptr<CanvasShape> shape() const { return m_shape; }
    QPointF drawer() const { return m_drawer; }

    // Current size of the ellipse being drawn; the animation moves them.
    double circleW() const { return m_circleW; }
    double circleH() const { return m_circleH; }

Q_SIGNALS:
    void changed();

private:
    using Update = std::function<void(double)>;

    void clearTimeline();
    static bool completesAtOnce(const LessonAction &a);
    // Starts a timeline of consecutive linear tweens (ms each) from 0 to 1.
    // On the narration clock, asAtOnce then redraws the finished shape exactly as drawing it at
    // once does, and the animation spans share of the action's duration.
    void startTimeline(const QList<int> &durations, const QList<Update> &updates,
                       std::function<void()> complete, std::function<void()> asAtOnce = {}, double share = 1);
    static double spanShare(const LessonAction &a);
    std::shared_ptr<CanvasShape> newShape(const QString &name, CanvasShape::Blend blend, CanvasLayer &layer);
    CanvasLayer &shapeLayer() { return m_mobile ? m_layerDrawing : m_layerGraphics; }
    void finishShape(const std::shared_ptr<CanvasShape> &shape);

    void addLine(LessonAction &a, bool atOnce);
    void addLineDashed(LessonAction &a, bool atOnce);
    void drawLineDashed(const LessonAction &a, CanvasShape &shape);
    void addEraser(LessonAction &a, bool atOnce);
    void addArrow(LessonAction &a, bool atOnce);
    void drawArrow(const LessonAction &a, const QPointF &start, CanvasShape &shape);
    void addPolygon(LessonAction &a, bool atOnce, int edges);
    void addCircle(LessonAction &a, bool atOnce);
    void drawCircle(const LessonAction &a, CanvasShape &shape);
    void removeShape(const LessonAction &a);
    void changeScale(const LessonAction &a);
    void changeSWF(const LessonAction &a);
    void showMovie(int index, double scale);

    // Shapes drawn at once, by a fingerprint of the action's fields and the flatness.
    static quint64 fingerprint(const LessonAction &a);
    bool drawCached(const LessonAction &a);
    void remember(const LessonAction &a);
    void takeStoredTwin();
    quint64 m_animatedKey = 0; // of the action animated on the narration clock
    quint64 atOnceKey(const LessonAction &a) const;
    std::shared_ptr<ShapeStore> m_atOnce = std::make_shared<ShapeStore>();

    // Path elements of the finished shapes alive; past the budget, lines keep their recorded
    // points instead of being smoothed, so that no document can fill the memory.
    // Shapes taken from a shared store count where they were built.
    std::shared_ptr<std::atomic<qint64>> m_elements = std::make_shared<std::atomic<qint64>>(0);
    QList<QPointF> smoothed(const QList<QPointF> &points) const;
    QList<QPointF> flattened(const QList<QPointF> &path) const;
    double m_flatness = 0;

    double m_circleW = 0;
    double m_circleH = 0;
    QSizeF m_size;
    double m_scale = 1;
    QPointF m_padding;
    bool m_mobile = false;
    QList<MovieEntry> m_swfList;
    QList<QPointer<Movie>> m_movies;
    QList<double> m_movieScales;
    CanvasInfo m_info;
    int m_layerSWF = -1;
    CanvasLayer m_layerGraphics;
    CanvasLayer m_layerDrawing;
    QPointF m_drawer;
    std::shared_ptr<CanvasShape> m_shape;
    QSequentialAnimationGroup *m_timeline = nullptr;
    struct ClockedTimeline
    {
        QList<int> durations;
        QList<Update> updates;
        std::function<void()> complete;
        std::function<void()> asAtOnce;
        double start = 0;   // narration time it started at
        double span = 1;    // narration seconds it lasts
        double totalMs = 0; // its own length
        double reached = 0; // share drawn so far
        int index = 0;      // the tween running
    };
    std::unique_ptr<ClockedTimeline> m_clockedTimeline;
    bool m_clocked = false;
    double m_tempo = 1;
    double m_startedAt = 0;   // startTime of the action being drawn
    double m_startedSpan = 0; // and its duration in narration seconds
    QMetaObject::Connection m_frameConnection;
    quint64 m_movieRevision = 0;
    bool m_disposed = false;
};
