/*
 * Picks the device from the system's default output at the time of the call: a sink device if that
 * output is supported, otherwise a virtual one paced by a timer.
 */
#include "audiodevicefactory.h"

#include "config/logger.h"
#include "sinkaudiodevice.h"
#include "virtualaudiodevice.h"

#include <QMediaDevices>

std::unique_ptr<AudioDevice> AudioDeviceFactory::create(QObject *parent)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    std::unique_ptr<AudioDevice> chosen;
    if (SinkAudioDevice::supports(device))
        chosen = std::make_unique<SinkAudioDevice>(device, parent);
    else
        chosen = std::make_unique<VirtualAudioDevice>(VirtualAudioDevice::Pacing::Timer, parent);
    Logger::log("AudioDeviceFactory", "output", chosen->description());
    return chosen;
}
