/*
 * Gives the abstract audio device its defaulted destructor, out of line.
 */
#include "audiodevice.h"

AudioDevice::~AudioDevice() = default;
