// Movie costs, each quoted against a baseline measured in the same run:
//  - load + first paint of a one-frame SWF holding a 1600 x 1200 JPEG at scale 2, against decoding
//    that JPEG and drawing it at scale 2 with Qt alone (the least any player has to do);
//  - one display frame of a movie that does not change, against its first paint: as the app runs
//    it (repaint on frameChanged only) and with a repaint forced from the cached picture;
//  - one display frame of an animated movie (the photo with a sprite moving over it, a new
//    picture every frame), against Qt drawing the same picture by itself: the photo scaled and
//    the rectangle at the sprite's place;
//  - one display frame of a looping movie whose frames place the same things again, against its
//    first paint.
#include "movie/swfmovie.h"
#include "swfwriter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <string>

namespace {
QImage photo()
{
    // Smooth shading with detail, so the JPEG is of realistic size.
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 255) / 1600, (y * 255) / 1200,
                           int(127 + 120 * std::sin(x * 0.05) * std::cos(y * 0.07)));
    }
    return image;
}

const QByteArray &jpegBytes()
{
    static const QByteArray bytes = [] {
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        photo().save(&buffer, "JPEG", 85);
        return b;
    }();
    return bytes;
}

const QByteArray &swfBytes()
{
    static const QByteArray bytes = [] {
        SwfWriter w(QSizeF(1600, 1200), 24);
        w.defineJpeg(1, photo(), 85);
        w.defineBitmapRect(2, 1, QRectF(0, 0, 1600, 1200));
        w.place(1, 2);
        w.showFrame();
        return w.finish(SwfWriter::Compression::Zlib);
    }();
    return bytes;
}

constexpr int kSpriteFrames = 24;

QPointF spriteAt(int frame)
{
    return QPointF(100 + 50 * frame, 300 + 20 * frame);
}

// The photo, and over it a sprite whose red square crosses the stage in 24 frames, looping.
const QByteArray &animatedBytes()
{
    static const QByteArray bytes = [] {
        SwfWriter w(QSizeF(1600, 1200), 24);
        w.defineJpeg(1, photo(), 85);
        w.defineBitmapRect(2, 1, QRectF(0, 0, 1600, 1200));
        w.defineRect(3, QRectF(0, 0, 100, 100), Qt::red);
        w.beginSprite(4);
        w.place(1, 3, QTransform::fromTranslate(spriteAt(0).x(), spriteAt(0).y()));
        w.showFrame();
        for (int f = 1; f < kSpriteFrames; ++f) {
            w.moveTo(1, QTransform::fromTranslate(spriteAt(f).x(), spriteAt(f).y()));
            w.showFrame();
        }
        w.endSprite();
        w.place(1, 2);
        w.place(2, 4);
        w.showFrame();
        return w.finish(SwfWriter::Compression::Zlib);
    }();
    return bytes;
}

// A 24-frame loop whose every frame puts the photo where it already is.
const QByteArray &equalFramesBytes()
{
    static const QByteArray bytes = [] {
        SwfWriter w(QSizeF(1600, 1200), 24);
        w.defineJpeg(1, photo(), 85);
        w.defineBitmapRect(2, 1, QRectF(0, 0, 1600, 1200));
        w.place(1, 2);
        w.showFrame();
        for (int f = 1; f < kSpriteFrames; ++f) {
            w.moveTo(1, QTransform());
            w.showFrame();
        }
        return w.finish(SwfWriter::Compression::Zlib);
    }();
    return bytes;
}

QImage &target()
{
    static QImage image(3200, 2400, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void BM_JpegDecodeAndDraw_Baseline(benchmark::State &state)
{
    for (auto _ : state) {
        QImage picture = QImage::fromData(jpegBytes(), "JPEG");
        QPainter p(&target());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(2, 2);
        p.drawImage(0, 0, picture);
        p.end();
        benchmark::DoNotOptimize(target().constBits());
    }
}

void BM_SwfLoadAndFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        SwfMovie movie;
        if (!movie.load(swfBytes()))
            state.SkipWithError("load failed");
        QPainter p(&target());
        p.scale(2, 2);
        movie.paint(&p);
        p.end();
        benchmark::DoNotOptimize(target().constBits());
    }
}

void BM_SwfFirstPaint(benchmark::State &state)
{
    SwfMovie movie;
    movie.load(swfBytes());
    for (auto _ : state) {
        movie.setPaintsBackground(false); // flipping the setting forces a fresh render
        movie.setPaintsBackground(true);
        QPainter p(&target());
        p.scale(2, 2);
        movie.paint(&p);
    }
}

// What a display frame costs the app: the clock moves the movie on, and the view repaints only
// when the movie says its frame changed.
void BM_SwfUnchangingDisplayFrame(benchmark::State &state)
{
    SwfMovie movie;
    movie.load(swfBytes());
    movie.setPaintsBackground(true);
    bool dirty = true;
    QObject::connect(&movie, &Movie::frameChanged, [&] { dirty = true; });
    for (auto _ : state) {
        movie.advance(1);
        if (dirty) {
            QPainter p(&target());
            p.scale(2, 2);
            movie.paint(&p);
            dirty = false;
        }
    }
}

// A repaint forced by something else on the same view (strokes drawn above the movie): the
// cached picture is copied, not rendered.
void BM_SwfCachedRepaint(benchmark::State &state)
{
    SwfMovie movie;
    movie.load(swfBytes());
    movie.setPaintsBackground(true);
    for (auto _ : state) {
        QPainter p(&target());
        p.scale(2, 2);
        movie.paint(&p);
    }
}

// The least an animated frame costs: the photo scaled to the view and the square over it.
void BM_AnimatedFrame_Baseline(benchmark::State &state)
{
    const QImage picture = QImage::fromData(jpegBytes(), "JPEG");
    int frame = 0;
    for (auto _ : state) {
        QPainter p(&target());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        p.drawImage(0, 0, picture);
        p.fillRect(QRectF(spriteAt(frame), QSizeF(100, 100)), Qt::red);
        p.end();
        frame = (frame + 1) % kSpriteFrames;
        benchmark::DoNotOptimize(target().constBits());
    }
}

// An animated movie as the app runs it: the clock's step, then the repaint it asks for.
void BM_SwfAnimatedDisplayFrame(benchmark::State &state)
{
    SwfMovie movie;
    movie.load(animatedBytes());
    movie.setPaintsBackground(true);
    bool dirty = true;
    int renders = 0;
    QObject::connect(&movie, &Movie::frameChanged, [&] { dirty = true; });
    for (auto _ : state) {
        movie.advance(1);
        if (dirty) {
            QPainter p(&target());
            p.scale(2, 2);
            movie.paint(&p);
            dirty = false;
            ++renders;
        }
    }
    state.counters["renders_per_frame"] = double(renders) / double(state.iterations());
}

void BM_SwfEqualFramesDisplayFrame(benchmark::State &state)
{
    SwfMovie movie;
    movie.load(equalFramesBytes());
    movie.setPaintsBackground(true);
    bool dirty = true;
    int renders = 0;
    QObject::connect(&movie, &Movie::frameChanged, [&] { dirty = true; });
    for (auto _ : state) {
        movie.advance(1);
        if (dirty) {
            QPainter p(&target());
            p.scale(2, 2);
            movie.paint(&p);
            dirty = false;
            ++renders;
        }
    }
    state.counters["renders_per_frame"] = double(renders) / double(state.iterations());
}

BENCHMARK(BM_JpegDecodeAndDraw_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwfLoadAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwfFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwfUnchangingDisplayFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwfCachedRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimatedFrame_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwfAnimatedDisplayFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwfEqualFramesDisplayFrame)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char *a, const char *b) {
        const double x = reporter.times[a], y = reporter.times[b];
        return y > 0 ? x / y : 0.0;
    };
    std::printf("load + first paint / JPEG decode + draw: %.2f\n",
                ratio("BM_SwfLoadAndFirstPaint", "BM_JpegDecodeAndDraw_Baseline"));
    std::printf("unchanging display frame / first paint: %.4f (goal <= 0.05)\n",
                ratio("BM_SwfUnchangingDisplayFrame", "BM_SwfFirstPaint"));
    std::printf("forced repaint from the cached picture / first paint: %.4f\n",
                ratio("BM_SwfCachedRepaint", "BM_SwfFirstPaint"));
    std::printf("animated display frame / Qt drawing the same picture: %.2f\n",
                ratio("BM_SwfAnimatedDisplayFrame", "BM_AnimatedFrame_Baseline"));
    std::printf("display frame of equal looping frames / first paint: %.4f\n",
                ratio("BM_SwfEqualFramesDisplayFrame", "BM_SwfFirstPaint"));
    return 0;
}
