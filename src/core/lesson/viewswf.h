#pragma once

#include "canvasinfo.h"
#include "canvaslayer.h"
#include "lessonaction.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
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
    // Takes the shapes drawn at once from the same store as other, a canvas of the same size and
    // kind on the same thread (one that draws the lesson ahead), so each is built and held once.
    void shareShapes(const ViewSWF &other);
    // newProcess for a clocked canvas that knows nothing cuts the action before uncutUntil
    // (narration time): an animation that ends by then is drawn at once, with the same result.
    void fire(LessonAction &action, bool atOnce, LessonAction *addTarget, double uncutUntil);
    // Back to the state before the first action: no shapes, the first movie at its scale.
    void clearAllShapes();
    void removeItems(CanvasLayer &layer);
    void dispose();

    double rWidth() const { return _size.width(); }
    double rHeight() const { return _size.height(); }
    bool isMobile() const { return _mobile; }
    qint64 elementCount() const { return *m_elements; }
    static constexpr qint64 elementBudget = 4 * 1024 * 1024;

    // What the renderer and tests read.
    const CanvasLayer &layerGraphics() const { return _layerGraphics; }
    const CanvasLayer &layerDrawing() const { return _layerDrawing; }
    int currentMovieIndex() const { return _layerSWF; }
    Movie *currentMovie() const;
    double movieScale(int index) const { return m_movieScales.value(index, 1); }
    double currentMovieScale() const { return movieScale(_layerSWF); }
    QPointF movieOffset() const { return _padding; }
    quint64 movieRevision() const { return m_movieRevision; }
    bool isAnimating() const;
    bool isTweenPaused() const;
    std::shared_ptr<CanvasShape> shape() const { return _shape; }
    QPointF drawer() const { return _drawer; }

    // Current size of the ellipse being drawn; the animation moves them.
    double circleW() const { return _circleW; }
    double circleH() const { return _circleH; }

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
    CanvasLayer &shapeLayer() { return _mobile ? _layerDrawing : _layerGraphics; }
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

    // Shapes drawn at once are the same every time their action is drawn at once: a seek, which
    // redraws everything before its position, takes them from here instead of building them
    // again. Keyed by a fingerprint of the action's fields and the flatness.
    struct AtOnce
    {
        quint64 fingerprint = 0;
        std::shared_ptr<CanvasShape> shape;
        bool drawingLayer = true;
        QPointF drawer;
        double circleW = 0, circleH = 0;
    };
    static quint64 fingerprint(const LessonAction &a);
    bool drawCached(const LessonAction &a);
    void remember(const LessonAction &a);
    quint64 atOnceKey(const LessonAction &a) const;
    std::shared_ptr<QHash<quint64, AtOnce>> m_atOnce = std::make_shared<QHash<quint64, AtOnce>>();

    // Path elements of the finished shapes alive; past the budget, lines keep their recorded
    // points instead of being smoothed, so that no document can fill the memory.
    std::shared_ptr<qint64> m_elements = std::make_shared<qint64>(0);
    QList<QPointF> smoothed(const QList<QPointF> &points) const;
    QList<QPointF> flattened(const QList<QPointF> &path) const;
    double m_flatness = 0;

    double _circleW = 0;
    double _circleH = 0;
    QSizeF _size;
    double _scale = 1;
    QPointF _padding;
    bool _mobile = false;
    QList<MovieEntry> _swfList;
    QList<QPointer<Movie>> m_movies;
    QList<double> m_movieScales;
    CanvasInfo _info;
    int _layerSWF = -1;
    CanvasLayer _layerGraphics;
    CanvasLayer _layerDrawing;
    QPointF _drawer;
    std::shared_ptr<CanvasShape> _shape;
    QSequentialAnimationGroup *_timeline = nullptr;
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
