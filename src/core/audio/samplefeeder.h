#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

class NarrationSource;
namespace soundtouch {
class SoundTouch;
}

// Stands between the narration, SoundTouch and the output: reads the narration in pieces of at most
// 8192 frames, time-stretches them, and answers the output's requests from SoundTouch's output.
// Up to half a second already handed over stays before the cursor, so that a pause can step back
// to what was really heard.
class SampleFeeder
{
public:
    static constexpr int ReadFrames = 8192;
    static constexpr int HistoryFrames = 22050;

    SampleFeeder(std::shared_ptr<NarrationSource> sound, soundtouch::SoundTouch *soundTouch);
    ~SampleFeeder();

    // Answers one request: hands up to n frames to out and returns how many. Fewer than n means
    // the narration is used up.
    int answer(float *out, int n);

    qint64 sourcePosition() const { return m_sourcePosition; }
    // Moves the next read to `frame`, clearing SoundTouch's buffers and the history.
    void setSourcePosition(qint64 frame);

    qint64 delivered() const { return m_delivered; }
    // Tells how many frames have really been heard in all: the frames handed over after those are
    // handed over again (as far as the history reaches back).
    void setOutputPosition(qint64 heardFrames);

    int cursor() const { return m_cursor; }
    void clear();

private:
    void receive();

    std::shared_ptr<NarrationSource> m_sound;
    soundtouch::SoundTouch *m_soundTouch;
    qint64 m_sourcePosition = 0;
    std::vector<float> m_input; // ReadFrames frames
    int m_inputFrames = 0;
    std::vector<float> m_output; // stretched frames: history, then the cursor, then those ahead
    int m_outputFrames = 0;
    int m_cursor = 0;
    qint64 m_delivered = 0;
    bool m_flushed = false; // the narration's tail has been pushed through SoundTouch
};
