// Resident memory of a ten-minute narration played through the whole clock, against the size of
// its MP3 (the bytes that must be held anyway). Its own executable, so that nothing freed earlier
// in the process hides the growth.
#include "audio/mp3source.h"
#include "audio/simpleplayer.h"
#include "audio/virtualaudiodevice.h"
#include "narrationworkload.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <limits>

using namespace NarrationWorkload;

namespace {
void playThrough(std::shared_ptr<Mp3Source> source, qint64 frames, qint64 *peak)
{
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    SimplePlayer player(source, &device);
    player.setTempo(2);
    player.play();
    for (qint64 at = 0; at < frames && player.playing(); at += 4096) {
        device.advance(4096);
        if (peak && (at / 4096) % 64 == 0)
            *peak = std::max(*peak, residentBytes());
        if (at == 44100 * 60) {
            player.setPosition(30000); // a seek back, and on at another tempo
            player.setTempo(1.75);
        }
    }
}

void BM_ResidentMemoryTenMinutes(benchmark::State &state)
{
    quietLog();
    // Warm up on a short file, so that code pages and the allocator's first arenas are counted
    // in the baseline, not in the narration.
    {
        QFile f(QStringLiteral(QOR_SOURCE_TREE "/tests/data/audio/sentence-44k-stereo.mp3"));
        f.open(QIODevice::ReadOnly);
        playThrough(Mp3Source::load(f.readAll()), 44100 * 20, nullptr);
    }
    for (auto _ : state) {
        const qint64 before = residentBytes();
        const QByteArray bytes = tenMinutes(false);
        auto source = bytes.isEmpty() ? nullptr : Mp3Source::load(bytes);
        if (!source) {
            state.SkipWithError(qPrintable(error()));
            return;
        }
        qint64 peak = residentBytes();
        // All of it, to the end: the clock holds nothing that grows with the position.
        playThrough(source, std::numeric_limits<qint64>::max() / 2, &peak);
        const double mp3 = double(bytes.size());
        const double growth = double(peak - before);
        state.counters["mp3_MB"] = mp3 / 1048576;
        state.counters["rss_growth_MB"] = growth / 1048576;
        state.counters["beyond_mp3_MB"] = (growth - mp3) / 1048576;
        state.counters["ratio"] = growth / mp3;
    }
}
BENCHMARK(BM_ResidentMemoryTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
