#pragma once

#include <QObject>
#include <functional>

// An output stream that asks for its samples block by block: 44,100 Hz, two channels, float frames
// interleaved left, right. start() opens a new channel whose position counts from 0; the position
// is what has been heard, not what has been handed over. A request answered with fewer frames than
// asked is the last one: the channel plays it out and then raises complete().
class AudioOutput : public QObject
{
    Q_OBJECT
public:
    static constexpr int Rate = 44100;
    static constexpr int Channels = 2;
    static constexpr int BlockFrames = 4096; // frames asked for by every request

    // Fills out with up to `frames` frames and returns how many it wrote.
    using Request = std::function<int(float *out, int frames)>;

    explicit AudioOutput(Request request, QObject *parent = nullptr);
    ~AudioOutput() override;

    virtual void start() = 0;            // opens a channel, position 0; no-op while one plays
    virtual void stop() = 0;             // ends the channel; the frames not yet heard are dropped
    virtual bool isPlaying() const = 0;  // a channel is open
    virtual qint64 position() const = 0; // frames heard on the current channel; 0 without one

Q_SIGNALS:
    void complete();

protected:
    int request(float *out, int frames) { return m_request(out, frames); }

private:
    Request m_request;
};
