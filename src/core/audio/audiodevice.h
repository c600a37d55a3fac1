#pragma once

#include "audiooutput.h"

#include <QObject>
#include <memory>

// Where narrations are played: makes the output streams. Built once in main() and passed in.
class AudioDevice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioDevice() override;

    virtual std::unique_ptr<AudioOutput> createOutput(AudioOutput::Request request) = 0;
    virtual QString description() const = 0;
};
