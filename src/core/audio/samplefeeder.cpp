/*
 * Answers the output's requests by gathering narration frames into full blocks, passing them
 * through SoundTouch and collecting the result in one buffer. The cursor parts the frames already
 * handed over from those still ahead. m_delivered counts what was handed over across seeks, and
 * setOutputPosition() turns it back to what was heard.
 */
#include "samplefeeder.h"

#include "narrationsource.h"

#include <algorithm>
#include <cstring>
#include <soundtouch/SoundTouch.h>

SampleFeeder::SampleFeeder(std::shared_ptr<NarrationSource> sound, soundtouch::SoundTouch *soundTouch)
    : m_sound(std::move(sound))
    , m_soundTouch(soundTouch)
    , m_input(size_t(ReadFrames) * 2)
{}

SampleFeeder::~SampleFeeder() = default;

void SampleFeeder::receive()
{
    const int available = int(m_soundTouch->numSamples());
    if (available <= 0)
        return;
    // The buffer does not shrink here; m_outputFrames, not its size, tells how much of it is
    // valid.
    if (m_output.size() < size_t(m_outputFrames + available) * 2)
        m_output.resize(size_t(m_outputFrames + available) * 2);
    m_outputFrames +=
        int(m_soundTouch->receiveSamples(m_output.data() + m_outputFrames * 2, uint(available)));
}

int SampleFeeder::answer(float *out, int n)
{
    if (!m_sound)
        return 0;
    while (m_outputFrames < m_cursor + n && !m_flushed) {
        const int want = ReadFrames - m_inputFrames;
        const int got = m_sound->read(m_sourcePosition, m_input.data() + m_inputFrames * 2, want);
        m_sourcePosition += got;
        m_inputFrames += got;
        // A short read means the end. If the length is an exact multiple of 8,192, the final read
        // gives 0 and only the flush remains to be done.
        if (m_inputFrames < ReadFrames) {
            // The narration is used up: push its tail and what SoundTouch still holds to the
            // output, so that the last fraction of a second is heard too.
            if (m_inputFrames > 0)
                m_soundTouch->putSamples(m_input.data(), uint(m_inputFrames));
            m_inputFrames = 0;
            m_soundTouch->flush();
            receive();
            m_flushed = true;
            break;
        }
        m_soundTouch->putSamples(m_input.data(), uint(m_inputFrames));
        m_inputFrames = 0;
        receive();
    }
    const int handed = std::max(0, std::min(n, m_outputFrames - m_cursor));
    if (handed > 0) // with nothing decoded yet the buffer may have no storage at all
        std::memcpy(out, m_output.data() + m_cursor * 2, size_t(handed) * 2 * sizeof(float));
    const int cursor = m_cursor + handed;
    // With the cursor at 20,000 and 4,096 frames handed over, it reaches 24,096: the oldest 2,046
    // are dropped and it settles at 22,050.
    const int drop = std::max(0, cursor - HistoryFrames);
    if (drop > 0) {
        std::memmove(m_output.data(), m_output.data() + drop * 2,
                     size_t(m_outputFrames - drop) * 2 * sizeof(float));
        m_outputFrames -= drop;
    }
    m_cursor = cursor - drop;
    m_delivered += handed;
    return handed;
}

void SampleFeeder::setSourcePosition(qint64 frame)
{
    // m_delivered is left alone, because output time runs on across a seek.
    m_sourcePosition = std::max<qint64>(0, frame);
    m_soundTouch->clear();
    m_inputFrames = 0;
    m_outputFrames = 0;
    m_cursor = 0;
    m_flushed = false;
}

void SampleFeeder::setOutputPosition(qint64 heardFrames)
{
    const qint64 heard = std::clamp<qint64>(heardFrames, 0, m_delivered);
    // With 50,000 delivered and 47,000 heard, the cursor steps back 3,000 frames and the next
    // request gets those again. If the history is shorter than that, the cursor stops at 0.
    const qint64 back = m_delivered - heard;
    m_cursor = int(std::max<qint64>(0, m_cursor - back));
    m_delivered = heard;
}

void SampleFeeder::clear()
{
    // This also clears SoundTouch, which must therefore still exist. Later requests get 0 frames,
    // as the narration is released below.
    setSourcePosition(0);
    m_delivered = 0;
    m_output.clear();
    m_output.shrink_to_fit();
    m_sound.reset();
}
