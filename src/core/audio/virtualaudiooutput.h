#pragma once

#include "audiooutput.h"

#include <vector>

class VirtualAudioDevice;

// One output stream of a VirtualAudioDevice. Like a device it keeps a buffer of frames handed over
// but not yet heard, refilled block by block as the clock moves on.
class VirtualAudioOutput : public AudioOutput
{
    Q_OBJECT
public:
    VirtualAudioOutput(VirtualAudioDevice *device, Request request);
    ~VirtualAudioOutput() override;

    void start() override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    qint64 position() const override { return m_heard; }
    qint64 buffered() const { return m_buffered; } // handed over, not yet heard

    // Plays up to `frames` frames of the buffer, refills it, and completes after the last block.
    void advance(qint64 frames);

private:
    void fill();

    VirtualAudioDevice *m_device;
    bool m_playing = false;
    bool m_ended = false; // the last (short) block has been handed over
    bool m_completed = false;
    qint64 m_heard = 0;
    qint64 m_buffered = 0;
    std::vector<float> m_block;
};
