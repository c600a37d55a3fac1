#pragma once

#include "audio/virtualaudiodevice.h"
#include "fakeappextension.h"
#include "player/locallessonfiles.h"
#include "player/paneltamirovideo.h"
#include "steppeddriver.h"

#include <QMarginsF>
#include <QRectF>
#include <memory>

// A lesson player panel on real parts, with time in the test's hand: the stepped animation driver
// gives the display frames, a hand-stepped virtual sound card the narration, the real application
// state service the SYSTEM_STATUS events (through a fake platform extension). The lesson is
// tests/data/player/steps.xml over a twelve-second narration unless another document is given.
class PlayerRig
{
public:
    static constexpr int FrameMs = 16;
    static QString documentKey() { return QStringLiteral("13|29|K|M"); }
    // The transport form of a readable lesson file under tests/data/player.
    static QString transportOf(const QString &fixture);

    explicit PlayerRig(const QString &transport = transportOf(QStringLiteral("steps.xml")));
    ~PlayerRig();

    PanelTamiroVideo &panel() { return *m_panel; }
    QRectF bounds() const { return m_bounds; }
    QSizeF stageSize() const { return m_stage; }
    void setStageSize(const QSizeF &size);
    void setCutout(const QMarginsF &cutout) { m_cutout = cutout; }

    // Lays the panel out (the first time, this starts the lesson).
    void layOut(const QRectF &bounds = QRectF(0, 0, 1024, 704));

    // n display frames: the narration plays a frame's time, then the frame ticks.
    void frames(int n);
    void listen(double seconds) { frames(int(seconds * 1000 / FrameMs + 0.5)); }
    // Frames until the narration reaches t (at most 60 s of them).
    void playUntil(double soundTime);
    // A touch released on the progress bar where narration time t lies.
    void seekToTime(double t);

    const LessonAction &action(const char *name) const;
    int shapesNamed(const QString &name) const;
    int shapeCount() const;

    void leaveForeground();
    void returnToForeground();
    void overlay(bool shown) { m_panel->overlayStatusChecker(shown); }

    SteppedAnimationDriver &driver() { return m_driver; }
    VirtualAudioDevice &audio() { return m_audio; }

private:
    SteppedAnimationDriver m_driver;
    VirtualAudioDevice m_audio{VirtualAudioDevice::Pacing::Manual};
    FakeAppExtension m_extension;
    LocalLessonFiles m_files;
    std::unique_ptr<PanelTamiroVideo> m_panel;
    QRectF m_bounds;
    QSizeF m_stage{1280, 800};
    QMarginsF m_cutout;
};
