#pragma once

#include "audiodevice.h"

#include <QAudioDevice>

// A real audio output device, played through QAudioSink.
class SinkAudioDevice : public AudioDevice
{
    Q_OBJECT
public:
    explicit SinkAudioDevice(const QAudioDevice &device, QObject *parent = nullptr);
    ~SinkAudioDevice() override;

    std::unique_ptr<AudioOutput> createOutput(AudioOutput::Request request) override;
    QString description() const override;

    // Whether the device takes 44,100 Hz stereo float.
    static bool supports(const QAudioDevice &device);

private:
    QAudioDevice m_device;
};
