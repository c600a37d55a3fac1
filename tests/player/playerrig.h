#pragma once

#include "audio/virtualaudiodevice.h"
#include "fakeappextension.h"
#include "lesson/loaderqueue.h"
#include "overlays/overlays.h"
#include "player/paneltamirovideo.h"
#include "steppeddriver.h"

#include <QMarginsF>
#include <QNetworkAccessManager>
#include <QRectF>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

// A lesson player panel on real parts, with time in the test's hand: the stepped animation driver
// gives the display frames, a hand-stepped virtual sound card the narration, the real application
// state service the SYSTEM_STATUS events (through a fake platform extension). The files load through
// the real loader queue from local files. The lesson is tests/data/player/steps.xml over a
// twelve-second narration unless another document is given.
class PlayerRig
{
public:
    static constexpr int FrameMs = 16;
    static QString documentKey() { return QStringLiteral("13|29|K|M"); }
    // The transport form of a readable lesson file under tests/data/player.
    static QString transportOf(const QString &fixture);
    // A looping SWF movie of three frames at 10 fps, each filling an 800 x 600 stage with one
    // colour: red, green, blue.
    static QByteArray colourCycleMovie();

    // With overlays: the panel follows those and leaves its pop-ups to the view; without, the rig's
    // own overlays show the panel as a pop-up in full screen. movies: the bytes of background
    // movies "0", "1", ..., loaded through the queue as files.
    // narration: an MP3 under tests/data/player.
    explicit PlayerRig(const QString &transport = transportOf(QStringLiteral("steps.xml")),
                       Overlays *overlays = nullptr, const QList<QByteArray> &movies = {},
                       const QString &narration = QStringLiteral("tone12.mp3"));
    ~PlayerRig();

    PanelTamiroVideo &panel() { return *m_panel; }
    LoaderQueue &queue() { return m_queue; }
    QRectF bounds() const { return m_bounds; }
    QSizeF stageSize() const { return m_stage; }
    void setStageSize(const QSizeF &size);
    void setCutout(const QMarginsF &cutout) { m_cutout = cutout; }

    // Lays the panel out (the first time, this starts the lesson) and waits until the panel has
    // read its document (bounded).
    void layOut(const QRectF &bounds = QRectF(0, 0, 1024, 704));
    // The same without waiting for the read.
    void layOutOnly(const QRectF &bounds = QRectF(0, 0, 1024, 704));
    void waitForRead();
    // Leaving the screen: the panel is disposed of and deleted.
    void dropPanel();

    // n display frames: the narration plays a frame's time, then the frame ticks.
    void frames(int n);
    void listen(double seconds) { frames(int(std::lround(seconds * 1000 / FrameMs))); }
    // Frames until the narration reaches t (at most 60 s of them).
    void playUntil(double soundTime);
    // A touch released on the progress bar where narration time t lies; returns once the seek's
    // picture is shown.
    void seekToTime(double t);
    // Until the latest seek's picture is shown and the narration goes on (bounded).
    void waitForPicture();
    // Whether the canvas has an animation running, once its worker has drawn what it was given.
    bool isAnimating() const;

    const LessonAction &action(const char *name) const;
    int shapesNamed(const QString &name) const;
    int shapeCount() const;

    void leaveForeground();
    void returnToForeground();
    // The overlays: an alert shown, and closed by its button.
    void overlay(bool shown);

    SteppedAnimationDriver &driver() { return m_driver; }
    VirtualAudioDevice &audio() { return m_audio; }

private:
    SteppedAnimationDriver m_driver;
    VirtualAudioDevice m_audio{VirtualAudioDevice::Pacing::Manual};
    FakeAppExtension m_extension;
    std::unique_ptr<Overlays> m_ownOverlays;
    Overlays *m_overlays = nullptr;
    QTemporaryDir m_dir;
    QNetworkAccessManager m_network;
    LoaderQueue m_queue;
    std::unique_ptr<PanelTamiroVideo> m_panel;
    QRectF m_bounds;
    QSizeF m_stage{1280, 800};
    QMarginsF m_cutout;
};
