// The canvas worker's seeks and speed changes, each as a ratio to a baseline measured in the same
// run, on a lesson document given as readable XML (the heavy lesson, heavy-src.xml) or, without
// one, the 5,000-action workload lesson. Times are to the published picture, at the 1920 x 1080
// fit.
//
// usage: bench_canvasworker [LESSON.xml]
#include "lesson/canvasrenderer.h"
#include "lesson/canvasworker.h"
#include "lesson/lessondocument.h"
#include "lesson/lessonreplay.h"
#include "lesson/viewswf.h"
#include "lessonworkloads.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// One second past the end of the last action to finish, so that a seek there finds them all done:
// a last action at 90 s lasting 2.5 s gives 93.5. Actions without a finite start time are left
// out, and an empty list gives 1.
double endOf(const QList<LessonAction> &actions)
{
    double end = 0;
    for (const LessonAction &a : actions)
        end = std::isfinite(a.startTime) ? std::max(end, a.startTime + a.duration) : end;
    return end + 1;
}

// The input shared by all measurements; scale is output pixels per unit of the lesson's page.
struct Lesson
{
    LessonDocument doc;
    double scale = 1;
    double end = 0;
};

// A new worker holds nothing from earlier measurements. Durations shrink with the tempo while
// start times stay, so an action of 3 s takes 1.5 s at tempo 2. Waiting until it is idle keeps the
// set-up out of the caller's timing.
std::unique_ptr<CanvasWorker> freshWorker(const Lesson &l, bool warmUp, double tempo = 1)
{
    QList<LessonAction> list = l.doc.actions;
    for (LessonAction &a : list)
        a.duration /= tempo;
    auto w = std::make_unique<CanvasWorker>(list, l.doc.info, l.doc.mobile, 0, tempo);
    w->setWarmUp(warmUp);
    w->setDeviceScale(l.scale);
    w->waitIdle();
    return w;
}

// Seek on a worker, to the published picture.
double seekTime(CanvasWorker &w, const Lesson &l, double t, double tempo = 1)
{
    QList<LessonAction> list = l.doc.actions;
    for (LessonAction &a : list)
        a.duration /= tempo;
    // Worked out before the timer starts, so the figure covers only the worker. The durations must
    // match the tempo the worker runs at.
    const QList<LessonReplay::Fire> fires = LessonReplay::firesBefore(list, t);
    QElapsedTimer timer;
    timer.start();
    w.seek(fires, t);
    // The seek is finished by the worker in its own time; without this wait only the handing over
    // would be measured.
    w.waitIdle();
    return seconds(timer);
}

// The baseline: QPainter stroking every finished shape of the scene at the end into one image.
double naiveStroke(const Lesson &l)
{
    QList<LessonAction> list = l.doc.actions;
    ViewSWF canvas({}, l.doc.info, l.doc.mobile);
    canvas.setClocked(1);
    // Building the scene is not timed; the timer below covers just the filling and stroking.
    LessonReplay::drawBefore(canvas, list, l.end);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(l.scale, l.scale);
    // Drawing comes second so that it lies on top of the graphics.
    for (const CanvasLayer *layer : {&canvas.layerGraphics(), &canvas.layerDrawing()}) {
        for (const auto &s : layer->shapes())
            LessonWorkloads::naivePaint(p, *s);
    }
    p.end();
    return seconds(timer);
}

double percentile(QList<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(std::min<qsizetype>(v.size() - 1, qsizetype(q * double(v.size()))));
}

// Both times are in seconds and printed in milliseconds; a ratio below 1 means faster than the
// baseline.
void ratio(const char *what, double measured, double baseline)
{
    std::printf("%-44s %9.1f ms  ratio %.3f  (baseline %.1f ms)\n", what, measured * 1e3, measured / baseline,
                baseline * 1e3);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    Lesson l;
    if (argc > 1) {
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 2;
        }
        l.doc = LessonDocument::fromXml(QString::fromUtf8(f.readAll()));
    } else {
        l.doc = LessonDocument::fromXml(LessonWorkloads::lessonXml(5000));
    }
    if (!l.doc.isValid() || !l.doc.info.hasUsableSize()) {
        std::fprintf(stderr, "no lesson: %s\n", qPrintable(l.doc.error));
        return 2;
    }
    // The smaller of the two factors lets the whole page fit: a page of 640 x 540 could grow 3
    // times in width but only 2 in height, so it gets 2.
    l.scale = std::min(1920 / l.doc.info.width(), 1080 / l.doc.info.height());
    l.end = endOf(l.doc.actions);
    std::printf("%lld actions, %.0f s, scale %.3f\n", qint64(l.doc.actions.size()), l.end, l.scale);

    // Measured once and used as the baseline for the cold seek, the warm-up and the random seeks.
    const double naive = naiveStroke(l);
    {
        auto w = freshWorker(l, false);
        ratio("cold seek to the end / naive stroke", seekTime(*w, l, l.end), naive);
    }
    {
        // Thirty seeded random seeks on one worker, after its warm-up.
        auto w = freshWorker(l, true);
        QElapsedTimer warm;
        warm.start();
        // Polled every 20 ms, so the warm-up time can come out that much too long.
        while (!w->isWarm())
            QThread::msleep(20);
        ratio("warm-up (wall, in the background) / naive stroke", seconds(warm), naive);
        // The fixed seed gives the same places on each run for the same lesson.
        QRandomGenerator rng(30);
        QList<double> times;
        for (int i = 0; i < 30; ++i) {
            const double t = rng.bounded(l.end);
            times << seekTime(*w, l, t);
            // Printed after seekTime has returned, so the extra output is not part of the measured
            // time.
            if (qEnvironmentVariableIsSet("QOR_BENCH_VERBOSE")) {
                w->inspect([&](const ViewSWF &, const CanvasRenderer &r) {
                    const CanvasRenderer::Stats s = r.stats();
                    std::printf(
                        "  seek %.0f s: %.1f ms, from a state of %d shapes, %d drawn, %d states, %.1f MB\n",
                        t, times.last() * 1e3, s.restoredShapes, s.shapesDrawn, s.checkpoints,
                        double(s.checkpointBytes) / 1e6);
                });
            }
        }
        ratio("30 random seeks p50 / naive stroke", percentile(times, 0.5), naive);
        ratio("30 random seeks p90 / naive stroke", percentile(times, 0.9), naive);
    }
    for (const double share : {0.25, 0.5, 0.9}) {
        // Speed 2 in place against a seek to the same place from 10 s away, on the same worker.
        auto w = freshWorker(l, false);
        // For a lesson of 600 s and a share of 0.25 this is 150 s, and the seek before it goes to
        // 140 s.
        const double place = share * l.end;
        seekTime(*w, l, place - 10);
        const double plain = seekTime(*w, l, place);
        // Repeats the two seeks so that the speed change starts from the same place as the plain
        // seek ended, with the plain time already taken.
        seekTime(*w, l, place - 10);
        seekTime(*w, l, place);
        QElapsedTimer timer;
        timer.start();
        w->setTempo(2);
        // The returned time is dropped, because the outer timer has to include setTempo as well.
        seekTime(*w, l, place, 2);
        const double change = seconds(timer);
        char what[64];
        std::snprintf(what, sizeof what, "speed change at %.0f %% / seek from 10 s", share * 100);
        ratio(what, change, plain);
    }
    return 0;
}
