#pragma once

#include <QObject>
#include <memory>

class AudioDevice;
class AudioOutput;
class NarrationSource;
class SampleFeeder;
namespace soundtouch {
class SoundTouch;
}

// Plays a narration through SoundTouch into an output stream and keeps an exact position on the
// narration's own time line at any tempo, across pauses and seeks. Positions are milliseconds; the
// output position is the output time heard so far, which grows only while sound plays.
class SimplePlayer : public QObject
{
    Q_OBJECT
public:
    SimplePlayer(std::shared_ptr<NarrationSource> sound, AudioDevice *device, QObject *parent = nullptr);
    ~SimplePlayer() override;

    double tempo() const;
    // Keeps the position continuous: the change is recorded as a new origin of the formula. The
    // stretch then restarts from that position (as a seek does), so that what is heard next is
    // stretched at the new speed and stays in step with the position.
    void setTempo(double tempo);

    // Milliseconds of narration: filterChangedPosition + (outputPosition - filterChangedOutputPosition)
    // * tempo * rate.
    double position() const;
    // The seek: pauses, moves the feeder, and plays again if it was playing.
    void setPosition(double ms);

    bool playing() const;
    double outputPosition() const; // channelOffset + the playing channel's own position

    void play();
    void pause();
    void dispose();

    // The stretch settings: 44,100 Hz, two channels, rate and pitch 1, overlap 8 ms, quick seek,
    // sequence and seek window chosen by SoundTouch for the tempo.
    static void configure(soundtouch::SoundTouch &soundTouch);

    // The feeder, for callers that inspect what it holds (tests, benchmarks).
    const SampleFeeder *filter() const { return m_filter.get(); }

Q_SIGNALS:
    void complete(); // the output stream has played the narration's end

private:
    void onChannelComplete();
    double channelPosition() const;

    std::shared_ptr<NarrationSource> m_sound;
    std::unique_ptr<soundtouch::SoundTouch> m_soundTouch;
    std::unique_ptr<SampleFeeder> m_filter;
    std::unique_ptr<AudioOutput> m_outputSound;
    bool m_soundChannel = false; // a channel of the output is playing
    double m_channelOffset = 0;
    double m_filterChangedPosition = 0;
    double m_filterChangedOutputPosition = 0;
    double m_tempo = 1.0;
};
