/*
 * Carries a lesson's place between the player panel and the watch history. follow() hooks the
 * panel's signals; the first start reads the stored entry and seeks to it, and from then on pauses
 * and progress lead to save(). m_opened is the gate between the two: nothing is written before the
 * stored place has been read, so it cannot be overwritten by a 0. Panel and history are held as
 * QPointers and tested before use, as either may be gone.
 */
#include "player/lessonresume.h"

#include "audio/qorsound.h"
#include "config/texts.h"
#include "player/paneltamirovideo.h"
#include "store/watchhistory.h"

#include <cmath>

LessonResume::LessonResume(WatchHistory *history, const QString &key, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_key(key)
{
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(NOTICE_MS);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] { setNoticeShown(false); });
}

QString LessonResume::noticeText()
{
    return Texts::RESUME_NOTICE;
}

QString LessonResume::restartText()
{
    return Texts::RESUME_RESTART;
}

void LessonResume::follow(PanelTamiroVideo *panel)
{
    // Must run before the panel starts: without the started signal m_opened stays false and save()
    // writes nothing.
    m_panel = panel;
    if (!panel)
        return;
    connect(panel, &PanelTamiroVideo::started, this, &LessonResume::onStarted);
    connect(panel, &PanelTamiroVideo::progressChanged, this, &LessonResume::onProgress);
    // Queued: a seek pauses and plays again at once, which is no pause of the student's. The end
    // of the lesson pauses it too.
    connect(
        panel, &PanelTamiroVideo::pausedChanged, this,
        [this] {
            // The panel marks itself completed just after it pauses at the end; this runs later,
            // so save() sees the lesson as finished.
            if (m_panel && m_panel->paused())
                save();
        },
        Qt::QueuedConnection);
}

void LessonResume::onStarted()
{
    if (m_opened || !m_panel)
        return;
    m_opened = true;
    const auto entry = m_history ? m_history->entry(m_key) : std::nullopt;
    const double place = entry ? entry->openingPlace() : 0;
    if (place <= 0)
        return;
    m_openedAt = place;
    m_lastSaved = place;
    // Through the canvas's seek: the narration waits there for the picture of that moment.
    m_panel->seekToTime(place);
    setNoticeShown(true);
    m_noticeTimer.start();
}

void LessonResume::onProgress()
{
    if (!m_panel || m_panel->paused() || m_panel->seekPending() || !m_panel->sound())
        return;
    // The distance counts both ways: after a save at 40, a seek back to 25 is 15 s away and is
    // written at the next progress.
    if (std::abs(m_panel->sound()->soundTime() - m_lastSaved) >= SAVE_EVERY)
        save();
}

void LessonResume::save()
{
    if (!m_history || !m_panel || !m_panel->sound() || !m_opened)
        return;
    const QORSound *sound = m_panel->sound();
    const bool finished = m_panel->completed();
    const double place = finished ? sound->duration() : sound->soundTime();
    m_lastSaved = place;
    m_history->record(m_key, place, sound->duration(), finished);
}

void LessonResume::restart()
{
    setNoticeShown(false);
    m_noticeTimer.stop();
    if (m_panel)
        m_panel->seekToTime(0);
}

void LessonResume::setNoticeShown(bool shown)
{
    if (m_noticeShown == shown)
        return;
    m_noticeShown = shown;
    Q_EMIT noticeShownChanged();
}
