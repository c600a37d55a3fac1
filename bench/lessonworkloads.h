#pragma once

#include "lesson/canvasrenderer.h"
#include "lesson/canvasshape.h"
#include "lesson/lessondocument.h"
#include "lesson/viewswf.h"

#include <QAnimationDriver>
#include <QPainter>
#include <QString>
#include <memory>

// The drawn-lesson workloads measured by bench/bench_lesson and by `qor-lesson bench`, each with
// the baseline it is quoted against.
namespace LessonWorkloads {

// A lesson of the given number of actions, 1024 x 576 canvas units, one action every 0.2 s, written
// line by line across the canvas:
// mostly free-hand lines of handwriting, with erasers, dashed lines, arrows, shapes and deletes.
QString lessonXml(int actions, quint32 seed = 1);

// The device scale that fits a canvas into 1920 x 1080 pixels.
double fittedScale(const ViewSWF &canvas);

// The naive stroke every baseline quotes: the shape handed to QPainter as it is, its own pen and
// blend, through the painter's stroker.
void naivePaint(QPainter &painter, const CanvasShape &shape);

// Parse: LessonDocument::fromXml against a bare QXmlStreamReader pass over the same text.
int parse(const QString &xml);       // returns the action count
int bareXmlPass(const QString &xml); // returns the element count

// Seek: a canvas that has shown the lesson once (so its cached states exist), seeking.
class Seek
{
public:
    explicit Seek(int actions);
    // How long the first seek to the end after playback took (CPU seconds), before any state of
    // the end existed.
    double firstSeekSeconds() const { return m_firstSeek; }
    // clearAllShapes, every action before t drawn at once, rendered.
    void seekTo(double t);
    double end() const { return m_end; }
    // The baseline: QPainter stroking every finished path of the canvas into one image.
    void naiveStroke();
    int shapeCount() const;

private:
    LessonDocument m_doc;
    std::unique_ptr<ViewSWF> m_canvas;
    std::unique_ptr<CanvasRenderer> m_renderer;
    QImage m_naive;
    double m_end = 0;
    double m_firstSeek = 0;
};

// Time moves only when step() is called, for the frame workload.
class ManualAnimationDriver : public QAnimationDriver
{
public:
    ManualAnimationDriver() { install(); }
    ~ManualAnimationDriver() override { uninstall(); }
    void step(qint64 ms);
    // Time since the animation timer last started it: Qt's timer restarts from 0.
    qint64 elapsed() const override { return m_elapsed - m_startedAt; }

protected:
    void start() override
    {
        m_startedAt = m_elapsed;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
    qint64 m_startedAt = 0;
};

// CPU seconds of this process.
double cpuSeconds();

// One animation frame of a free-hand line being drawn over a canvas with drawnShapes shapes.
class Frame
{
public:
    explicit Frame(int drawnShapes);
    ~Frame();
    void frame(); // 16 ms of animation, then a render
    int framesThatDrew() const { return m_drew; }
    int frames() const { return m_frames; }

private:
    ManualAnimationDriver m_driver;
    LessonDocument m_doc;
    LessonAction m_line;
    std::unique_ptr<ViewSWF> m_canvas;
    std::unique_ptr<CanvasRenderer> m_renderer;
    int m_drew = 0;
    int m_frames = 0;
};

} // namespace LessonWorkloads
