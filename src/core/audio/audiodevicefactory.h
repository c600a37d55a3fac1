#pragma once

#include <QObject>
#include <memory>

class AudioDevice;

// Picks where narrations play: the system's default audio output when there is one that takes
// 44,100 Hz stereo float, otherwise a timer-paced virtual output, so that a lesson still plays,
// silently, on a correct clock.
class AudioDeviceFactory
{
public:
    static std::unique_ptr<AudioDevice> create(QObject *parent = nullptr);
};
