#pragma once

#include <QtGlobal>

// A narration read by frame position: 44,100 Hz stereo float frames, interleaved left, right.
class NarrationSource
{
public:
    static constexpr int Rate = 44100;
    static constexpr int Channels = 2;

    virtual ~NarrationSource();

    virtual qint64 length() const = 0; // frames
    // Writes up to `frames` frames starting at `frame` into out and returns how many it wrote:
    // fewer only at the end of the narration, 0 at or beyond it.
    virtual int read(qint64 frame, float *out, int frames) = 0;
};
