/*
 * Simulates playback by moving frame counts. fill() requests blocks and adds their length to the
 * buffered count, while the samples go no further than the device's tap; advance() moves frames
 * from buffered to heard. After a short block the output completes once the buffer is empty, yet
 * it stays playing until stop() is called.
 */
#include "virtualaudiooutput.h"

#include "virtualaudiodevice.h"

VirtualAudioOutput::VirtualAudioOutput(VirtualAudioDevice *device, Request request)
    : AudioOutput(std::move(request))
    , m_device(device)
    , m_block(size_t(BlockFrames) * Channels)
{}

VirtualAudioOutput::~VirtualAudioOutput()
{
    if (m_device)
        m_device->detach(this);
}

void VirtualAudioOutput::start()
{
    if (m_playing)
        return;
    // The state is reset before fill(), which requests nothing unless the output is playing and
    // not ended.
    m_playing = true;
    m_ended = false;
    m_completed = false;
    m_heard = 0;
    m_buffered = 0;
    m_device->attach(this);
    fill();
}

void VirtualAudioOutput::stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    m_heard = 0;
    m_buffered = 0;
    m_device->detach(this);
}

void VirtualAudioOutput::fill()
{
    // The buffer may exceed its target: one frame short of two blocks still requests a whole
    // block.
    while (m_playing && !m_ended && m_buffered < VirtualAudioDevice::BufferFrames) {
        const int n = request(m_block.data(), BlockFrames);
        if (n > 0 && m_device->tap())
            m_device->tap()(m_block.data(), n);
        m_buffered += n;
        if (n < BlockFrames)
            m_ended = true;
    }
}

void VirtualAudioOutput::advance(qint64 frames)
{
    while (frames > 0 && m_playing) {
        // Play in block-sized steps, so that a long step refills the buffer as a device would.
        const qint64 take = std::min<qint64>({frames, m_buffered, BlockFrames});
        m_heard += take;
        m_buffered -= take;
        frames -= take;
        fill();
        if (m_ended && m_buffered == 0) {
            // Later calls to advance() reach this point again, so the flag keeps complete() to one
            // emission per start.
            if (!m_completed) {
                m_completed = true;
                Q_EMIT complete(); // may stop or destroy this output: touch nothing after it
            }
            return;
        }
        // A step that took nothing leaves the frame count unchanged, and the loop would not end.
        if (take == 0)
            return;
    }
}
