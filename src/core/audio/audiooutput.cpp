/*
 * Keeps the request callback through which a subclass pulls its sample blocks.
 */
#include "audiooutput.h"

AudioOutput::AudioOutput(Request request, QObject *parent)
    : QObject(parent)
    , m_request(std::move(request))
{}

AudioOutput::~AudioOutput() = default;
