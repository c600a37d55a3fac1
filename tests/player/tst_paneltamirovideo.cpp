#include "audio/mp3source.h"
#include "audio/virtualaudiodevice.h"
#include "heldpool.h"
#include "lesson/canvasrenderer.h"
#include "lesson/canvasworker.h"
#include "lesson/lessondocument.h"
#include "lesson/viewswf.h"
#include "movie/movie.h"
#include "player/paneltamirovideo.h"
#include "playerrig.h"

#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>

using namespace Qt::StringLiterals;

// The lesson player panel on the stepped animation driver and a hand-stepped virtual sound card:
// every frame moves the narration on by exactly one frame's time.
class TestPanelTamiroVideo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void convertTime_data();
    void convertTime();
    void startsPlaying();
    void documentIsReadOffTheGuiThread();
    void leavingWhileReading_data();
    void leavingWhileReading();
    void firesByNarrationTime();
    void addDrawsItsTarget();
    void seekDrawsAnAddedActionOnce();
    void seekSnapsIntoRunningAction();
    void seekToStartAndEnds_data();
    void seekToStartAndEnds();
    void seekWhilePlayingRunsHandlerTwice();
    void speedTwoWithoutSnap();
    void speedChangeInPlace();
    void menuCloseChangesNothing();
    void labelFollowsNarrationTime();
    void replayAfterCompletion_data();
    void replayAfterCompletion();
    void pauseOnSystemStatusStays();
    void canvasHiddenUnderOverlay();
    void fullScreenLayout();
    void controlBarTapsInFullScreen();
    void gestureResetByPlacement();
    void resizeInFullScreenLaysOutAgain();
    void unreadableDocumentPlaysNothing_data();
    void unreadableDocumentPlaysNothing();
    void narrationIsTheQueues();
    void documentTextGoesOnceRead();
    void backgroundMovieFollowsTheLesson();
    void disposeInFullScreenLeavesNoPopUp();
    void stepJumps_data();
    void stepJumps();
    void keys_data();
    void keys();
    void tapOnAStroke_data();
    void tapOnAStroke();
};

void TestPanelTamiroVideo::convertTime_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << QStringLiteral("00:00");
    QTest::newRow("nan") << qQNaN() << QStringLiteral("00:00");
    QTest::newRow("infinite") << qInf() << QStringLiteral("00:00");
    QTest::newRow("under a second") << 0.7 << QStringLiteral("00:00");
    QTest::newRow("75.4") << 75.4 << QStringLiteral("01:15");
    QTest::newRow("59.99") << 59.99 << QStringLiteral("00:59");
    QTest::newRow("one hour two minutes five") << 3725.0 << QStringLiteral("01:02:05");
    QTest::newRow("nine hours") << 9 * 3600.0 + 59 * 60 + 59 << QStringLiteral("09:59:59");
    QTest::newRow("ten hours") << 36000.0 << QStringLiteral("10:00:00");
    QTest::newRow("hundred hours") << 360000.0 << QStringLiteral("100:00:00");
}

void TestPanelTamiroVideo::convertTime()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(PanelTamiroVideo::convertTime(seconds), text);
}

void TestPanelTamiroVideo::startsPlaying()
{
    PlayerRig rig;
    PanelTamiroVideo &panel = rig.panel();
    QVERIFY(!panel.isStarted());
    QCOMPARE(panel.timeText(), QStringLiteral("00:00"));
    QCOMPARE(panel.tempoIcon(), QStringLiteral("tempo2"));
    rig.layOut();
    QVERIFY(panel.isStarted());
    QVERIFY(!panel.paused());
    QVERIFY(panel.sound()->playing());
    QCOMPARE(panel.tempoIcon(), QStringLiteral("tempo2"));
    QCOMPARE(panel.tempo(), 1.0);
    QCOMPARE(panel.timeText(), QStringLiteral("00:00"));
    QCOMPARE(panel.progress(), 0.0);
    // Playing without a tap: the action at 0.2 s fires on time.
    rig.playUntil(0.21);
    QVERIFY(panel.actions().at(0).status);
    QCOMPARE(rig.shapeCount(), 1);
}

void TestPanelTamiroVideo::documentIsReadOffTheGuiThread()
{
    PlayerRig rig;
    PanelTamiroVideo &panel = rig.panel();
    // The pool's one thread is held: while it is, the read cannot have run, on it or elsewhere.
    HeldPool held;
    panel.setLoadPool(held.pool());
    QSignalSpy started(&panel, &PanelTamiroVideo::started);
    rig.layOutOnly();
    QVERIFY(!panel.isStarted());
    QVERIFY(panel.loading());
    // The event loop turns meanwhile, and the keys are the screen's (the back key leaves).
    bool turned = false;
    QTimer::singleShot(0, &panel, [&] { turned = true; });
    QTRY_VERIFY(turned);
    QVERIFY(!panel.handleKey(Qt::Key_Escape, 0));
    QVERIFY(!panel.handleKey(Qt::Key_Space, 0));
    rig.layOutOnly(QRectF(0, 0, 800, 600));
    QCOMPARE(panel.panelSize(), QSizeF(800, 600));
    QVERIFY(panel.loading());
    QCOMPARE(started.count(), 0);
    QVERIFY(!panel.sound());
    held.release();
    QVERIFY(started.wait(20000));
    QVERIFY(!panel.loading());
    QVERIFY(panel.isStarted());
    QVERIFY(panel.sound() && panel.canvas());
    QVERIFY(!panel.actions().isEmpty());
    QVERIFY(!panel.steps().isEmpty());
    QVERIFY(!panel.paused());
    rig.listen(0.5);
    QVERIFY(panel.sound()->soundTime() > 0.4);
}

void TestPanelTamiroVideo::leavingWhileReading_data()
{
    QTest::addColumn<bool>("hold");
    // Left before the read has begun, or while it runs on a free thread.
    QTest::addRow("before the read") << true;
    QTest::addRow("during the read") << false;
}

void TestPanelTamiroVideo::leavingWhileReading()
{
    QFETCH(bool, hold);
    PlayerRig rig;
    HeldPool held;
    if (!hold)
        held.release();
    rig.panel().setLoadPool(held.pool());
    int results = 0;
    QObject watcher;
    connect(&rig.panel(), &PanelTamiroVideo::started, &watcher, [&] { ++results; });
    connect(&rig.panel(), &PanelTamiroVideo::failed, &watcher, [&] { ++results; });
    QSignalSpy disposed(&rig.panel(), &PanelTamiroVideo::disposed);
    rig.layOutOnly();
    QVERIFY(rig.panel().loading());
    rig.dropPanel();
    QCOMPARE(disposed.count(), 1);
    // The read, let go, ends on its thread; what it read reaches no one.
    held.release();
    QVERIFY(held.drain());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(results, 0);
}
void TestPanelTamiroVideo::firesByNarrationTime()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    rig.playUntil(0.95);
    QVERIFY(!rig.action("b").status);
    rig.playUntil(1.05);
    QVERIFY(rig.action("b").status);
    QVERIFY(rig.isAnimating());
    // "c" at 4 s, and the action whose start time is no number never.
    rig.playUntil(4.05);
    QVERIFY(rig.action("c").status);
    QVERIFY(!rig.action("g").status);
    QCOMPARE(panel.timeText(), QStringLiteral("00:04"));
    QVERIFY(qAbs(panel.progress() - panel.sound()->soundTime() / panel.sound()->duration()) < 1e-9);
}

void TestPanelTamiroVideo::addDrawsItsTarget()
{
    PlayerRig rig;
    rig.layOut();
    rig.playUntil(8.5);
    QCOMPARE(rig.shapesNamed(QStringLiteral("b")), 1);
    rig.playUntil(9.05);
    QVERIFY(rig.action("d").status);
    QCOMPARE(rig.shapesNamed(QStringLiteral("b")), 2);
    // An add whose target no action bears counts as fired and draws nothing.
    const int shapes = rig.shapeCount();
    rig.playUntil(9.55);
    QVERIFY(rig.action("e").status);
    QCOMPARE(rig.shapeCount(), shapes);
}

// An add draws "x" before its own time; after a seek past both, one "x" shows, and its delete
// takes it away as playing does.
void TestPanelTamiroVideo::seekDrawsAnAddedActionOnce()
{
    PlayerRig rig(PlayerRig::transportOf(QStringLiteral("addlater.xml")));
    rig.layOut();
    rig.playUntil(0.5);
    rig.seekToTime(3);
    QVERIFY(rig.action("plus").status);
    QVERIFY(rig.action("x").status);
    QCOMPARE(rig.shapesNamed(QStringLiteral("x")), 1);
    rig.playUntil(4.05);
    QCOMPARE(rig.shapesNamed(QStringLiteral("x")), 0);
    // A seek past the delete shows no "x" either.
    rig.seekToTime(6);
    QCOMPARE(rig.shapesNamed(QStringLiteral("x")), 0);
    QCOMPARE(rig.shapesNamed(QStringLiteral("y")), 1);
    // Nothing red where "x" lay, in the picture the canvas shows.
    const QImage picture = rig.panel().canvas()->picture();
    const double s = rig.panel().canvas()->pictureScale();
    QCOMPARE(qAlpha(picture.pixel(int(250 * s), int(175 * s))), 0);
}

void TestPanelTamiroVideo::seekSnapsIntoRunningAction()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    rig.playUntil(0.5);
    // 2 s lies inside "b" (1 s to 3 s): the seek goes back to 1 s, the clock 0.1 s before it.
    rig.seekToTime(2.0);
    QVERIFY(!panel.paused());
    QVERIFY(qAbs(panel.sound()->soundTime() - 0.9) < 1e-6);
    QVERIFY(rig.action("a").status);
    QVERIFY(!rig.action("b").status);
    QCOMPARE(rig.shapesNamed(QStringLiteral("a")), 1);
    QCOMPARE(rig.shapesNamed(QStringLiteral("b")), 0);
    // 0.1 s of narration later "b" fires and is animated from its beginning.
    rig.playUntil(1.02);
    QVERIFY(rig.action("b").status);
    QVERIFY(rig.isAnimating());
    QCOMPARE(rig.shapesNamed(QStringLiteral("b")), 1);
}

void TestPanelTamiroVideo::seekToStartAndEnds_data()
{
    QTest::addColumn<qreal>("x");
    QTest::addColumn<bool>("allDrawn");
    QTest::addColumn<bool>("completes");
    QTest::newRow("start") << 0.0 << false << false;
    QTest::newRow("left of the bar") << -40.0 << false << false;
    QTest::newRow("right of the bar") << 10000.0 << true << true;
}

void TestPanelTamiroVideo::seekToStartAndEnds()
{
    QFETCH(qreal, x);
    QFETCH(bool, allDrawn);
    QFETCH(bool, completes);
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    rig.playUntil(5);
    panel.progressOnHit(x);
    rig.waitForPicture();
    if (!allDrawn) {
        QCOMPARE(panel.sound()->soundTime(), 0.0);
        QCOMPARE(rig.shapeCount(), 0);
        for (const LessonAction &a : panel.actions())
            QVERIFY(!a.status);
    } else {
        for (const LessonAction &a : panel.actions())
            QCOMPARE(a.status, a.startTime == a.startTime); // every action but the one without a time
    }
    QVERIFY(!panel.paused());
    rig.frames(30);
    QCOMPARE(panel.completed(), completes);
    QCOMPARE(panel.paused(), completes);
}

void TestPanelTamiroVideo::seekWhilePlayingRunsHandlerTwice()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    rig.playUntil(1);
    QSignalSpy toggles(&panel, &PanelTamiroVideo::pausedChanged);
    QList<bool> states;
    connect(&panel, &PanelTamiroVideo::pausedChanged, this, [&] { states << panel.paused(); });
    rig.seekToTime(6);
    QCOMPARE(toggles.count(), 2);
    QCOMPARE(states, (QList<bool>{true, false}));
    // Paused before: the seek still ends playing, with one change only.
    panel.togglePlayPause();
    QVERIFY(panel.paused());
    QVERIFY(!panel.sound()->playing());
    states.clear();
    rig.seekToTime(7);
    QCOMPARE(states, QList<bool>{false});
    rig.waitForPicture();
    QVERIFY(panel.sound()->playing());
}

void TestPanelTamiroVideo::speedTwoWithoutSnap()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    panel.button_openTemp();
    QVERIFY(panel.tempoMenuOpen());
    panel.button_tempo(6);
    QVERIFY(!panel.tempoMenuOpen());
    QCOMPARE(panel.tempo(), 2.0);
    QCOMPARE(panel.tempoIcon(), QStringLiteral("tempo6"));
    // Recorded as 4 s long, "c" lasts 2 s at speed 2; 3 s after its start lies past it.
    QCOMPARE(rig.action("c").duration, 2.0);
    rig.seekToTime(7);
    QVERIFY(qAbs(panel.sound()->soundTime() - 6.9) < 1e-6);
    QVERIFY(rig.action("c").status);
    QCOMPARE(rig.shapesNamed(QStringLiteral("c")), 1);
    // Shown as playing there shows it: 3 of its 4 recorded seconds drawn, and drawing on.
    QVERIFY(rig.isAnimating());
    // At speed 1 the same seek snaps back to 4 s.
    panel.button_tempo(2);
    rig.seekToTime(7);
    QVERIFY(qAbs(panel.sound()->soundTime() - 3.9) < 1e-6);
    QVERIFY(!rig.action("c").status);
}

void TestPanelTamiroVideo::speedChangeInPlace()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    rig.playUntil(3.5);
    const QPointer<CanvasWorker> before = panel.canvas();
    const QORSound *clock = panel.sound();
    QSignalSpy started(&panel, &PanelTamiroVideo::started);
    const double place = panel.progress() * panel.sound()->duration();
    panel.button_tempo(4);
    // The same canvas and clock; the durations are the parsed ones over the new speed.
    QCOMPARE(started.count(), 0);
    QCOMPARE(panel.canvas(), before.data());
    QCOMPARE(panel.sound(), clock);
    QCOMPARE(rig.action("c").duration, 4 / 1.5);
    QCOMPARE(panel.tempoIcon(), QStringLiteral("tempo4"));
    QCOMPARE(panel.sound()->tempo(), 1.5);
    QVERIFY(!panel.paused());
    // The place, as a seek there gives it: the clock 0.1 s before, everything earlier drawn.
    QVERIFY(qAbs(panel.sound()->soundTime() - (place - 0.1)) < 1e-3);
    QVERIFY(rig.action("a").status);
    QVERIFY(rig.action("b").status);
    QCOMPARE(rig.shapesNamed(QStringLiteral("b")), 1);
    QVERIFY(!rig.action("c").status);
    rig.waitForPicture();
    QVERIFY(panel.sound()->playing());
    // The same speed again seeks to the place again.
    const double again = panel.progress() * panel.sound()->duration();
    panel.button_tempo(4);
    QVERIFY(qAbs(panel.sound()->soundTime() - std::max(0.0, again - 0.1)) < 1e-3);
    QCOMPARE(panel.canvas(), before.data());
}

void TestPanelTamiroVideo::menuCloseChangesNothing()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    rig.playUntil(1.5);
    const CanvasWorker *canvas = panel.canvas();
    panel.button_openTemp();
    panel.button_tempo(PanelTamiroVideo::TEMPO_CLOSE);
    QVERIFY(!panel.tempoMenuOpen());
    QCOMPARE(panel.canvas(), canvas);
    QCOMPARE(panel.tempoIcon(), QStringLiteral("tempo2"));
    QCOMPARE(PanelTamiroVideo::tempoIcons().at(PanelTamiroVideo::TEMPO_CLOSE), QStringLiteral("close"));
}

void TestPanelTamiroVideo::labelFollowsNarrationTime()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    panel.button_tempo(6);
    // Two seconds of listening at speed 2: four of narration.
    rig.listen(2.1);
    QVERIFY(qAbs(panel.sound()->soundTime() - 4.2) < 0.05);
    QCOMPARE(panel.timeText(), QStringLiteral("00:04"));
}

void TestPanelTamiroVideo::replayAfterCompletion_data()
{
    QTest::addColumn<bool>("byBar");
    QTest::newRow("play button") << false;
    QTest::newRow("tap on the bar") << true;
}

void TestPanelTamiroVideo::replayAfterCompletion()
{
    QFETCH(bool, byBar);
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    panel.button_tempo(6);
    QSignalSpy done(&panel, &PanelTamiroVideo::completedChanged);
    rig.listen(7);
    QVERIFY(panel.completed());
    QVERIFY(panel.paused());
    QCOMPARE(panel.progress(), 1.0);
    QVERIFY(rig.shapeCount() > 0);
    if (byBar)
        panel.progressOnHit(panel.progressBarWidth() * 0.6);
    else
        panel.togglePlayPause();
    QVERIFY(!panel.completed());
    QVERIFY(!panel.paused());
    QCOMPARE(panel.sound()->soundTime(), 0.0);
    QCOMPARE(rig.shapeCount(), 0);
    for (const LessonAction &a : panel.actions())
        QVERIFY(!a.status);
    rig.playUntil(0.21);
    QVERIFY(rig.action("a").status);
}

void TestPanelTamiroVideo::pauseOnSystemStatusStays()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    rig.playUntil(1.5);
    rig.leaveForeground();
    QVERIFY(panel.paused());
    QVERIFY(!panel.sound()->playing());
    // The canvas follows the clock: a running animation stands still with it.
    QVERIFY(rig.isAnimating());
    const QImage still = panel.canvas()->picture();
    const double t = panel.sound()->soundTime();
    rig.returnToForeground();
    QVERIFY(panel.paused());
    rig.frames(20);
    QCOMPARE(panel.sound()->soundTime(), t);
    QCOMPARE(panel.canvas()->picture(), still);
    panel.togglePlayPause();
    QVERIFY(panel.sound()->playing());
}

void TestPanelTamiroVideo::canvasHiddenUnderOverlay()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    QVERIFY(panel.canvasVisible());
    rig.overlay(true);
    QVERIFY(!panel.canvasVisible());
    rig.overlay(false);
    QVERIFY(panel.canvasVisible());
    // In full screen the panel's own pop-up, and any other, leave the canvas shown; leaving it
    // raises false, which shows the canvas.
    panel.setFullScreen(true);
    QVERIFY(panel.canvasVisible());
    rig.overlay(true);
    QVERIFY(panel.canvasVisible());
    rig.overlay(false);
    panel.setFullScreen(false);
    QVERIFY(panel.canvasVisible());
    rig.overlay(true);
    QVERIFY(!panel.canvasVisible());
}

void TestPanelTamiroVideo::fullScreenLayout()
{
    PlayerRig rig;
    rig.setCutout(QMarginsF(30, 0, 20, 16));
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    QSignalSpy shown(&panel, &PanelTamiroVideo::showPopUpRequested);
    QSignalSpy hidden(&panel, &PanelTamiroVideo::hidePopUpRequested);
    const CanvasPlacement normal = panel.placement();
    panel.setFullScreen(true);
    QVERIFY(panel.fullScreen());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(panel.panelSize(), rig.stageSize());
    QCOMPARE(panel.barBottomInset(), 16.0);
    QCOMPARE(panel.playLeftInset(), 30.0);
    QCOMPARE(panel.fullRightInset(), 20.0);
    // 800 x 600 canvas in (30, 0, 1280 - 50, 800 - 16 - 52).
    const qreal k = std::min(1230.0 / 800, 732.0 / 600);
    QCOMPARE(panel.canvasScale(), k);
    QCOMPARE(panel.canvasPosition(), QPointF(30 + (1230 - 800 * k) / 2, (732 - 600 * k) / 2));
    panel.setFullScreen(false);
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(panel.panelSize(), rig.bounds().size());
    QCOMPARE(panel.barBottomInset(), 0.0);
    QCOMPARE(panel.canvasPosition(), normal.position);
    QCOMPARE(panel.canvasScale(), normal.canvasScale());
}

void TestPanelTamiroVideo::controlBarTapsInFullScreen()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    const QPointF onCanvas(400, 300);
    // Outside full screen taps change nothing.
    panel.touchChecker(onCanvas);
    QVERIFY(panel.controlBarShown());
    panel.setFullScreen(true);
    const qreal fittedHeight = panel.backgroundSize().height();
    panel.touchChecker(onCanvas);
    QVERIFY(!panel.controlBarShown());
    QVERIFY(panel.backgroundSize().height() > fittedHeight);
    // The black margin counts as the panel.
    panel.touchChecker(QPointF(2, 2));
    QVERIFY(panel.controlBarShown());
    QCOMPARE(panel.backgroundSize().height(), fittedHeight);
    // A tap on the bar's own controls does neither.
    const QPointF onBar(panel.panelSize().width() / 2, panel.panelSize().height() - 10);
    QVERIFY(panel.isOnControlBar(onBar));
    panel.touchChecker(onBar);
    QVERIFY(panel.controlBarShown());
    // Nor does the end of a gesture.
    panel.gestureBegan();
    panel.touchChecker(onCanvas);
    QVERIFY(panel.controlBarShown());
    panel.gestureEnded();
    // Hidden, the bar's place is canvas again.
    panel.touchChecker(onCanvas);
    QVERIFY(!panel.controlBarShown());
    QVERIFY(!panel.isOnControlBar(onBar));
    // Leaving full screen shows the bar again.
    panel.setFullScreen(false);
    QVERIFY(panel.controlBarShown());
}

void TestPanelTamiroVideo::gestureResetByPlacement()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    const CanvasPlacement fitted = panel.placement();
    panel.gestureBegan();
    panel.onGesture(40, 10, 1, 0, QPointF());
    panel.onGesture(0, 0, 3, 0, QPointF(100, 100));
    panel.onGesture(0, 0, 4, 0, QPointF(100, 100));
    panel.gestureEnded();
    QCOMPARE(panel.backgroundZoom(), 12.0);
    QCOMPARE(panel.canvasScale(), fitted.fitScale * 12);
    // Any placement that no gesture asks for returns to the fitted view.
    rig.layOut(rig.bounds());
    QCOMPARE(panel.backgroundZoom(), 1.0);
    QCOMPARE(panel.canvasPosition(), fitted.position);
    panel.onGesture(5, 5, 2, 0, QPointF());
    panel.setFullScreen(true);
    QCOMPARE(panel.backgroundZoom(), 1.0);
}

void TestPanelTamiroVideo::resizeInFullScreenLaysOutAgain()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    panel.setFullScreen(true);
    QSignalSpy shown(&panel, &PanelTamiroVideo::showPopUpRequested);
    QSignalSpy hidden(&panel, &PanelTamiroVideo::hidePopUpRequested);
    rig.setStageSize(QSizeF(800, 1280)); // a turn of the device
    rig.layOut(QRectF(0, 0, 800, 900));
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(shown.count(), 1);
    QVERIFY(panel.fullScreen());
    QCOMPARE(panel.panelSize(), QSizeF(800, 1280));
    panel.setFullScreen(false);
    QCOMPARE(panel.panelSize(), QSizeF(800, 900));
}

void TestPanelTamiroVideo::unreadableDocumentPlaysNothing_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("reason");
    auto packed = [](const char *xml) {
        return *stringToBase64(QString::fromUtf8(xml), PlayerRig::documentKey());
    };
    QTest::addRow("no Base64") << u"not a lesson"_s << u"no Base64"_s;
    QTest::addRow("no XML") << packed("<lesson><info>800|600</info><obj t1=\"1\"") << u"no XML"_s;
    QTest::addRow("canvas of no size")
        << packed("<lesson><info>0|600|1</info><obj t1=\"1\" act=\"line\"/></lesson>") << u"canvas size"_s;
    QTest::addRow("canvas of no number")
        << packed("<lesson><info>genis|600|1</info><obj t1=\"1\" act=\"line\"/></lesson>")
        << u"canvas size"_s;
}

void TestPanelTamiroVideo::unreadableDocumentPlaysNothing()
{
    QFETCH(QString, transport);
    QFETCH(QString, reason);
    PlayerRig rig(transport);
    PanelTamiroVideo &panel = rig.panel();
    QSignalSpy failed(&panel, &PanelTamiroVideo::failed);
    rig.layOut();
    // The owner hears of it, to show the error and close.
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.first().first().toString().contains(reason),
             qPrintable(failed.first().first().toString()));
    QVERIFY(panel.isStarted());
    QVERIFY(!panel.canvas());
    QVERIFY(!panel.sound());
    QVERIFY(panel.actions().isEmpty());
    // Nothing to act on: the controls and events change nothing and do not fail.
    panel.progressOnHit(100);
    panel.togglePlayPause();
    panel.button_tempo(3);
    panel.systemStatus();
    panel.onGesture(1, 1, 2, 0, QPointF());
    QCOMPARE(panel.timeText(), QStringLiteral("00:00"));
}

void TestPanelTamiroVideo::narrationIsTheQueues()
{
    // The queue opened the MP3 and indexed its frames while loading; a second opening would scan
    // the whole file again.
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    const std::shared_ptr<Mp3Source> loaded = rig.queue().narration(u"mp3"_s);
    QVERIFY(loaded);
    QVERIFY(panel.sound());
    QCOMPARE(panel.sound()->narration(), loaded.get());
    // Every start (a speed change) plays the same one.
    panel.button_tempo(6);
    QCOMPARE(panel.sound()->narration(), loaded.get());
}

void TestPanelTamiroVideo::documentTextGoesOnceRead()
{
    // The transport text is read once: the queue keeps none of it after the read, and the
    // starts that follow (a speed change, a replay from the end) play from the parsed actions.
    PlayerRig rig;
    QVERIFY(!rig.queue().bytes(u"xml"_s).isEmpty());
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    QVERIFY(panel.isStarted());
    QVERIFY(rig.queue().bytes(u"xml"_s).isEmpty());
    QVERIFY(rig.queue().takeBytes(u"xml"_s).isEmpty());
    QVERIFY(!rig.queue().bytes(u"mp3"_s).isEmpty());
    const qsizetype actions = panel.actions().size();
    QVERIFY(actions > 0);
    panel.button_tempo(6);
    rig.listen(7);
    QVERIFY(panel.completed());
    const int drawn = rig.shapeCount();
    QVERIFY(drawn > 0);
    panel.togglePlayPause();
    QCOMPARE(panel.actions().size(), actions);
    rig.listen(7);
    QVERIFY(panel.completed());
    QCOMPARE(rig.shapeCount(), drawn);
}

void TestPanelTamiroVideo::backgroundMovieFollowsTheLesson()
{
    PlayerRig rig(PlayerRig::transportOf(u"steps.xml"_s), nullptr, {PlayerRig::colourCycleMovie()});
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    QVERIFY(panel.canvas());
    panel.canvas()->waitIdle();
    QCoreApplication::processEvents();
    Movie *movie = panel.canvas()->movie(panel.canvas()->pictureMovie());
    QVERIFY(movie);
    QCOMPARE(movie->frameCount(), 3);
    // What the view paints under the strokes: the movie's current frame.
    auto seen = [&] {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        movie->paint(&p);
        return image.pixelColor(700, 500);
    };
    QVERIFY(movie->isPlaying());
    QCOMPARE(seen(), QColor(Qt::red));
    rig.listen(0.15); // past the first frame's 100 ms
    QCOMPARE(seen(), QColor(Qt::green));
    rig.listen(0.1);
    QCOMPARE(seen(), QColor(Qt::blue));

    // Paused with the lesson: the same picture however long the pause.
    panel.togglePlayPause();
    QVERIFY(!movie->isPlaying());
    const int frame = movie->currentFrame();
    const QColor still = seen();
    rig.listen(1);
    QCOMPARE(movie->currentFrame(), frame);
    QCOMPARE(seen(), still);
    panel.togglePlayPause();
    rig.listen(0.15);
    QVERIFY(movie->currentFrame() != frame);
    QVERIFY(seen() != still);

    // A speed change keeps it running at its own rate.
    panel.button_tempo(6);
    QTRY_VERIFY(movie->isPlaying());
    const QColor before = seen();
    rig.listen(0.15);
    QVERIFY(seen() != before);

    // The end of the narration stops it; the replay starts it again.
    panel.seekFraction(1);
    for (int i = 0; i < 200 && !panel.completed(); ++i) {
        rig.frames(1);
        QCoreApplication::processEvents();
    }
    QVERIFY(panel.completed());
    QVERIFY(!movie->isPlaying());
    panel.togglePlayPause();
    QTRY_VERIFY(movie->isPlaying());
}

void TestPanelTamiroVideo::disposeInFullScreenLeavesNoPopUp()
{
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    panel.setFullScreen(true);
    QSignalSpy hidden(&panel, &PanelTamiroVideo::hidePopUpRequested);
    panel.dispose();
    QCOMPARE(hidden.count(), 1);
    QVERIFY(!panel.canvas());
    QVERIFY(!panel.sound());
    // Events after disposal are not acted on.
    rig.leaveForeground();
    rig.overlay(true);
    rig.frames(5);
    panel.dispose();
    QCOMPARE(hidden.count(), 1);
}

void TestPanelTamiroVideo::stepJumps_data()
{
    QTest::addColumn<double>("at");
    QTest::addColumn<QString>("jump");
    QTest::addColumn<double>("resumes"); // narration time; negative: no jump, playing goes on
    QTest::addColumn<int>("shapes");     // on the canvas once the jump's picture shows
    // stepcut.xml: steps at 0, 5 s (after a pause) and 7 s (after everything is deleted).
    QTest::newRow("next from the first") << 3.0 << u"next"_s << 4.9 << 2;
    QTest::newRow("next into the emptied canvas") << 6.0 << u"next"_s << 6.9 << 0;
    QTest::newRow("next from the last") << 10.0 << u"next"_s << -1.0 << 2;
    QTest::newRow("previous from the second") << 6.0 << u"previous"_s << 0.0 << 0;
    QTest::newRow("previous from the third") << 8.0 << u"previous"_s << 4.9 << 2;
    QTest::newRow("previous from the first") << 2.0 << u"previous"_s << 0.0 << 0;
    QTest::newRow("replay the third") << 8.5 << u"replay"_s << 6.9 << 0;
    QTest::newRow("replay the second") << 6.2 << u"replay"_s << 4.9 << 2;
}

void TestPanelTamiroVideo::stepJumps()
{
    QFETCH(double, at);
    QFETCH(QString, jump);
    QFETCH(double, resumes);
    QFETCH(int, shapes);
    PlayerRig rig(PlayerRig::transportOf(u"stepcut.xml"_s));
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    QCOMPARE(panel.steps(), (QList<double>{0, 5, 7}));
    QCOMPARE(panel.stepMarks(), (QList<qreal>{5 / panel.sound()->duration(), 7 / panel.sound()->duration()}));
    rig.playUntil(at);
    const double before = panel.sound()->soundTime();
    if (jump == u"next")
        panel.nextStep();
    else if (jump == u"previous")
        panel.previousStep();
    else
        panel.replayStep();
    rig.waitForPicture();
    QVERIFY(!panel.paused());
    if (resumes < 0)
        QCOMPARE(panel.sound()->soundTime(), before);
    else
        QVERIFY2(qAbs(panel.sound()->soundTime() - resumes) < 1e-6,
                 qPrintable(QString::number(panel.sound()->soundTime())));
    panel.canvas()->waitIdle();
    QCOMPARE(rig.shapeCount(), shapes);
    // Where a jump lands counts as the step it jumped to: a second "previous" goes one further.
    if (jump == u"previous" && resumes > 0) {
        panel.previousStep();
        rig.waitForPicture();
        QVERIFY(qAbs(panel.sound()->soundTime() - 0) < 1e-6);
    }
}

void TestPanelTamiroVideo::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("full");      // in full screen before the key
    QTest::addColumn<bool>("taken");     // the player took it
    QTest::addColumn<double>("resumes"); // narration time after it; negative: unchanged
    QTest::addColumn<bool>("paused");
    QTest::addColumn<double>("tempo");
    QTest::addColumn<bool>("fullAfter");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    // stepcut.xml at 6.4 s (a seek to the delete at 6.5 s): steps at 0, 5 and 7 s, nothing drawn
    // at 1.4 s or 11.4 s.
    QTest::newRow("space pauses") << int(Qt::Key_Space) << none << false << true << -1.0 << true << 1.0
                                  << false;
    QTest::newRow("left goes 5 s back")
        << int(Qt::Key_Left) << none << false << true << 1.3 << false << 1.0 << false;
    QTest::newRow("right goes 5 s on")
        << int(Qt::Key_Right) << none << false << true << 11.3 << false << 1.0 << false;
    QTest::newRow("shift left: previous step")
        << int(Qt::Key_Left) << shift << false << true << 0.0 << false << 1.0 << false;
    QTest::newRow("shift right: next step")
        << int(Qt::Key_Right) << shift << false << true << 6.9 << false << 1.0 << false;
    QTest::newRow("up: next speed") << int(Qt::Key_Up) << none << false << true << -2.0 << false << 1.25
                                    << false;
    QTest::newRow("down: previous speed")
        << int(Qt::Key_Down) << none << false << true << -2.0 << false << 0.75 << false;
    QTest::newRow("f enters full screen")
        << int(Qt::Key_F) << none << false << true << -1.0 << false << 1.0 << true;
    QTest::newRow("f leaves it") << int(Qt::Key_F) << none << true << true << -1.0 << false << 1.0 << false;
    QTest::newRow("escape leaves full screen")
        << int(Qt::Key_Escape) << none << true << true << -1.0 << false << 1.0 << false;
    QTest::newRow("escape elsewhere is the back key")
        << int(Qt::Key_Escape) << none << false << false << -1.0 << false << 1.0 << false;
    QTest::newRow("home: the start") << int(Qt::Key_Home) << none << false << true << 0.0 << false << 1.0
                                     << false;
    QTest::newRow("end: the last second")
        << int(Qt::Key_End) << none << false << true << -3.0 << false << 1.0 << false;
    QTest::newRow("ctrl+f is not ours")
        << int(Qt::Key_F) << int(Qt::ControlModifier) << false << false << -1.0 << false << 1.0 << false;
    QTest::newRow("other keys are not ours")
        << int(Qt::Key_A) << none << false << false << -1.0 << false << 1.0 << false;
}

void TestPanelTamiroVideo::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, full);
    QFETCH(bool, taken);
    QFETCH(double, resumes);
    QFETCH(bool, paused);
    QFETCH(double, tempo);
    QFETCH(bool, fullAfter);
    PlayerRig rig(PlayerRig::transportOf(u"stepcut.xml"_s));
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    panel.seekToTime(6.5);
    rig.waitForPicture();
    QVERIFY(qAbs(panel.sound()->soundTime() - 6.4) < 1e-6);
    panel.setFullScreen(full);
    const double before = panel.sound()->soundTime();
    QCOMPARE(panel.handleKey(key, modifiers), taken);
    rig.waitForPicture();
    const double now = panel.sound()->soundTime();
    if (resumes >= 0)
        QVERIFY2(qAbs(now - resumes) < 1e-6, qPrintable(QString::number(now)));
    else if (resumes == -1)
        QCOMPARE(now, before);
    else if (resumes == -2) // a speed change seeks to where it was, less 0.1 s
        QVERIFY2(qAbs(now - (before - 0.1)) < 0.02, qPrintable(QString::number(now)));
    else // the last second, 0.1 s early
        QVERIFY2(qAbs(now - (panel.sound()->duration() - 1.1)) < 1e-6, qPrintable(QString::number(now)));
    QCOMPARE(panel.paused(), paused);
    QCOMPARE(panel.tempo(), tempo);
    QCOMPARE(panel.fullScreen(), fullAfter);
}

void TestPanelTamiroVideo::tapOnAStroke_data()
{
    QTest::addColumn<QPointF>("point"); // canvas units
    QTest::addColumn<bool>("paused");
    QTest::addColumn<double>("resumes"); // -1: no seek
    // At 11 s of steps.xml: "a" (at 0.2 s), "b" drawn again by the add at 9 s, the outline "c" (4 s),
    // the ellipse "f" (10 s). A seek resumes 0.1 s before where it lands.
    QTest::newRow("on a") << QPointF(105, 25) << true << 0.1;
    QTest::newRow("beside a, within reach") << QPointF(105, 33) << true << 0.1;
    QTest::newRow("b, as the add drew it again") << QPointF(150, 320) << true << 8.9;
    QTest::newRow("the outline c") << QPointF(550, 102) << true << 3.9;
    QTest::newRow("inside the outline c") << QPointF(550, 250) << true << -1.0;
    QTest::newRow("the ellipse f") << QPointF(220, 460) << true << 9.9;
    QTest::newRow("beside every shape") << QPointF(750, 560) << true << -1.0;
    QTest::newRow("on a while playing") << QPointF(105, 25) << false << -1.0;
}

void TestPanelTamiroVideo::tapOnAStroke()
{
    QFETCH(QPointF, point);
    QFETCH(bool, paused);
    QFETCH(double, resumes);
    PlayerRig rig;
    rig.layOut();
    PanelTamiroVideo &panel = rig.panel();
    rig.playUntil(11);
    panel.setPaused(paused);
    panel.canvas()->waitIdle();
    const double before = panel.sound()->soundTime();
    panel.tapCanvas(point);
    // The answer comes from the canvas's thread, ahead of a query made after it.
    std::atomic<bool> answered = false;
    panel.canvas()->query([&](const ViewSWF &) { answered = true; });
    QTRY_VERIFY(answered);
    QCoreApplication::processEvents();
    if (resumes < 0) {
        QVERIFY(!panel.seekPending());
        QCOMPARE(panel.paused(), paused);
        if (paused)
            QCOMPARE(panel.sound()->soundTime(), before);
        return;
    }
    rig.waitForPicture();
    QVERIFY(!panel.paused());
    QVERIFY2(qAbs(panel.sound()->soundTime() - resumes) < 1e-6,
             qPrintable(QString::number(panel.sound()->soundTime())));
}

QTEST_MAIN(TestPanelTamiroVideo)
#include "tst_paneltamirovideo.moc"
