// Drawn-lesson benchmarks; each subject is quoted as a ratio to its baseline measured in the same
// run (printed after the table).
#include "lessonworkloads.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Times lesson parsing, seeking and frame drawing, then divides the CPU time of one benchmark by
// that of another. The lesson text and the seek fixture are built on first use and kept for the
// whole run, so several benchmarks work on the same objects. RatioReporter gathers times by name
// while the library runs, and main looks them up afterwards.
const QString &documentText()
{
    static const QString xml = LessonWorkloads::lessonXml(5000);
    return xml;
}

void BM_ParseDocument(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LessonWorkloads::parse(documentText()));
}

void BM_BareXmlPass(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LessonWorkloads::bareXmlPass(documentText()));
}

LessonWorkloads::Seek &seek()
{
    static LessonWorkloads::Seek s(5000);
    return s;
}

void BM_SeekToEnd(benchmark::State &state)
{
    // The fixture is shared with BM_NaiveStroke, so each benchmark sets its own position before it
    // measures.
    LessonWorkloads::Seek &s = seek();
    for (auto _ : state) {
        state.PauseTiming();
        s.seekTo(0); // from an empty canvas, as after a seek back to the start
        state.ResumeTiming();
        s.seekTo(s.end());
    }
}

void BM_NaiveStroke(benchmark::State &state)
{
    LessonWorkloads::Seek &s = seek();
    s.seekTo(s.end());
    for (auto _ : state)
        s.naiveStroke();
}

void BM_AnimationFrame(benchmark::State &state)
{
    LessonWorkloads::Frame f(int(state.range(0)));
    for (auto _ : state)
        f.frame();
}

// Keeps every run's CPU time per iteration, to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Times are in each benchmark's own unit, so both sides of a ratio must be registered with the
    // same one.
    std::map<std::string, double> cpu;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The name includes the argument, as in BM_AnimationFrame/50; a later run of the same name
        // replaces the earlier figure.
        for (const Run &r : runs)
            cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareXmlPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationFrame)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char *subject, const char *base, const char *goal) {
        // A filter on the command line can leave a benchmark out; count() checks that without
        // inserting a zero entry as operator[] would.
        if (reporter.cpu.count(subject) && reporter.cpu.count(base) && reporter.cpu[base] > 0)
            std::printf("%-28s / %-26s = %.3f  (goal %s)\n", subject, base,
                        reporter.cpu[subject] / reporter.cpu[base], goal);
    };
    ratio("BM_ParseDocument", "BM_BareXmlPass", "<= 2");
    ratio("BM_SeekToEnd", "BM_NaiveStroke", "<= 0.1");
    ratio("BM_AnimationFrame/5000", "BM_AnimationFrame/50", "<= 1.2, and < 1 ms");
    benchmark::Shutdown();
    return 0;
}
