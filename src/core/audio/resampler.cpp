#include "resampler.h"

#include <cmath>
#include <numeric>

namespace {
constexpr int Half = 16; // taps on each side of the source position
constexpr int Taps = 2 * Half;
} // namespace

Resampler::Resampler(int sourceRate, int targetRate)
    : m_sourceRate(sourceRate)
    , m_targetRate(targetRate)
    , m_step(std::gcd(sourceRate, targetRate))
{
    m_phases = targetRate / m_step;
    // Cut-off in cycles per source frame. Going up, at the source's Nyquist frequency: the filter
    // then passes the source frames themselves unchanged (phase 0 is a plain copy, half the output
    // frames at 22,050 Hz). Going down, a little below the target's.
    const double cutoff = sourceRate < targetRate ? 0.5 : 0.5 * double(targetRate) / sourceRate * 0.95;
    m_copyPhaseZero = sourceRate < targetRate;
    m_kernel.resize(size_t(m_phases) * Taps * 2);
    for (int p = 0; p < m_phases; ++p) {
        const double fraction = double(p) / m_phases;
        std::vector<double> row(Taps);
        double sum = 0;
        for (int j = 0; j < Taps; ++j) {
            // Tap j reads source frame (index - Half + 1 + j); its distance from the exact position.
            const double t = double(j - Half + 1) - fraction;
            const double x = 2 * cutoff * t;
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double w = 0.5 * (1 + std::cos(M_PI * t / Half)); // Hann over the span
            row[size_t(j)] = 2 * cutoff * sinc * w;
            sum += row[size_t(j)];
        }
        // Each tap twice, for left and right: the sum runs over contiguous interleaved frames.
        float *pairs = &m_kernel[size_t(p) * Taps * 2];
        for (int j = 0; j < Taps; ++j)
            pairs[2 * j] = pairs[2 * j + 1] = float(row[size_t(j)] / sum); // unity gain at every phase
    }
}

qint64 Resampler::outputLength(qint64 sourceLength) const
{
    return (sourceLength * m_targetRate + m_sourceRate - 1) / m_sourceRate;
}

qint64 Resampler::firstSourceFrame(qint64 outputFrame) const
{
    return outputFrame * m_sourceRate / m_targetRate - Half + 1;
}

qint64 Resampler::lastSourceFrame(qint64 outputFrame) const
{
    return outputFrame * m_sourceRate / m_targetRate + Half;
}

void Resampler::process(const float *source, qint64 sourceStart, qint64 outputFrame, float *out,
                        int frames) const
{
    for (int i = 0; i < frames; ++i) {
        const qint64 k = outputFrame + i;
        const qint64 position = k * m_sourceRate;
        const qint64 index = position / m_targetRate;
        const int phase = int((position % m_targetRate) / m_step);
        const float *s = source + 2 * (index - Half + 1 - sourceStart);
        if (phase == 0 && m_copyPhaseZero) {
            out[2 * i] = s[2 * (Half - 1)];
            out[2 * i + 1] = s[2 * (Half - 1) + 1];
            continue;
        }
        const float *pairs = &m_kernel[size_t(phase) * Taps * 2];
        // Eight lanes, even ones left, odd ones right: written so the compiler vectorises it.
        float acc[8] = {};
        for (int j = 0; j < 2 * Taps; j += 8) {
            for (int m = 0; m < 8; ++m)
                acc[m] += pairs[j + m] * s[j + m];
        }
        out[2 * i] = (acc[0] + acc[4]) + (acc[2] + acc[6]);
        out[2 * i + 1] = (acc[1] + acc[5]) + (acc[3] + acc[7]);
    }
}
