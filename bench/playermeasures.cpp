#include "playermeasures.h"

#include "audio/qorsound.h"
#include "audio/virtualaudiodevice.h"
#include "lesson/canvaslayer.h"
#include "lesson/canvasrenderer.h"
#include "lesson/canvasworker.h"
#include "lesson/lessondocument.h"
#include "lesson/loaderqueue.h"
#include "lesson/lumtamirovideoplayer.h"
#include "lesson/viewswf.h"
#include "lessonworkloads.h"
#include "memorytrace.h"
#include "movie/movie.h"
#include "player/lessonpreview.h"
#include "player/paneltamirovideo.h"
#include "previewmeasures.h"
#include "strokehitmeasures.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace PlayerMeasures {

namespace {

using LessonWorkloads::cpuSeconds;

constexpr QSize kStage(1920, 1080);

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The high-water mark of this process's resident memory. Not getrusage: Linux carries its maximum
// over from the parent through fork and exec.
double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024; // kB
    }
    return 0;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::lround(q * double(v.size() - 1))))];
}

QString ms(double seconds, int decimals = 2)
{
    return QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', decimals);
}

QString ratio(double a, double b)
{
    return b > 0 ? QString::number(a / b, 'f', 3) : QStringLiteral("n/a");
}

// A lesson loaded through the real queue into a real panel at full-screen size on a 1920 x 1080
// stage, narrated by a sound card that plays only when told, with display frames on a hand-moved
// animation clock.
class Session
{
public:
    explicit Session(const Lesson &lesson)
        : m_queue(QStringLiteral("mainQueue"), &m_network, &Movie::create)
    {
        auto local = [](const QString &path) {
            return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        };
        m_queue.append(QStringLiteral("xml"), local(lesson.document), LoaderQueue::Kind::Text);
        m_queue.append(QStringLiteral("mp3"), local(lesson.audio), LoaderQueue::Kind::Audio);
        QList<MovieEntry> movies;
        for (int i = 0; i < lesson.movies.size(); ++i) {
            m_queue.append(QString::number(i), local(lesson.movies.at(i)), LoaderQueue::Kind::Movie);
            movies.append(MovieEntry{lesson.movies.at(i), nullptr});
        }
        if (movies.isEmpty())
            movies = movieListFromField(QString());
        QEventLoop loop;
        QObject::connect(&m_queue, &LoaderQueue::completed, &loop, &QEventLoop::quit);
        QObject::connect(&m_queue, &LoaderQueue::failed, &loop, [&](const QString &name, const QString &why) {
            m_error = QStringLiteral("%1 did not load: %2").arg(name, why);
            loop.quit();
        });
        m_queue.start();
        if (!m_queue.isComplete() && m_error.isEmpty())
            loop.exec();
        if (!m_queue.isComplete())
            return;
        LumTamiroVideoPlayer::fillMovies(movies, m_queue);
        m_panel = std::make_unique<PanelTamiroVideo>(&m_queue, movies, &m_audio, lesson.key);
        QObject::connect(m_panel.get(), &PanelTamiroVideo::failed,
                         [this](const QString &why) { m_error = why; });
        m_panel->setStageSize(QSizeF(kStage));
        m_panel->setDevicePixelRatio(1);
        m_panel->setProgressBarWidth(1000);
        m_panel->resize(QRectF(QPointF(), QSizeF(kStage)));
        // The document is read on a worker thread: the panel has started (or failed) after it.
        if (m_panel->loading()) {
            QEventLoop reading;
            QObject::connect(m_panel.get(), &PanelTamiroVideo::loadingChanged, &reading, &QEventLoop::quit);
            reading.exec();
        }
        if (m_error.isEmpty() && (!m_panel->canvas() || !m_panel->sound()))
            m_error = QStringLiteral("the panel did not start");
        // Cold until the warm-up is measured: nothing drawn ahead, no state stored.
        if (m_error.isEmpty()) {
            canvas().setWarmUp(false);
            // The previews are measured on a renderer of their own: this one stays out of the way.
            if (m_panel->preview()) {
                m_panel->preview()->setWarmUp(false);
                m_panel->preview()->waitIdle();
            }
        }
        if (m_error.isEmpty())
            settle();
    }

    QString error() const { return m_error; }
    PanelTamiroVideo &panel() { return *m_panel; }
    CanvasWorker &canvas() { return *m_panel->canvas(); }
    double duration() const { return m_panel->sound()->duration(); }

    // Until the process is quiet: what the load left running on other threads (releasing what it
    // read, opening the narration) would otherwise count in the next measure.
    void quiesce()
    {
        settle();
        const double w0 = wallSeconds();
        for (;;) {
            const double c0 = cpuSeconds();
            QThread::msleep(20);
            QCoreApplication::processEvents();
            if (cpuSeconds() - c0 < 0.0005 || wallSeconds() - w0 > 3)
                break;
        }
    }
    // Until everything handed to the worker is drawn and published, and its reports are in.
    void settle()
    {
        canvas().waitIdle();
        QCoreApplication::processEvents();
    }
    // Lets the worker draw the lesson ahead while nothing else is to be drawn; returns the CPU it
    // took (all threads), or a negative number when it did not finish within the limit.
    double warmUp(double limitSeconds)
    {
        const double c0 = cpuSeconds(), w0 = wallSeconds();
        canvas().setWarmUp(true);
        while (!canvas().isWarm() && wallSeconds() - w0 < limitSeconds) {
            QThread::msleep(10);
            QCoreApplication::processEvents();
        }
        return canvas().isWarm() ? cpuSeconds() - c0 : -1;
    }
    // One display frame of 16 or 17 ms (60 Hz on average): the narration plays it, the frame ticks.
    void frame()
    {
        const int msNow = (m_frames++ % 3 == 2) ? 16 : 17;
        m_audio.advanceMs(msNow);
        m_driver.step(msNow);
    }

    // The baseline: every finished shape of the canvas stroked with QPainter into one image of the
    // stage's size, median CPU of three. The canvas must be idle.
    double naiveStroke(int *shapes)
    {
        std::vector<double> times;
        QImage image(kStage, QImage::Format_ARGB32_Premultiplied);
        for (int run = 0; run < 3; ++run) {
            canvas().inspect([&](const ViewSWF &c, const CanvasRenderer &) {
                const double t0 = cpuSeconds();
                image.fill(Qt::white);
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                const double s = std::min(kStage.width() / c.rWidth(), kStage.height() / c.rHeight());
                p.scale(s, s);
                int n = 0;
                for (const CanvasLayer *layer : {&c.layerGraphics(), &c.layerDrawing()}) {
                    for (const auto &shape : layer->shapes()) {
                        LessonWorkloads::naivePaint(p, *shape);
                        ++n;
                    }
                }
                p.end();
                times.push_back(cpuSeconds() - t0);
                *shapes = n;
            });
        }
        return quantile(times, 0.5);
    }

private:
    LessonWorkloads::ManualAnimationDriver m_driver;
    VirtualAudioDevice m_audio{VirtualAudioDevice::Pacing::Manual};
    QNetworkAccessManager m_network;
    LoaderQueue m_queue;
    std::unique_ptr<PanelTamiroVideo> m_panel;
    QString m_error;
    qint64 m_frames = 0;
};

} // namespace

bool run(const Lesson &lesson, QTextStream &out, QString *error)
{
    const QString tag = QStringLiteral("[%1] ").arg(lesson.name);
    const double rssBefore = peakResidentMB();
    Session s(lesson);
    if (!s.error().isEmpty()) {
        *error = QStringLiteral("%1: cannot play: %2").arg(lesson.name, s.error());
        return false;
    }
    const int actions = int(s.panel().actions().size());
    // With the memory, what the lesson renderer's states take of their budget.
    auto note = [&](const char *step) {
        MemoryTrace::note(out, tag, step);
        if (!qEnvironmentVariableIsSet("QOR_BENCH_VERBOSE"))
            return;
        s.settle();
        s.canvas().inspect([&](const ViewSWF &, const CanvasRenderer &r) {
            const CanvasRenderer::Stats st = r.stats();
            out << tag << "  states: " << st.checkpoints << ", "
                << QString::number(double(st.checkpointBytes) / (1024.0 * 1024), 'f', 1) << " of "
                << QString::number(double(r.checkpointBudget()) / (1024.0 * 1024), 'f', 1) << " MiB\n";
        });
        out.flush();
    };
    note("loading");
    out << tag << actions << " actions, " << QString::number(s.duration(), 'f', 1)
        << " s of narration, picture " << s.canvas().pictureSize().width() << 'x'
        << s.canvas().pictureSize().height() << '\n';

    // Cold seek to the end: nothing drawn before, no state stored.
    s.quiesce();
    double t0 = cpuSeconds();
    s.panel().seekFraction(1);
    s.settle();
    const double coldSeek = cpuSeconds() - t0;
    note("the cold seek");
    int shapes = 0;
    const double naive = s.naiveStroke(&shapes);
    out << tag << "cold seek to the end: " << ms(coldSeek) << " CPU; naive QPainter stroke of the same "
        << shapes << " shapes into one 1920x1080 image: " << ms(naive) << "; ratio " << ratio(coldSeek, naive)
        << " (goal <= 1.0)\n";
    out.flush();

    // The warm-up: the worker draws the whole lesson ahead in the background, while idle.
    const double warmCpu = s.warmUp(600);
    note("the warm-up");
    if (warmCpu < 0)
        out << tag << "warm-up: not finished within 600 s\n";
    else
        out << tag << "warm-up: " << QString::number(warmCpu, 'f', 2) << " s CPU, all threads\n";
    out.flush();

    // Thirty seeded random seeks after the warm-up: CPU (all threads) until the picture is shown.
    std::mt19937 random(20261225);
    std::uniform_real_distribution<double> place(0, 1);
    std::vector<double> seekCpu, seekWall;
    s.quiesce();
    for (int i = 0; i < 30; ++i) {
        const double f = place(random);
        const double c0 = cpuSeconds(), w0 = wallSeconds();
        s.panel().seekFraction(f);
        s.canvas().waitIdle();
        seekCpu.push_back(cpuSeconds() - c0);
        seekWall.push_back(wallSeconds() - w0);
        QCoreApplication::processEvents();
    }
    out << tag << "30 random seeks to the shown picture: CPU p50 " << ms(quantile(seekCpu, 0.5)) << " (ratio "
        << ratio(quantile(seekCpu, 0.5), naive) << "), p90 " << ms(quantile(seekCpu, 0.9)) << " (ratio "
        << ratio(quantile(seekCpu, 0.9), naive) << ", goal <= 0.1); wall p50 " << ms(quantile(seekWall, 0.5))
        << ", p90 " << ms(quantile(seekWall, 0.9)) << "\n";
    out.flush();

    PreviewMeasures::run(
        s.panel(), [&] { s.settle(); }, out, tag);
    note("the previews");
    // At the last of those times; the reach of a tap at the full-screen fit.
    StrokeHitMeasures::run(s.canvas(), PanelTamiroVideo::strokeReach / s.canvas().pictureScale(), out, tag);

    // Playback from the start to the end at 1x, deletes included: CPU of the GUI thread per frame.
    // Every second of frames the worker is let catch up, as it can in real time.
    s.panel().seekFraction(0);
    s.settle();
    std::vector<double> perFrame;
    perFrame.reserve(size_t(s.duration() * 61) + 64);
    const double passStart = cpuSeconds();
    const qint64 limit = qint64((s.duration() + 5) * 60);
    for (qint64 n = 0; !s.panel().completed() && n < limit; ++n) {
        const double f0 = threadCpuSeconds();
        s.frame();
        perFrame.push_back(threadCpuSeconds() - f0);
        if (n % 60 == 59)
            s.settle();
    }
    s.settle();
    const double passCpu = cpuSeconds() - passStart;
    note("playback");
    const double p50 = quantile(perFrame, 0.5), p99 = quantile(perFrame, 0.99);
    const double worst = perFrame.empty() ? 0 : *std::max_element(perFrame.begin(), perFrame.end());
    out << tag << "playback at 1x, " << perFrame.size() << " frames"
        << (s.panel().completed() ? "" : " (not completed)") << ": GUI-thread CPU per frame p50 "
        << ms(p50, 3) << ", p99 " << ms(p99, 3) << " (goal <= 2 ms), max " << ms(worst, 3)
        << " (goal <= 8 ms); the whole pass " << QString::number(passCpu, 'f', 2) << " s CPU, all threads\n";
    out.flush();

    s.panel().togglePlayPause(); // from completed: back to the start, playing
    s.settle();

    // Speed change at three places, render included, against a seek there from 10 s before.
    for (const double at : {0.25, 0.5, 0.9}) {
        s.panel().button_tempo(PanelTamiroVideo::TEMPO_START);
        s.settle();
        const double before = std::max(0.0, at - 10 / s.duration());
        s.panel().seekFraction(before);
        s.settle();
        t0 = cpuSeconds();
        s.panel().seekFraction(at);
        s.settle();
        const double seek = cpuSeconds() - t0;
        t0 = cpuSeconds();
        s.panel().button_tempo(4); // 1.5x
        s.settle();
        const double speed = cpuSeconds() - t0;
        out << tag << "speed change to 1.5x at " << int(at * 100) << " %: " << ms(speed)
            << "; seek there from 10 s before: " << ms(seek) << "; ratio " << ratio(speed, seek)
            << " (goal <= 1.3)\n";
    }
    note("the speed changes");

    // Peak resident memory against the 1080p images the worker holds (per renderer the picture,
    // the group and each layer's finished and animated images; the warm-up's renderer as many; the
    // published copy), the renderer's state budget and 64 MB.
    const double mib = 1024.0 * 1024;
    const double images = 13.0 * kStage.width() * kStage.height() * 4 / mib;
    const double budget = double(CanvasWorker::defaultBudgetAt1080p) / mib;
    const double peak = peakResidentMB();
    out << tag << "peak resident memory: " << QString::number(peak, 'f', 1)
        << " MiB (before loading: " << QString::number(rssBefore, 'f', 1)
        << " MiB); goal <= " << QString::number(images, 'f', 1) << " MiB of images + "
        << QString::number(budget, 'f', 1)
        << " MiB of states + 64 MiB = " << QString::number(images + budget + 64, 'f', 1) << " MiB\n";
    out.flush();
    return true;
}

} // namespace PlayerMeasures
