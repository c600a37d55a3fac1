/*
 * Serves byte reads of any size out of fixed-size blocks of samples. readData() asks the request
 * for a new block only when the current one is used up. A block shorter than BlockFrames marks the
 * end, and its remaining frames are still served before the stream counts as drained.
 */
#include "sinkpullstream.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr qint64 FrameBytes = AudioOutput::Channels * sizeof(float);
}

SinkPullStream::SinkPullStream(AudioOutput::Request request, QObject *parent)
    : QIODevice(parent)
    , m_request(std::move(request))
    , m_block(size_t(AudioOutput::BlockFrames) * AudioOutput::Channels)
{}

qint64 SinkPullStream::bytesAvailable() const
{
    // Until the end is known, one more block is promised, so a reader sees data even before the
    // first request.
    const qint64 pending = qint64(m_pendingFrames - m_pending) * FrameBytes;
    return m_ended ? pending + QIODevice::bytesAvailable()
                   : pending + AudioOutput::BlockFrames * FrameBytes + QIODevice::bytesAvailable();
}

qint64 SinkPullStream::readData(char *data, qint64 maxlen)
{
    // Only whole frames are handed over: at 8 bytes a stereo float frame, a read of 20 bytes gets
    // 2 frames, 16 bytes.
    qint64 frames = maxlen / FrameBytes;
    qint64 written = 0;
    while (frames > 0) {
        if (m_pending == m_pendingFrames) {
            if (m_ended)
                break;
            m_pendingFrames = m_request(m_block.data(), AudioOutput::BlockFrames);
            m_pending = 0;
            if (m_pendingFrames < AudioOutput::BlockFrames)
                m_ended = true;
            if (m_pendingFrames == 0)
                break;
        }
        const int take = int(std::min<qint64>(frames, m_pendingFrames - m_pending));
        std::memcpy(data + written * FrameBytes, m_block.data() + m_pending * AudioOutput::Channels,
                    size_t(take) * FrameBytes);
        m_pending += take;
        written += take;
        frames -= take;
    }
    m_pulled += written;
    return written * FrameBytes;
}
