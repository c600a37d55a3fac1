#pragma once

#include "audiodevice.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>

class VirtualAudioOutput;

// A sound card without sound: its outputs consume frames on a clock of their own. Paced by a timer
// on real time where no audio device exists, so a lesson still plays silently on a correct clock;
// stepped by hand in tests, where advance() plays exactly the frames asked for.
class VirtualAudioDevice : public AudioDevice
{
    Q_OBJECT
public:
    enum class Pacing { Timer, Manual };
    static constexpr int BufferFrames = 2 * AudioOutput::BlockFrames; // frames held ahead

    explicit VirtualAudioDevice(Pacing pacing, QObject *parent = nullptr);
    ~VirtualAudioDevice() override;

    std::unique_ptr<AudioOutput> createOutput(AudioOutput::Request request) override;
    QString description() const override;
    Pacing pacing() const { return m_pacing; }

    // Plays `frames` more frames on every playing output.
    void advance(qint64 frames);
    void advanceMs(double ms) { advance(qRound64(ms * AudioOutput::Rate / 1000.0)); }

    // Sees every block handed to an output of this device, as it is handed over.
    using Tap = std::function<void(const float *frames, int count)>;
    void setTap(Tap tap) { m_tap = std::move(tap); }
    const Tap &tap() const { return m_tap; }

private:
    friend class VirtualAudioOutput;
    void attach(VirtualAudioOutput *output);
    void detach(VirtualAudioOutput *output);
    void onTimer();

    Pacing m_pacing;
    QList<QPointer<VirtualAudioOutput>> m_outputs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_clockFrames = 0; // frames played by the timer so far
    Tap m_tap;
};
