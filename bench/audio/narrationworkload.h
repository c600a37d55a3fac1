#pragma once

#include "audio/narrationsource.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// Inputs of the narration benchmarks.
namespace NarrationWorkload {
// A ten-minute narration (the Turkish sentence fixture said over and over), 44.1 kHz stereo
// 64 kbit/s, or 22.05 kHz mono; made once with sox and lame into the temporary folder. Empty when
// those tools are missing.
QByteArray tenMinutes(bool mono22k = false);
QString error();

// Drops the clock's debug lines, which would fill the benchmark's table.
void quietLog();

// Resident memory of this process, bytes.
qint64 residentBytes();

// Decoded frames held in memory (only the benchmarks do that).
class PcmSource : public NarrationSource
{
public:
    explicit PcmSource(std::vector<float> frames)
        : m_frames(std::move(frames))
    {}
    qint64 length() const override { return qint64(m_frames.size() / 2); }
    int read(qint64 frame, float *out, int frames) override;
    const float *data() const { return m_frames.data(); }

private:
    std::vector<float> m_frames;
};

// The first `frames` frames of another source.
class LimitedSource : public NarrationSource
{
public:
    LimitedSource(std::shared_ptr<NarrationSource> source, qint64 frames)
        : m_source(std::move(source))
        , m_length(std::min(frames, m_source->length()))
    {}
    qint64 length() const override { return m_length; }
    int read(qint64 frame, float *out, int frames) override;

private:
    std::shared_ptr<NarrationSource> m_source;
    qint64 m_length;
};

std::vector<float> decode(NarrationSource &source, qint64 frames);
} // namespace NarrationWorkload
