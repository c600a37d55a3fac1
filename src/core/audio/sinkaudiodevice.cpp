/*
 * Hands out sink-backed outputs for one stored audio device, and tests whether a device takes the
 * program's sample format.
 */
#include "sinkaudiodevice.h"

#include "sinkaudiooutput.h"

#include <QAudioFormat>

SinkAudioDevice::SinkAudioDevice(const QAudioDevice &device, QObject *parent)
    : AudioDevice(parent)
    , m_device(device)
{}

SinkAudioDevice::~SinkAudioDevice() = default;

std::unique_ptr<AudioOutput> SinkAudioDevice::createOutput(AudioOutput::Request request)
{
    return std::make_unique<SinkAudioOutput>(m_device, std::move(request));
}

QString SinkAudioDevice::description() const
{
    return m_device.description();
}

bool SinkAudioDevice::supports(const QAudioDevice &device)
{
    // A null QAudioDevice stands for no device at all, so there is no format to ask about.
    if (device.isNull())
        return false;
    QAudioFormat format;
    // SinkAudioOutput opens its sink with these same three settings; change both together.
    format.setSampleRate(AudioOutput::Rate);
    format.setChannelCount(AudioOutput::Channels);
    format.setSampleFormat(QAudioFormat::Float);
    return device.isFormatSupported(format);
}
