// Cost of the narration clock, each figure as a ratio against its baseline measured in the same
// run: the feeder against SoundTouch alone, the whole chain against Rubber Band, the decoder by
// position against a bare libmpg123 decode, a seek against one steady block.
#include "audio/mp3source.h"
#include "audio/samplefeeder.h"
#include "audio/simpleplayer.h"
#include "audio/virtualaudiodevice.h"
#include "narrationworkload.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <mpg123.h>
#include <random>
#include <rubberband/RubberBandStretcher.h>
#include <soundtouch/SoundTouch.h>

using namespace NarrationWorkload;

namespace {
// In frames, not samples: 2,646,000 stereo frames, so buffers of interleaved floats need twice as
// many elements.
constexpr qint64 Minute = 60LL * 44100;

// Wall time of one call of f on the steady clock, which changes of the system time cannot move.
// The result of f is dropped, so callers wrap work whose result nobody uses in DoNotOptimize.
template <typename F> double seconds(F &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Loads each of the two formats at most once per process and hands the same object to the
// benchmarks that ask for it. A failure leaves the slot null, so the next call tries again and
// callers must check for null.
std::shared_ptr<Mp3Source> tenMinuteSource(bool mono22k)
{
    static std::shared_ptr<Mp3Source> sources[2];
    auto &s = sources[mono22k ? 1 : 0];
    if (!s) {
        const QByteArray bytes = tenMinutes(mono22k);
        if (!bytes.isEmpty())
            s = Mp3Source::load(bytes);
    }
    return s;
}

// One minute of the narration, decoded, so that stretching is measured without decoding.
std::shared_ptr<PcmSource> oneMinutePcm()
{
    // Kept until the process ends: 2,646,000 frames of two 4-byte floats are about 21 MB.
    static std::shared_ptr<PcmSource> pcm;
    if (!pcm) {
        if (auto source = tenMinuteSource(false))
            pcm = std::make_shared<PcmSource>(decode(*source, Minute));
    }
    return pcm;
}

// The baseline: SoundTouch with the same settings, fed the same samples in the same blocks (in
// 8192 frames, out 4096 at a time), flushed at the end.
void soundTouchAlone(const PcmSource &pcm, double tempo, std::vector<float> &out)
{
    soundtouch::SoundTouch st;
    // The same configure call as in throughFeeder; the two must stay alike, or the ratio would
    // compare different stretching settings.
    SimplePlayer::configure(st);
    st.setTempo(tempo);
    const qint64 n = pcm.length();
    // Whole blocks only. For one minute that is 322 blocks of 8192 frames, and the remaining 8176
    // are put in after the loop.
    for (qint64 at = 0; at + SampleFeeder::ReadFrames <= n; at += SampleFeeder::ReadFrames) {
        st.putSamples(pcm.data() + at * 2, SampleFeeder::ReadFrames);
        // Takes samples out only when a full 4096 frames are ready, which is just what out can
        // hold. Each block overwrites the one before, as nobody listens to the result.
        while (st.numSamples() >= 4096)
            st.receiveSamples(out.data(), 4096);
    }
    st.putSamples(pcm.data() + (n - n % SampleFeeder::ReadFrames) * 2, uint(n % SampleFeeder::ReadFrames));
    st.flush();
    // After the flush the rest comes out in blocks that may be short; a count of zero ends it.
    while (st.receiveSamples(out.data(), 4096) > 0) {
    }
}

// The feeder answering 4096-frame requests until the narration is used up.
qint64 throughFeeder(std::shared_ptr<NarrationSource> source, double tempo, std::vector<float> &out)
{
    soundtouch::SoundTouch st;
    SimplePlayer::configure(st);
    st.setTempo(tempo);
    // The feeder gets a bare pointer to st, so st is declared first and is destroyed after it.
    SampleFeeder feeder(std::move(source), &st);
    qint64 total = 0;
    int n;
    do {
        n = feeder.answer(out.data(), 4096);
        total += n;
    } while (n == 4096);
    return total;
}

void BM_FeederAgainstSoundTouch(benchmark::State &state)
{
    quietLog();
    // Benchmark arguments are whole numbers, so the tempo is passed in per cent: 50 becomes 0.5.
    const double tempo = state.range(0) / 100.0;
    auto pcm = oneMinutePcm();
    if (!pcm) {
        state.SkipWithError(qPrintable(error()));
        return;
    }
    std::vector<float> out(4096 * 2);
    double feeder = 0, alone = 0;
    for (auto _ : state) {
        // The baseline runs in every iteration right beside the measured code, so that a change in
        // the machine's speed meets both. Only the feeder's time goes to SetIterationTime.
        alone += seconds([&] { soundTouchAlone(*pcm, tempo, out); });
        const double t = seconds([&] { benchmark::DoNotOptimize(throughFeeder(pcm, tempo, out)); });
        feeder += t;
        state.SetIterationTime(t);
    }
    // Seconds of narration put in, not of stretched sound that came out, so the figures for
    // different tempos share one scale. One minute in 5 iterations is 300 s; 0.6 s spent in the
    // feeder would then read as 2 ms per second.
    const double narrationSeconds = double(pcm->length()) / 44100 * double(state.iterations());
    state.counters["feeder_ms_per_s"] = feeder / narrationSeconds * 1000;
    state.counters["soundtouch_ms_per_s"] = alone / narrationSeconds * 1000;
    state.counters["ratio"] = feeder / alone;
}
// Manual time makes the library report the values given to SetIterationTime; otherwise the
// baseline, which runs in the same loop, would be counted too.
BENCHMARK(BM_FeederAgainstSoundTouch)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Rubber Band in real-time mode on the same decoded blocks: the peer one might use instead.
qint64 throughRubberBand(NarrationSource &source, double tempo, std::vector<float> &out)
{
    using RubberBand::RubberBandStretcher;
    // Rubber Band takes the ratio of output length to input length, the inverse of a tempo: tempo
    // 2 gives 0.5. The last argument keeps the pitch.
    RubberBandStretcher rb(44100, 2, RubberBandStretcher::OptionProcessRealTime, 1.0 / tempo, 1.0);
    // Must cover the largest block handed to process below, which is ReadFrames.
    rb.setMaxProcessSize(SampleFeeder::ReadFrames);
    std::vector<float> in(SampleFeeder::ReadFrames * 2), left(SampleFeeder::ReadFrames),
        right(SampleFeeder::ReadFrames), outLeft(4096), outRight(4096);
    // Rubber Band works on one array per channel, while the sources deliver left and right
    // interleaved; hence the copying before and after each block.
    float *inputs[2] = {left.data(), right.data()};
    float *outputs[2] = {outLeft.data(), outRight.data()};
    qint64 at = 0, total = 0;
    bool last = false;
    while (!last) {
        const int n = source.read(at, in.data(), SampleFeeder::ReadFrames);
        at += n;
        // A short read is taken as the end. If the length were an exact multiple of ReadFrames,
        // the last block would have 0 frames and still carry the final flag, which lets the
        // stretcher give out what it holds.
        last = n < SampleFeeder::ReadFrames;
        for (int i = 0; i < n; ++i) {
            left[size_t(i)] = in[size_t(2 * i)];
            right[size_t(i)] = in[size_t(2 * i + 1)];
        }
        rb.process(inputs, size_t(n), last);
        int available;
        // available() is 0 when more input is needed and -1 once everything has been retrieved;
        // both end the loop.
        while ((available = rb.available()) > 0) {
            // Capped at 4096, the size of outLeft and outRight; a larger amount is fetched over
            // several rounds.
            const size_t got = rb.retrieve(outputs, size_t(std::min(available, 4096)));
            for (size_t i = 0; i < got; ++i) {
                out[2 * i] = outLeft[i];
                out[2 * i + 1] = outRight[i];
            }
            total += qint64(got);
        }
    }
    return total;
}

void BM_ChainAgainstRubberBand(benchmark::State &state)
{
    quietLog();
    const double tempo = state.range(0) / 100.0;
    auto mp3 = tenMinuteSource(false);
    if (!mp3) {
        state.SkipWithError(qPrintable(error()));
        return;
    }
    // Ends the ten-minute file after one minute. Both sides read through this object, so both pay
    // for decoding the MP3 as well as for stretching.
    auto minute = std::make_shared<LimitedSource>(mp3, Minute);
    std::vector<float> out(4096 * 2);
    double chain = 0, rubberBand = 0;
    for (auto _ : state) {
        rubberBand += seconds([&] { benchmark::DoNotOptimize(throughRubberBand(*minute, tempo, out)); });
        const double t = seconds([&] { benchmark::DoNotOptimize(throughFeeder(minute, tempo, out)); });
        chain += t;
        state.SetIterationTime(t);
    }
    const double narrationSeconds = 60.0 * double(state.iterations());
    state.counters["chain_ms_per_s"] = chain / narrationSeconds * 1000;
    state.counters["rubberband_ms_per_s"] = rubberBand / narrationSeconds * 1000;
    state.counters["ratio"] = chain / rubberBand;
}
BENCHMARK(BM_ChainAgainstRubberBand)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A bare libmpg123 decode of the whole file from memory, front to back, float output; with
// forced44k, libmpg123's own (crude) conversion to 44.1 kHz stereo.
qint64 bareDecode(const QByteArray &bytes, bool forced44k = false)
{
    mpg123_handle *h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the list of accepted output formats, so that only those added below can be chosen.
    mpg123_format_none(h);
    const long *rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    if (forced44k) {
        mpg123_param(h, MPG123_FORCE_RATE, 44100, 0);
        mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    } else {
        // Accepts every rate in mono and stereo, so the file comes out in its own format and only
        // the sample encoding is fixed.
        for (size_t i = 0; i < count; ++i)
            mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    mpg123_open_feed(h);
    mpg123_feed(h, reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
    // Eight bytes per frame hold two channels of 4-byte floats; a mono file fits twice as many
    // frames.
    std::vector<unsigned char> buffer(SampleFeeder::ReadFrames * 8);
    qint64 total = 0;
    for (;;) {
        size_t done = 0;
        // MPG123_NEW_FORMAT only announces the output format and is no end. The bytes are added
        // before the code is looked at, because the read that runs out of input can still deliver
        // some.
        const int code = mpg123_read(h, buffer.data(), buffer.size(), &done);
        total += qint64(done);
        if (code != MPG123_OK && code != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_delete(h);
    return total;
}

void BM_DecoderAgainstBareMpg123(benchmark::State &state)
{
    quietLog();
    const bool mono22k = state.range(0) == 1;
    const QByteArray bytes = tenMinutes(mono22k);
    auto source = tenMinuteSource(mono22k);
    if (!source) {
        state.SkipWithError(qPrintable(error()));
        return;
    }
    std::vector<float> out(SampleFeeder::ReadFrames * 2);
    double ours = 0, bare = 0, forced = 0;
    for (auto _ : state) {
        bare += seconds([&] { benchmark::DoNotOptimize(bareDecode(bytes)); });
        // For the mono file our side also converts to 44.1 kHz stereo, which the plain decode does
        // not. This second baseline includes such a conversion, so the two ratios can be read side
        // by side.
        if (mono22k)
            forced += seconds([&] { benchmark::DoNotOptimize(bareDecode(bytes, true)); });
        const double t = seconds([&] {
            // Reads by position, in the feeder's pieces, after a seek to the start.
            for (qint64 at = 0; at < source->length(); at += SampleFeeder::ReadFrames)
                benchmark::DoNotOptimize(source->read(at, out.data(), SampleFeeder::ReadFrames));
        });
        ours += t;
        state.SetIterationTime(t);
    }
    // The file lasts ten minutes, hence the division by 10 to get milliseconds per minute of
    // narration.
    state.counters["ours_ms_per_min"] = ours / double(state.iterations()) / 10 * 1000;
    state.counters["bare_ms_per_min"] = bare / double(state.iterations()) / 10 * 1000;
    state.counters["ratio"] = ours / bare;
    if (mono22k) // the same output format from libmpg123's own rate conversion
        state.counters["ratio_to_mpg123_44k"] = ours / forced;
    state.SetLabel(mono22k ? "22.05 kHz mono, resampled to 44.1 kHz stereo" : "44.1 kHz stereo");
}
BENCHMARK(BM_DecoderAgainstBareMpg123)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Opening: the full frame index (mpg123_scan) against decoding the file once.
void BM_LoadAgainstBareMpg123(benchmark::State &state)
{
    quietLog();
    const QByteArray bytes = tenMinutes(false);
    if (bytes.isEmpty()) {
        state.SkipWithError(qPrintable(error()));
        return;
    }
    double load = 0, bare = 0;
    for (auto _ : state) {
        bare += seconds([&] { benchmark::DoNotOptimize(bareDecode(bytes)); });
        // Builds a new source each time instead of using the cached one from tenMinuteSource. The
        // source is a temporary, so releasing it falls within the measured time too.
        const double t = seconds([&] { benchmark::DoNotOptimize(Mp3Source::load(bytes)); });
        load += t;
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = load / bare;
}
BENCHMARK(BM_LoadAgainstBareMpg123)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A seek while playing (pause, move the feeder, restart the output, which at once asks for its
// first blocks) at random places of the ten minutes, against one steady block.
void BM_SeekAgainstSteadyBlock(benchmark::State &state)
{
    quietLog();
    auto source = tenMinuteSource(state.range(0) == 1);
    if (!source) {
        state.SkipWithError(qPrintable(error()));
        return;
    }
    // The benchmark moves this device on itself, through advance, so it can time a single block.
    VirtualAudioDevice device(VirtualAudioDevice::Pacing::Manual);
    SimplePlayer player(source, &device);
    player.setTempo(1.5);
    player.play();
    // A fixed seed, so both formats are sought at the same sequence of random draws.
    std::mt19937 random(7);
    // Positions are in milliseconds: 26,460,000 frames / 44.1 = 600,000 ms. The last second is
    // left out so that narration remains after a seek: the five blocks asked for below are 20,480
    // frames, about 0.46 s, which at tempo 1.5 use up about 0.7 s.
    std::uniform_real_distribution<double> place(0, double(source->length()) / 44.1 - 1000);
    double seek = 0, steady = 0, worst = 0;
    for (auto _ : state) {
        const double p = place(random);
        const double t = seconds([&] { player.setPosition(p); });
        seek += t;
        // Kept beside the mean, which would hide a single slow seek among 200.
        worst = std::max(worst, t);
        state.SetIterationTime(t);
        device.advance(4096 * 4); // settle into steady play
        steady += seconds([&] { device.advance(4096); });
    }
    state.counters["seek_ms"] = seek / double(state.iterations()) * 1000;
    state.counters["worst_seek_ms"] = worst * 1000;
    state.counters["steady_block_ms"] = steady / double(state.iterations()) * 1000;
    state.counters["ratio"] = seek / steady;
    state.SetLabel(state.range(0) == 1 ? "22.05 kHz mono" : "44.1 kHz stereo");
}
BENCHMARK(BM_SeekAgainstSteadyBlock)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
