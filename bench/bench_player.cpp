// Lesson player benchmarks; each subject is quoted as a ratio to its baseline measured in the same
// run (printed after the table).
#include "audio/qorsound.h"
#include "audio/virtualaudiodevice.h"
#include "device/nativeevents.h"
#include "lesson/canvasrenderer.h"
#include "lesson/canvasworker.h"
#include "lesson/lessondocument.h"
#include "lesson/loaderqueue.h"
#include "lesson/viewswf.h"
#include "lessonworkloads.h"
#include "movie/movie.h"
#include "player/paneltamirovideo.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

const QString key = QStringLiteral("13|29|K|M");

// A 5,000-action lesson (one action every 0.2 s) over a forty-second narration, on a virtual sound
// card that only moves when told, so that the clock stands still while it is measured.
struct Rig
{
    VirtualAudioDevice audio{VirtualAudioDevice::Pacing::Manual};
    QTemporaryDir dir;
    QNetworkAccessManager network;
    LoaderQueue queue{QStringLiteral("mainQueue"), &network, &Movie::create};
    std::unique_ptr<PanelTamiroVideo> panel;
    QString transportText; // the panel takes the queue's

    Rig()
    {
        const std::optional<QString> transport = stringToBase64(LessonWorkloads::lessonXml(5000), key);
        transportText = transport.value_or(QString());
        QFile document(dir.filePath(QStringLiteral("lesson.xml")));
        if (!transport || !document.open(QIODevice::WriteOnly) || document.write(transport->toUtf8()) < 0)
            qFatal("cannot write the bench lesson");
        document.close();
        queue.append(QStringLiteral("xml"), QUrl::fromLocalFile(document.fileName()),
                     LoaderQueue::Kind::Text);
        queue.append(QStringLiteral("mp3"),
                     QUrl::fromLocalFile(QStringLiteral(QOR_SOURCE_DIR "/tests/data/player/tone40.mp3")),
                     LoaderQueue::Kind::Audio);
        QEventLoop loop;
        QObject::connect(&queue, &LoaderQueue::completed, &loop, &QEventLoop::quit);
        QObject::connect(&queue, &LoaderQueue::failed, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        queue.start();
        if (!queue.isComplete())
            loop.exec();
        if (!queue.isComplete())
            qFatal("bench lesson does not load");
        panel = std::make_unique<PanelTamiroVideo>(&queue, movieListFromField(QString()), &audio, key);
        panel->setProgressBarWidth(800);
        panel->resize(QRectF(0, 0, 1024, 704));
        if (panel->loading()) {
            // The document is read on a worker thread.
            QEventLoop reading;
            QObject::connect(panel.get(), &PanelTamiroVideo::loadingChanged, &reading, &QEventLoop::quit);
            reading.exec();
        }
        panel->togglePlayPause(); // paused: nothing moves between iterations
    }
    ~Rig() { panel.reset(); }
    double fractionOf(double t) const { return t / panel->sound()->duration(); }
    // Until the canvas's worker has drawn and published what it was given.
    void render()
    {
        if (panel->canvas())
            panel->canvas()->waitIdle();
    }
};

// Made after the application object and destroyed before it (see main).
std::unique_ptr<Rig> theRig;

Rig &rig()
{
    if (!theRig)
        theRig = std::make_unique<Rig>();
    return *theRig;
}

// The synchronisation of one display frame, 30 s in: the whole list is walked, nothing new fires.
void BM_FrameSync(benchmark::State &state)
{
    Rig &r = rig();
    r.panel->seekFraction(r.fractionOf(30));
    r.panel->togglePlayPause();
    r.panel->sound_playProgress(); // fires what lies between the seek's lead and 30 s
    for (auto _ : state)
        r.panel->sound_playProgress();
}

// Baseline: a bare walk over the same 5,000 actions reading the two fields that decide firing.
void BM_BareWalk(benchmark::State &state)
{
    Rig &r = rig();
    const double t = r.panel->sound()->soundTime();
    for (auto _ : state) {
        int due = 0;
        for (const LessonAction &a : r.panel->actions())
            due += (!a.status && a.startTime <= t) ? 1 : 0;
        benchmark::DoNotOptimize(due);
    }
}

// A change of speed 30 s in: clear, parse at the new speed, new canvas and clock, the redraw of
// everything before 30 s. With render: plus the canvas picture, as the next frame paints it.
void BM_SpeedChange(benchmark::State &state)
{
    Rig &r = rig();
    const bool render = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        r.panel->seekFraction(r.fractionOf(30));
        r.panel->togglePlayPause();
        r.panel->sound_playProgress();
        if (render)
            r.render();
        state.ResumeTiming();
        r.panel->button_tempo(state.iterations() % 2 ? 6 : 2);
        if (render)
            r.render();
    }
}

// Baseline: a plain seek to the same place from the same state.
void BM_PlainSeek(benchmark::State &state)
{
    Rig &r = rig();
    const bool render = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        r.panel->seekFraction(r.fractionOf(30));
        r.panel->togglePlayPause();
        r.panel->sound_playProgress();
        if (render)
            r.render();
        state.ResumeTiming();
        r.panel->progressOnHit(r.fractionOf(30) * r.panel->progressBarWidth());
        if (render)
            r.render();
    }
}

// Part of a speed change: the parse of the transport text at the new speed.
void BM_ParseTransport(benchmark::State &state)
{
    Rig &r = rig();
    const QString &text = r.transportText;
    for (auto _ : state)
        benchmark::DoNotOptimize(LessonDocument::fromTransport(text, key, 2).actions.size());
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> cpu;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_FrameSync)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeedChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSeek)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTransport)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    theRig.reset();
    auto ratio = [&](const char *subject, const char *base, const char *goal) {
        if (reporter.cpu.count(subject) && reporter.cpu.count(base) && reporter.cpu[base] > 0)
            std::printf("%-22s / %-18s = %.3f  (goal %s)\n", subject, base,
                        reporter.cpu[subject] / reporter.cpu[base], goal);
    };
    ratio("BM_FrameSync", "BM_BareWalk", "a few; and under 0.2 ms a frame");
    ratio("BM_SpeedChange/0", "BM_PlainSeek/0", "<= 1.3");
    ratio("BM_SpeedChange/1", "BM_PlainSeek/1", "<= 1.3");
    if (reporter.cpu.count("BM_FrameSync"))
        std::printf("BM_FrameSync: %.1f us per frame (goal < 200 us)\n", reporter.cpu["BM_FrameSync"]);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
