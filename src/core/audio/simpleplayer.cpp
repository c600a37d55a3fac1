/*
 * Links the feeder, SoundTouch and an output stream, and derives the place in the narration from
 * the output time heard. The stream's requests pull frames through the feeder. Pausing adds the
 * channel's time to m_channelOffset, while a seek or a tempo change sets a new pair of origins for
 * position().
 */
#include "simpleplayer.h"

#include "audiodevice.h"
#include "audiooutput.h"
#include "config/logger.h"
#include "narrationsource.h"
#include "samplefeeder.h"

#include <cmath>
#include <soundtouch/SoundTouch.h>

namespace {
constexpr double FramesPerMs = AudioOutput::Rate / 1000.0;
}

SimplePlayer::SimplePlayer(std::shared_ptr<NarrationSource> sound, AudioDevice *device, QObject *parent)
    : QObject(parent)
    , m_sound(std::move(sound))
    , m_soundTouch(std::make_unique<soundtouch::SoundTouch>())
{
    configure(*m_soundTouch);
    m_filter = std::make_unique<SampleFeeder>(m_sound, m_soundTouch.get());
    // The callback keeps a bare pointer, so the output must be destroyed before the feeder.
    SampleFeeder *filter = m_filter.get();
    m_outputSound =
        device->createOutput([filter](float *out, int frames) { return filter->answer(out, frames); });
    connect(m_outputSound.get(), &AudioOutput::complete, this, &SimplePlayer::onChannelComplete);
}

void SimplePlayer::configure(soundtouch::SoundTouch &soundTouch)
{
    soundTouch.setSampleRate(AudioOutput::Rate);
    soundTouch.setChannels(AudioOutput::Channels);
    soundTouch.setTempo(1.0);
    soundTouch.setRate(1.0);
    soundTouch.setPitch(1.0);
    soundTouch.setSetting(SETTING_OVERLAP_MS, 8);
    soundTouch.setSetting(SETTING_USE_QUICKSEEK, 1);
    soundTouch.setSetting(SETTING_SEQUENCE_MS, 0);   // automatic, by tempo
    soundTouch.setSetting(SETTING_SEEKWINDOW_MS, 0); // automatic, by tempo
}

SimplePlayer::~SimplePlayer()
{
    dispose();
}

double SimplePlayer::tempo() const
{
    return m_tempo;
}

void SimplePlayer::setTempo(double tempo)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!m_soundTouch || !(tempo > 0) || tempo == m_tempo)
        return;
    // Must be read before m_tempo changes, or the time since the last origin would be counted at
    // the new speed.
    const double at = position();
    m_filterChangedPosition = at;
    m_filterChangedOutputPosition = outputPosition();
    m_soundTouch->setTempo(tempo);
    m_tempo = tempo;
    // Frames already stretched at the old speed, in the feeder and in the output, would be heard
    // on the new speed's clock, up to a second away from the position: stretch afresh from here.
    setPosition(at);
}

double SimplePlayer::channelPosition() const
{
    return m_soundChannel && m_outputSound ? m_outputSound->position() / FramesPerMs : 0.0;
}

double SimplePlayer::outputPosition() const
{
    return m_channelOffset + channelPosition();
}

double SimplePlayer::position() const
{
    const double rate = 1.0; // SoundTouch's rate, never changed
    // If the tempo became 1.5 at 10,000 ms of narration and 8,000 ms of output, then at 10,000 ms
    // of output the position is 10,000 + 2,000 * 1.5 = 13,000 ms.
    return m_filterChangedPosition + (outputPosition() - m_filterChangedOutputPosition) * m_tempo * rate;
}

bool SimplePlayer::playing() const
{
    return m_soundChannel;
}

void SimplePlayer::play()
{
    if (m_soundChannel || !m_outputSound)
        return;
    m_soundChannel = true;
    m_outputSound->start();
    Logger::log(this, "play", position());
}

void SimplePlayer::pause()
{
    if (!m_soundChannel)
        return;
    // Everything up to stop() needs the channel open, since its position reads 0 afterwards. The
    // feeder steps back to what was heard, so the frames that stop() drops are handed over again
    // by the next play().
    m_filter->setOutputPosition(std::llround(outputPosition() * FramesPerMs));
    m_channelOffset += channelPosition();
    m_outputSound->stop();
    m_soundChannel = false;
}

void SimplePlayer::setPosition(double ms)
{
    if (!m_filter)
        return;
    const bool wasPlaying = m_soundChannel;
    // Pausing first settles the output position, which then serves as the new origin, and brings
    // the feeder's delivered count into line with it.
    pause();
    m_filter->setSourcePosition(std::llround(ms * FramesPerMs));
    m_filterChangedPosition = ms;
    m_filterChangedOutputPosition = outputPosition();
    if (wasPlaying)
        play();
}

void SimplePlayer::onChannelComplete()
{
    // Adds the finished channel's time to the offset and lets play() open a new one.
    pause();
    Logger::log(this, "complete", position());
    Q_EMIT complete();
}

void SimplePlayer::dispose()
{
    // Safe to repeat, as the destructor does, because the pointers are null by then.
    if (m_soundTouch)
        m_soundTouch->clear();
    if (m_filter)
        m_filter->clear();
    if (m_soundChannel && m_outputSound)
        m_outputSound->stop();
    m_soundChannel = false;
    // Users go before what they use: the output calls the feeder, and the feeder points to
    // SoundTouch.
    m_outputSound.reset();
    m_filter.reset();
    m_soundTouch.reset();
    m_sound.reset();
}
