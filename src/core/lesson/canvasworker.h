#pragma once

#include "canvasinfo.h"
#include "lessonaction.h"
#include "lessonreplay.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class CanvasRenderer;
class QPainter;
class QThread;
class ShapeStore;
class ViewSWF;

// The lesson canvas (a narration-clocked ViewSWF) and its raster renderer on a thread of their
// own, so that nothing the canvas does (a far seek, a repair after a delete, a new render scale)
// holds up the GUI thread.
//
// The GUI thread hands it what to draw: each display frame the actions that fired and the
// clock's time (play), or, for a seek, every action to replay on a cleared canvas and the time
// to show (seek). It keeps the action list of its own (a copy), so an action is named by its
// index. The worker draws and renders in the background and publishes the finished picture;
// pictureReady() then says that paintPicture() has something new inside changedRect().
//
// The picture holds the strokes only, on transparent: the white fill and the background movie
// under them are the view's (the movies belong to the GUI thread). pictureMovie() tells which
// movie of the list, and at which scale, the picture was drawn over.
//
// A newer seek supersedes an older one: what was queued before it is dropped and a seek still
// being drawn is abandoned. Until a seek's picture is published the previous one stays, and
// seekShown(id) then reports it.
class CanvasWorker : public QObject
{
    Q_OBJECT
public:
    using Fire = LessonReplay::Fire;

    // actions: the sorted action list at speed tempo; info must have a usable size. The movie
    // list only gives the count: the worker never touches a movie. shapes: a store of shapes
    // drawn at once to share with other canvases of the lesson (the previews'); its flatness
    // becomes the worker's. None: a store of its own.
    CanvasWorker(const QList<LessonAction> &actions, const CanvasInfo &info, bool mobile, int movieCount,
                 double tempo, std::shared_ptr<ShapeStore> shapes = {}, QObject *parent = nullptr);
    ~CanvasWorker() override;

    double rWidth() const { return m_width; }
    double rHeight() const { return m_height; }

    // Actions fired in this display frame, in order, and the narration time now.
    void play(const QList<Fire> &fires, double time);
    // Clears the canvas, hands it fires and shows it at time; returns the seek's number.
    quint64 seek(const QList<Fire> &fires, double time);
    // A new speed: durations are the parsed ones divided by it; the canvas and its states stay.
    void setTempo(double tempo);
    // Device pixels per canvas unit of the picture; a change renders everything anew in the
    // background while the old picture stays.
    void setDeviceScale(double scale);
    // Bytes the renderer's stored states may hold; by default 96 MB for a 1920 x 1080 picture,
    // in proportion for others.
    void setCheckpointBudget(qsizetype bytes);
    static constexpr qsizetype defaultBudgetAt1080p = 96LL * 1000 * 1000;
    // While nothing else is to be drawn, the worker draws the whole lesson ahead on a canvas of
    // its own and keeps states of it spread over the timeline, so that later seeks start near
    // their place. It yields to every frame and seek. On by default.
    void setWarmUp(bool on);
    // The warm-up has drawn the whole lesson (for tests and benchmarks).
    bool isWarm() const;

    // The published picture: its size, its device scale, and the movie under it.
    QSize pictureSize() const;
    double pictureScale() const;
    int pictureMovie() const;
    double pictureMovieScale() const;
    QPointF movieOffset() const { return m_movieOffset; }
    quint64 shownSeek() const;
    // The part of the picture (device pixels) changed since the last call, and forgets it.
    QRect takeChanges();
    // Draws the source rect of the picture (device pixels) into target (the painter's units).
    void paintPicture(QPainter &painter, const QRectF &target, const QRect &source) const;

    // Runs f on the worker's thread with its canvas, as soon as no batch is being drawn (before
    // those queued): for reads of the scene that must not wait on the GUI thread, such as which
    // shape lies under a finger. f must not keep references to the canvas.
    void query(std::function<void(const ViewSWF &)> f);

    // For tests and tools: waits until everything handed over is drawn and published.
    void waitIdle();
    // A copy of the published picture, once idle.
    QImage picture();
    // Runs f on the canvas and its renderer while the worker is idle (on the calling thread).
    void inspect(const std::function<void(const ViewSWF &, const CanvasRenderer &)> &f);
    bool isAnimating();

    // The movies under the picture; the GUI thread's, never read by the worker.
    void setMovies(const QList<MovieEntry> &movies);
    Movie *movie(int index) const;

Q_SIGNALS:
    void pictureReady();
    void seekShown(quint64 id);

private:
    struct Batch
    {
        bool reset = false;
        quint64 seek = 0;
        double time = 0;
        QList<Fire> fires;
    };
    void run();
    void process(Batch &batch);
    // One step of the warm-up; false when there is nothing left to do.
    bool warmStep();
    void resetWarmUp();
    bool superseded(quint64 seek) const;
    // composed: the renderer composed into m_front itself.
    void publish(const QRect &dirty, quint64 seek, bool composed);

    // Owned by the worker thread.
    QList<LessonAction> m_actions;
    QList<double> m_spans; // the parsed durations (speed 1)
    std::shared_ptr<ShapeStore> m_shapes;
    std::unique_ptr<ViewSWF> m_canvas;
    std::unique_ptr<CanvasRenderer> m_renderer;
    CanvasInfo m_info;
    bool m_mobile = false;
    int m_movieCount = 0;
    double m_time = 0;
    // The warm-up's own canvas, renderer and action list (durations of speed 1).
    std::unique_ptr<ViewSWF> m_warmCanvas;
    std::unique_ptr<CanvasRenderer> m_warmRenderer;
    QList<LessonAction> m_warmActions;
    QList<LessonReplay::Fire> m_warmFires;
    qsizetype m_warmNext = 0;
    int m_warmSlices = 0;
    // Freed memory goes back after so much drawing (what was freed grows with the work, not with
    // the time; a giving back costs a few milliseconds), or once the renderer has given up this
    // many bytes of states since the last time.
    static constexpr qint64 releaseAfterWorkNs = 500'000'000;
    static constexpr qint64 releaseAfterBytes = 8LL * 1024 * 1024;
    qint64 m_workSinceRelease = 0;
    qint64 m_droppedAtRelease = 0;

    double m_width = 1;
    double m_height = 1;
    QPointF m_movieOffset;

    // The hand-over, under m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QList<Batch> m_queue;
    QList<std::function<void(const ViewSWF &)>> m_queries;
    bool m_busy = true; // until the thread has built the canvas
    bool m_stop = false;
    quint64 m_lastSeek = 0;
    double m_wantScale = 1;
    double m_wantTempo = 1;
    bool m_scaleChanged = true;
    bool m_tempoChanged = false;
    qsizetype m_wantBudget = -1;
    bool m_warmWanted = true;
    bool m_warm = false;
    bool m_scaled = false; // the worker's thread has taken a device scale

    // The published picture, under m_pictureLock.
    mutable std::mutex m_pictureLock;
    QImage m_front;
    QRect m_changed;
    double m_frontScale = 1;
    int m_frontMovie = -1;
    double m_frontMovieScale = 1;
    quint64 m_shownSeek = 0;

    QThread *m_thread = nullptr;
    QList<QPointer<Movie>> m_movies;
};
