/*
 * Times preview pictures against full-size seeks at the same ten places in the lesson. run first
 * moves the panel itself to each place for the baseline, then asks one renderer that has drawn
 * nothing ahead and another that has finished its warm-up. Each pass appends its costs in the
 * order of the chosen times, so equal indices mean the same place, and ratios depends on that
 * pairing. Medians and maxima are taken only once the passes are done.
 */
#include "previewmeasures.h"

#include "lesson/canvasworker.h"
#include "lessonworkloads.h"
#include "memorytrace.h"
#include "player/lessonpreview.h"
#include "player/paneltamirovideo.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace PreviewMeasures {

namespace {

using LessonWorkloads::cpuSeconds;

// Sorts its own copy, so the caller's list keeps the order that ratios pairs by. The index is q
// times the size, rounded down: ten values at q = 0.5 give index 5, the sixth smallest. The min
// keeps q = 1 inside the list.
double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

QString ms(double seconds)
{
    return QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', 2);
}

// Divides pair by pair before taking the median, because seeks to different places can differ
// widely in cost. A seek measured as zero gives ratio 0 instead of a division by zero.
QString ratios(const std::vector<double> &preview, const std::vector<double> &seek)
{
    std::vector<double> r;
    for (size_t i = 0; i < preview.size() && i < seek.size(); ++i)
        r.push_back(seek[i] > 0 ? preview[i] / seek[i] : 0);
    return QStringLiteral("ratio to the seek median %1, max %2")
        .arg(quantile(r, 0.5), 0, 'f', 4)
        .arg(r.empty() ? 0 : *std::max_element(r.begin(), r.end()), 0, 'f', 4);
}

} // namespace

// The panel needs a canvas and a sound, as both are dereferenced unchecked. It is left at the last
// of the ten times.
void run(PanelTamiroVideo &panel, const std::function<void()> &settle, QTextStream &out, const QString &tag)
{
    CanvasWorker &canvas = *panel.canvas();
    const double duration = panel.sound()->duration();
    std::mt19937 random(20261226);
    // Places are rounded down to whole seconds: a draw of 0.5 in a 601 s lesson gives 300. A short
    // lesson can yield the same second twice.
    std::uniform_real_distribution<double> place(0.02, 0.98);
    std::vector<double> times;
    for (int i = 0; i < 10; ++i)
        times.push_back(std::floor(place(random) * duration));

    // The baseline: the full-size seek to each time.
    std::vector<double> seek;
    for (const double t : times) {
        const double c0 = cpuSeconds();
        panel.seekToTime(t);
        // Settling belongs inside the timed span, so that drawing done on other threads is counted
        // as well.
        settle();
        seek.push_back(cpuSeconds() - c0);
    }

    // Preview renderers of their own, on the same document, movies and narration length: one
    // cold (no warm-up), one asked only once its warm-up is done.
    QList<MovieEntry> movies;
    for (int i = 0; canvas.movie(i) && i < 64; ++i)
        movies.append(MovieEntry{QString(), canvas.movie(i)});
    // Warm-up is switched off and the renderer left to go idle before it is handed back, which
    // keeps set-up work out of the first timed request.
    auto make = [&] {
        auto p = std::make_unique<LessonPreview>(panel.actions(), panel.canvasInfo(), panel.isMobile(), 0,
                                                 duration, panel.shapeStore());
        p->setMovies(movies);
        p->setWarmUp(false);
        p->waitIdle();
        return p;
    };
    // Fetching the image is part of the cost, and must follow waitIdle so that the requested
    // picture has been handled. A null image makes the result false, but its times are still
    // recorded.
    auto show = [&](LessonPreview &preview, double t, std::vector<double> &cpu, std::vector<double> &wall) {
        QElapsedTimer clock;
        clock.start();
        const double c0 = cpuSeconds();
        preview.request(t);
        preview.waitIdle();
        const QImage image = preview.image(preview.secondOf(t));
        cpu.push_back(cpuSeconds() - c0);
        wall.push_back(double(clock.nsecsElapsed()) / 1e9);
        return !image.isNull();
    };
    std::vector<double> coldCpu, coldWall, warmCpu, warmWall;
    bool shown = true;
    const auto cold = make();
    // show stands before && on purpose: the other way round, one failure would skip the remaining
    // measurements.
    for (const double t : times)
        shown = show(*cold, t, coldCpu, coldWall) && shown;
    MemoryTrace::note(out, tag, "the cold previews");
    const auto warm = make();
    const double w0 = cpuSeconds();
    QElapsedTimer warmClock;
    warmClock.start();
    warm->setWarmUp(true);
    warm->waitIdle();
    const double warmUp = cpuSeconds() - w0;
    const double warmUpWall = double(warmClock.elapsed()) / 1000;
    MemoryTrace::note(out, tag, "the preview warm-up");
    // Read before the warm requests, so that both figures describe the warm-up alone.
    const int warmDrawn = warm->drawnCount();
    const qsizetype warmBytes = warm->cacheBytes();
    int cached = 0;
    for (const double t : times) {
        // Asked before show, which could itself put the picture into the cache.
        cached += warm->isCached(warm->secondOf(t));
        shown = show(*warm, t, warmCpu, warmWall) && shown;
    }
    const LessonPreview &preview = *warm;

    out << tag << "previews " << preview.pictureSize().width() << 'x' << preview.pictureSize().height()
        << (shown ? "" : " (NOT ALL SHOWN)") << ", 10 times; full-size seek there: CPU p50 "
        << ms(quantile(seek, 0.5)) << ", max " << ms(*std::max_element(seek.begin(), seek.end())) << "\n";
    out << tag << "  cold preview (nothing drawn ahead): CPU p50 " << ms(quantile(coldCpu, 0.5)) << ", max "
        << ms(*std::max_element(coldCpu.begin(), coldCpu.end())) << "; wall p50 "
        << ms(quantile(coldWall, 0.5)) << "; " << ratios(coldCpu, seek) << "\n";
    out << tag << "  preview warm-up: " << QString::number(warmUp, 'f', 2) << " s CPU, "
        << QString::number(warmUpWall, 'f', 2) << " s wall, " << warmDrawn << " of " << preview.secondCount()
        << " seconds drawn, " << QString::number(double(warmBytes) / (1024.0 * 1024), 'f', 1)
        << " MiB kept; of the ten times " << cached << " were kept\n";
    out << tag << "  warm preview: CPU p50 " << ms(quantile(warmCpu, 0.5)) << ", max "
        << ms(*std::max_element(warmCpu.begin(), warmCpu.end())) << "; wall max "
        << ms(*std::max_element(warmWall.begin(), warmWall.end())) << "; " << ratios(warmCpu, seek)
        << " (goal <= 0.1, and <= 30 ms)\n";
    out.flush();
}

} // namespace PreviewMeasures
