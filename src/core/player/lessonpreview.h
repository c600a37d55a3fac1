#pragma once

#include "lesson/canvasinfo.h"
#include "lesson/lessonaction.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <memory>
#include <mutex>

class CanvasRenderer;
class Movie;
class QThread;
class ShapeStore;
class ViewSWF;

// Small pictures of a lesson at whole seconds, for the progress bar's previews: a canvas and a
// renderer of their own at preview size on a thread of their own, so that neither the GUI thread
// nor the lesson's own canvas and its stored states are touched.
//
// request(time) asks for the second the time lies in; ready(second) says that picture(second) and
// image(second) have it, at once when it was drawn before. Only the latest request waits: a
// pointer moving over the bar asks faster than a far second can be drawn. While nothing is asked,
// the worker draws the seconds nobody asked for yet, walking forward from where its canvas
// stands, so that later previews are a look-up. Each second is kept packed (strokes on
// transparent shrink many times over): every so often a whole key picture, in between only its
// difference against the second drawn before it, which for a second of drawing is little; a
// picture is its key with the differences of the chain up to it.
class LessonPreview : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QSize pictureSize READ pictureSize CONSTANT)
public:
    static constexpr int defaultWidth = 192;
    static constexpr qsizetype defaultBudget = 32LL * 1024 * 1024;

    // actions: as parsed (durations at speed 1, the picture at a narration time does not depend on
    // the speed); duration: the narration's, in seconds; shapes: the lesson canvas's store of
    // shapes drawn at once, shared where its flatness serves the previews too (none: a store of
    // its own); width: the pictures' width in pixels.
    LessonPreview(const QList<LessonAction> &actions, const CanvasInfo &info, bool mobile, int movieCount,
                  double duration, std::shared_ptr<ShapeStore> shapes = {}, int width = defaultWidth,
                  QObject *parent = nullptr);
    ~LessonPreview() override;

    // The second a narration time falls in, within the lesson.
    int secondOf(double time) const;
    int secondCount() const { return m_seconds; }
    QSize pictureSize() const { return m_size; }
    double scale() const { return m_scale; }

    void request(double time);
    bool isCached(int second) const;

    struct Picture
    {
        QImage strokes; // premultiplied, the strokes on transparent
        int movie = -1;
        double movieScale = 1;
    };
    Picture picture(int second) const;
    // The preview as shown: white, the background movie, the strokes. On the GUI thread, whose
    // the movies are; null when the second is not drawn yet.
    QImage image(int second) const;

    void setMovies(const QList<MovieEntry> &movies);
    Movie *movie(int index) const;

    // Drawing seconds ahead while idle; on by default.
    void setWarmUp(bool on);
    bool isWarm() const;
    // Bytes the packed seconds may take; past it the warm-up stops and a request replaces the
    // second farthest from it.
    void setBudget(qsizetype bytes);
    qsizetype cacheBytes() const;
    // Seconds the worker has drawn so far (for tests and benchmarks).
    int drawnCount() const;
    // Waits until the latest request is answered and, with the warm-up on, the warm-up is done.
    void waitIdle();

Q_SIGNALS:
    void ready(int second);

private:
    struct Entry
    {
        QByteArray packed;
        int movie = -1;
        double movieScale = 1;
        int base = -1; // the second this one is a difference against, -1: a whole key picture
        int depth = 0; // differences from the key picture up to this one
    };
    void run();
    void followFlatness();
    // asked: a request's second, which may push others out of the budget; else the warm-up's.
    void draw(int second, bool asked);
    int nextWarmSecond() const;
    bool store(int second, Entry entry, bool asked);

    // Owned by the worker thread.
    QList<LessonAction> m_actions;
    QHash<QString, int> m_firstById;
    CanvasInfo m_info;
    bool m_mobile = false;
    int m_movieCount = 0;
    std::shared_ptr<ShapeStore> m_shapes;
    std::unique_ptr<ViewSWF> m_canvas;
    double m_ownFlatness = 0;
    static constexpr qint64 releaseAfterWorkNs = 500'000'000;
    qint64 m_workSinceRelease = 0;
    std::unique_ptr<CanvasRenderer> m_renderer;
    double m_time = -1; // the canvas's narration time, -1: cleared
    // The latest picture drawn and kept; the next one is kept as its difference, up to keySpan
    // differences after a key picture and within keySpan seconds of it.
    static constexpr int keySpan = 16;
    int m_lastSecond = -1;
    QImage m_lastImage;
    int m_seconds = 1;
    QSize m_size;
    double m_scale = 1;
    QPointF m_movieOffset;

    // Shared, under m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QHash<int, Entry> m_cache;
    qsizetype m_bytes = 0;
    qsizetype m_budget = defaultBudget;
    int m_pending = -1;
    bool m_busy = true;
    bool m_stop = false;
    bool m_warmWanted = true;
    bool m_warm = false;
    int m_drawn = 0;

    QThread *m_thread = nullptr;
    QList<QPointer<Movie>> m_movies; // the GUI thread's
};
