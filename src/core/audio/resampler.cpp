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
    // Cut-off below the lower of the two Nyquist frequencies, in cycles per source frame.
    const double cutoff = 0.5 * std::min(1.0, double(targetRate) / sourceRate) * 0.95;
    m_kernel.resize(size_t(m_phases) * Taps);
    for (int p = 0; p < m_phases; ++p) {
        const double fraction = double(p) / m_phases;
        float *row = &m_kernel[size_t(p) * Taps];
        double sum = 0;
        for (int j = 0; j < Taps; ++j) {
            // Tap j reads source frame (index - Half + 1 + j); its distance from the exact position.
            const double t = double(j - Half + 1) - fraction;
            const double x = 2 * cutoff * t;
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double w = 0.5 * (1 + std::cos(M_PI * t / Half)); // Hann over the span
            row[j] = float(2 * cutoff * sinc * w);
            sum += row[j];
        }
        for (int j = 0; j < Taps; ++j)
            row[j] = float(row[j] / sum); // unity gain at every phase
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
        const float *row = &m_kernel[size_t(phase) * Taps];
        const float *s = source + 2 * (index - Half + 1 - sourceStart);
        float left = 0, right = 0;
        for (int j = 0; j < Taps; ++j) {
            left += row[j] * s[2 * j];
            right += row[j] * s[2 * j + 1];
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
}
