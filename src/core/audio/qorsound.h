#pragma once

#include <QObject>
#include <functional>
#include <memory>

class AudioDevice;
class FrameTicker;
class NarrationSource;
class SimplePlayer;

// The narration clock of one start of a drawn lesson: play, pause, speed, duration and a position
// in seconds of narration that can be read and set (the seek). While playing it calls onProgress
// once per display frame; onComplete when the narration has been heard to its end.
class QORSound : public QObject
{
    Q_OBJECT
public:
    QORSound(std::shared_ptr<NarrationSource> sound, AudioDevice *device, QObject *parent = nullptr);
    ~QORSound() override;

    void play();
    void pause();
    bool playing() const;

    double tempo() const { return m_tempo; }
    void setTempo(double tempo);

    // Seconds; the narration is whole once loaded, so the loaded fraction is 1. 0 without one.
    double duration() const;
    // Seconds of narration; 0 without a player. Setting it seeks.
    double soundTime() const;
    void setSoundTime(double seconds);

    std::function<void()> onProgress;
    std::function<void()> onComplete;

    void dispose();

    SimplePlayer *player() const { return m_player; }
    NarrationSource *narration() const { return m_sound.get(); }

private:
    void onPlayerComplete();

    std::shared_ptr<NarrationSource> m_sound;
    SimplePlayer *m_player = nullptr;
    FrameTicker *m_ticker;
    double m_tempo = 1.0;
    QMetaObject::Connection m_completeConnection;
};
