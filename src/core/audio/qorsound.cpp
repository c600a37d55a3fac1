/*
 * Runs the player and the frame ticker as one clock: play() starts both and pause() stops both.
 * Callers work in seconds, the player in milliseconds. The player's end signal is connected from
 * play() to pause() only, and passes through pause() before onComplete is called. After dispose()
 * there is no player, so play() does nothing and the time reads 0.
 */
#include "qorsound.h"

#include "config/frameticker.h"
#include "config/logger.h"
#include "narrationsource.h"
#include "simpleplayer.h"

QORSound::QORSound(std::shared_ptr<NarrationSource> sound, AudioDevice *device, QObject *parent)
    : QObject(parent)
    , m_sound(std::move(sound))
    , m_ticker(new FrameTicker(this))
{
    // Without a narration or a device there is no player, and the methods that need one do nothing
    // or return 0 or false.
    if (m_sound && device)
        m_player = new SimplePlayer(m_sound, device, this);
    connect(m_ticker, &FrameTicker::tick, this, [this] {
        // Called through a copy: the callback may dispose of this sound, which forgets it.
        if (const auto callback = onProgress)
            callback();
    });
}

QORSound::~QORSound()
{
    dispose();
}

void QORSound::play()
{
    if (!m_player)
        return;
    // A second play() without a pause must not connect again, or onComplete would be called twice.
    if (!m_completeConnection)
        m_completeConnection = connect(m_player, &SimplePlayer::complete, this, &QORSound::onPlayerComplete);
    m_player->play();
    m_ticker->start();
}

void QORSound::pause()
{
    disconnect(m_completeConnection);
    m_completeConnection = {};
    if (m_player)
        m_player->pause();
    m_ticker->stop();
}

bool QORSound::playing() const
{
    return m_player && m_player->playing();
}

void QORSound::setTempo(double tempo)
{
    m_tempo = tempo;
    if (m_player)
        m_player->setTempo(tempo);
}

double QORSound::duration() const
{
    if (!m_sound)
        return 0;
    const double loadedFraction = 1.0; // a source is only ever made from the whole file
    const double decodedMs = double(m_sound->length()) * 1000.0 / NarrationSource::Rate;
    return decodedMs / loadedFraction / 1000.0;
}

double QORSound::soundTime() const
{
    return m_player ? m_player->position() / 1000.0 : 0.0;
}

void QORSound::setSoundTime(double seconds)
{
    if (m_player)
        m_player->setPosition(seconds * 1000.0);
}

void QORSound::onPlayerComplete()
{
    // Stops the ticker before the callback, which may start the sound again or dispose of it.
    pause();
    Logger::log(this, "complete", soundTime());
    // A copy again, since dispose() clears onComplete while it may be running.
    if (const auto callback = onComplete)
        callback();
}

void QORSound::dispose()
{
    m_ticker->stop();
    m_sound.reset();
    onProgress = nullptr;
    onComplete = nullptr;
    if (m_player) {
        disconnect(m_completeConnection);
        m_completeConnection = {};
        m_player->pause();
        m_player->dispose();
        delete m_player;
        m_player = nullptr;
    }
}
