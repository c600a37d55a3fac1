#pragma once

#include <QtGlobal>
#include <vector>

// Converts stereo float frames from a narration's own rate to the output rate with a windowed-sinc
// filter. Output frame k sits at source time k * sourceRate / targetRate, so any output frame can
// be computed from a window of source frames around it: a seek lands on the exact frame.
class Resampler
{
public:
    explicit Resampler(int sourceRate, int targetRate = 44100);

    int sourceRate() const { return m_sourceRate; }
    int targetRate() const { return m_targetRate; }

    qint64 outputLength(qint64 sourceLength) const;
    // The source frames output frame k is made of: firstSourceFrame(k) .. lastSourceFrame(k).
    qint64 firstSourceFrame(qint64 outputFrame) const;
    qint64 lastSourceFrame(qint64 outputFrame) const;

    // Writes `frames` output frames from outputFrame on. `source` holds interleaved stereo frames
    // from sourceStart on and covers every frame those outputs need (zeros beyond the narration).
    void process(const float *source, qint64 sourceStart, qint64 outputFrame, float *out, int frames) const;

private:
    int m_sourceRate;
    int m_targetRate;
    int m_phases;                 // distinct fractional positions: targetRate / gcd
    int m_step;                   // gcd of the two rates
    bool m_copyPhaseZero = false; // going up: output frames on a source frame are that frame
    std::vector<float> m_kernel;  // m_phases rows of Taps coefficients, each given twice (L, R)
};
