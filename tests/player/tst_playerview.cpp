#include "../lesson/canvasprobe.h"
#include "config/texts.h"
#include "contentserver.h"
#include "heldpool.h"
#include "lesson/canvasrenderer.h"
#include "lesson/canvasworker.h"
#include "lesson/lessonreplay.h"
#include "lesson/viewswf.h"
#include "player/lessonplayerbinding.h"
#include "player/lessonpreview.h"
#include "player/lessonresume.h"
#include "player/lessonsync.h"
#include "playerrig.h"
#include "store/qordatabase.h"
#include "store/watchhistory.h"
#include "testpaths.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>
#include <atomic>

Q_IMPORT_QML_PLUGIN(QORPlugin)

// The player's Qt Quick views driven by real mouse input: the control bar's buttons, the progress
// bar, the speed menu and the taps of full screen, over a panel on the stepped clocks.
class TestPlayerView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadingThenReady();
    void progressBarClickSnaps();
    void speedMenuByClicks();
    void timeLabelAndSpeedMarkAsSeen();
    void fullScreenTaps();
    void wheelAndDragOnTheCanvas();
    void pinchZoomsAboutItsCentre();
    void picturesEqualAFreshRender();
    void loadsFromTheContentServer();
    void failedLoadCloses();
    void backgroundMovieRunsOnScreen();
    void stepMarksAndJumps();
    void narrowPanelStepsInTheSpeedRow();
    void previewOverTheBar();
    void clickOnAStrokeReplaysIt();
    void resumeNoticeOverTheCanvas();

private:
    struct Shown
    {
        std::unique_ptr<QQuickView> view;
        QQuickItem *player = nullptr;
    };
    Shown show(PlayerRig *rig, bool withPanel = true, QObject *resume = nullptr);
    static QQuickItem *item(const Shown &s, const char *name);
    static QPoint centre(QQuickItem *item);
    // The canvas as the window shows it.
    static QImage grabCanvas(const Shown &s);
    // The lesson at narration time t drawn afresh in one go, at the size the window shows it.
    static QImage freshCanvas(PanelTamiroVideo &panel, double t, const QSize &size);
};

TestPlayerView::Shown TestPlayerView::show(PlayerRig *rig, bool withPanel, QObject *resume)
{
    Shown s;
    s.view = std::make_unique<QQuickView>();
    s.view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    s.view->setResizeMode(QQuickView::SizeRootObjectToView);
    if (withPanel && rig)
        s.view->setInitialProperties(
            {{QStringLiteral("panel"), QVariant::fromValue<QObject *>(&rig->panel())},
             {QStringLiteral("resume"), QVariant::fromValue(resume)}});
    s.view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/QOR/player/LumTamiroVideoPlayerView.qml")));
    if (s.view->status() != QQuickView::Ready)
        qWarning() << s.view->errors();
    s.view->resize(1024, 704);
    s.view->show();
    if (!QTest::qWaitForWindowExposed(s.view.get()))
        qWarning("the view was not exposed");
    s.player = s.view->rootObject();
    if (withPanel && rig)
        rig->waitForRead();
    return s;
}

static QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Searched in the window, since full screen moves the panel out of the player.
QQuickItem *TestPlayerView::item(const Shown &s, const char *name)
{
    QQuickItem *found = findItem(s.view->contentItem(), QLatin1String(name));
    if (!found)
        qWarning("no item %s", name);
    return found;
}

QPoint TestPlayerView::centre(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void TestPlayerView::loadingThenReady()
{
    PlayerRig rig;
    // The document is read on the held pool's thread: until it is let go the read cannot have run.
    HeldPool held;
    rig.panel().setLoadPool(held.pool());
    Shown s = show(&rig, false);
    QVERIFY(s.player);
    QQuickItem *loading = item(s, "loadingDisplay");
    QVERIFY(loading && loading->isVisible());
    QQuickItem *bar = item(s, "loadingBar");
    QVERIFY(bar);
    QCOMPARE(bar->width(), 1024 * 0.8);
    s.player->setProperty("progress", 0.4);
    QCOMPARE(bar->property("value").toReal(), 0.4);
    QSignalSpy ready(s.player, SIGNAL(ready()));
    s.player->setProperty("panel", QVariant::fromValue<QObject *>(&rig.panel()));
    QCOMPARE(ready.count(), 1);
    // Laid out for the first time: the lesson starts by reading its document, and the loading
    // display stays and keeps turning meanwhile, since the GUI thread is free.
    QVERIFY(!rig.panel().isStarted());
    QVERIFY(rig.panel().loading());
    QVERIFY(loading->isVisible());
    QVERIFY(!item(s, "progressBar")->isVisible());
    const QRect spinner = loading->mapRectToScene(loading->childrenRect()).toRect();
    const QImage shot = s.view->grabWindow();
    const QString shots = QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots"));
    QVERIFY(QDir().mkpath(shots));
    QVERIFY(shot.save(QDir(shots).filePath(QStringLiteral("player-reading.png"))));
    // Nothing of the panel's black shows yet: the loading display is on the view's own ground.
    QCOMPARE(shot.pixelColor(4, 4), shot.pixelColor(shot.width() - 4, shot.height() - 4));
    QVERIFY(shot.pixelColor(4, 4) != QColor(Qt::black));
    // The animation time is the rig's stepped driver's: the spinner turns as frames go by.
    const QImage first = shot.copy(spinner);
    for (int i = 0; i < 12; ++i)
        rig.driver().step(PlayerRig::FrameMs);
    QTRY_VERIFY_WITH_TIMEOUT(s.view->grabWindow().copy(spinner) != first, 5000);
    QVERIFY(rig.panel().loading());
    held.release();
    rig.waitForRead();
    QVERIFY(rig.panel().isStarted());
    QVERIFY(!loading->isVisible());
    QVERIFY(item(s, "progressBar")->isVisible());
    QCOMPARE(rig.panel().panelSize(), QSizeF(1024, 704));
    QVERIFY(!rig.panel().paused());
    QVERIFY(rig.panel().sound());
    // Resizes reach the panel.
    s.view->resize(800, 600);
    QTRY_COMPARE(rig.panel().panelSize(), QSizeF(800, 600));
}

void TestPlayerView::progressBarClickSnaps()
{
    PlayerRig rig;
    Shown s = show(&rig);
    QQuickItem *bar = item(s, "progressBar");
    QVERIFY(bar);
    QCOMPARE(rig.panel().progressBarWidth(), bar->width());
    rig.playUntil(0.5);
    // A click inside the running action "b" (1 s to 3 s) restarts it from its beginning.
    const double x = 2.0 / rig.panel().sound()->duration() * bar->width();
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {},
                      bar->mapToScene(QPointF(x, bar->height() / 2)).toPoint());
    QVERIFY(qAbs(rig.panel().sound()->soundTime() - 0.9) < 1e-6);
    QVERIFY(!rig.action("b").status);
    QVERIFY(!rig.panel().paused());
    // The time label lies over the bar and lets the click through.
    QQuickItem *label = item(s, "labelTime");
    QVERIFY(label);
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(label));
    const double t = label->mapToItem(bar, QPointF(label->width() / 2, 0)).x() / bar->width() *
                     rig.panel().sound()->duration();
    QVERIFY(qAbs(rig.panel().sound()->soundTime() - (t - 0.1)) < 0.05);
}

void TestPlayerView::speedMenuByClicks()
{
    PlayerRig rig;
    Shown s = show(&rig);
    QQuickItem *menu = item(s, "tempoMenu");
    QVERIFY(menu && !menu->isVisible());
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "buttonTempo")));
    QVERIFY(menu->isVisible());
    QQuickItem *bar = item(s, "controlBar");
    QCOMPARE(menu->width(), bar->width());
    QCOMPARE(menu->height(), bar->height());
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "tempoButton6")));
    QVERIFY(!menu->isVisible());
    QCOMPARE(rig.panel().tempo(), 2.0);
    QCOMPARE(item(s, "buttonTempo")->property("icon").toString(), QStringLiteral("tempo6"));
    // "close" closes the menu and changes nothing.
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "buttonTempo")));
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "tempoButton7")));
    QVERIFY(!menu->isVisible());
    QCOMPARE(rig.panel().tempo(), 2.0);
}

namespace {
// The share of the area's pixels within tolerance of colour.
qreal shareNear(const QImage &picture, const QRect &area, QColor colour, int tolerance)
{
    qint64 n = 0, all = 0;
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            ++all;
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) <=
                 tolerance;
        }
    return all ? qreal(n) / qreal(all) : 0;
}
QRect pixelsOf(QQuickItem *item, const QImage &picture)
{
    const qreal r = picture.devicePixelRatio();
    const QRectF b = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRect(int(b.x() * r), int(b.y() * r), int(b.width() * r), int(b.height() * r));
}
} // namespace

// Once the fill runs under the time label, the label is drawn dark enough to read on it; the speed
// menu underlines the speed that plays.
void TestPlayerView::timeLabelAndSpeedMarkAsSeen()
{
    PlayerRig rig;
    Shown s = show(&rig);
    QQuickItem *label = item(s, "labelTime");
    QQuickItem *fill = item(s, "progressFill");
    QVERIFY(label && fill);
    rig.playUntil(rig.panel().sound()->duration() * 0.98);
    QTRY_VERIFY(fill->mapToScene(QPointF(fill->width(), 0)).x() > label->mapToScene(QPointF()).x());
    const QImage onFill = s.view->grabWindow();
    // The glyphs' cores are near black: every channel low, which the grey-blue's blue never is.
    int dark = 0;
    const QRect glyphs = pixelsOf(label, onFill);
    for (int y = glyphs.top(); y <= glyphs.bottom(); ++y)
        for (int x = glyphs.left(); x <= glyphs.right(); ++x) {
            const QColor c = onFill.pixelColor(x, y);
            dark += std::max({c.red(), c.green(), c.blue()}) < 75;
        }
    QVERIFY2(dark >= 3, qPrintable(QString::number(dark)));

    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "buttonTempo")));
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "tempoButton6")));
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "buttonTempo")));
    QTRY_VERIFY(item(s, "tempoMenu")->isVisible());
    const QImage menu = s.view->grabWindow();
    const QColor brand(0x2E7D9A);
    for (int i = 0; i < 7; ++i) {
        QQuickItem *button = item(s, qPrintable(QStringLiteral("tempoButton%1").arg(i)));
        QVERIFY(button);
        const QRect r = pixelsOf(button, menu);
        const QRect bottom(r.x(), r.bottom() - 4, r.width(), 5);
        QCOMPARE(shareNear(menu, bottom, brand, 40) > 0.05, i == 6);
    }
}

void TestPlayerView::fullScreenTaps()
{
    PlayerRig rig;
    Shown s = show(&rig);
    PanelTamiroVideo &panel = rig.panel();
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "buttonFull")));
    QVERIFY(panel.fullScreen());
    QQuickItem *panelView = item(s, "panelView");
    QVERIFY(panelView);
    QCOMPARE(panelView->parentItem(), s.view->contentItem());
    QQuickItem *bar = item(s, "controlBar");
    // A tap on the canvas hides the bar, the next shows it.
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, QPoint(500, 300));
    QVERIFY(!panel.controlBarShown());
    QVERIFY(!bar->isVisible());
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, QPoint(500, 300));
    QVERIFY(panel.controlBarShown());
    // A tap on the black margin counts as the panel.
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!panel.controlBarShown());
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(panel.controlBarShown());
    // Taps on the bar's own controls do their job and leave the bar.
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "buttonPlayPause")));
    QVERIFY(panel.paused());
    QVERIFY(panel.controlBarShown());
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "progressBar")));
    QVERIFY(!panel.paused());
    QVERIFY(panel.controlBarShown());
    // Leaving full screen puts the panel back in its place.
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "buttonFull")));
    QVERIFY(!panel.fullScreen());
    QCOMPARE(panelView->parentItem()->parentItem(), s.player);
}

void TestPlayerView::wheelAndDragOnTheCanvas()
{
    PlayerRig rig;
    Shown s = show(&rig);
    PanelTamiroVideo &panel = rig.panel();
    const CanvasPlacement fitted = panel.placement();
    QQuickItem *canvas = item(s, "canvas");
    QVERIFY(canvas);
    // Two notches of the wheel about a point of the canvas: zoom 1.21, that point stays put.
    const QPointF at(300, 200);
    const QPointF canvasPoint = canvas->mapFromScene(at);
    QWheelEvent wheel(at, s.view->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(s.view.get(), &wheel);
    QVERIFY(qAbs(panel.backgroundZoom() - 1.21) < 1e-9);
    QVERIFY(qAbs(canvas->scale() - fitted.fitScale * 1.21) < 1e-9);
    const QPointF after = canvas->mapToScene(canvasPoint);
    QVERIFY(qAbs(after.x() - at.x()) < 0.5 && qAbs(after.y() - at.y()) < 0.5);
    // A drag pans the canvas by the pointer's way.
    const QPointF before = panel.canvasPosition();
    QTest::mousePress(s.view.get(), Qt::LeftButton, {}, QPoint(400, 300));
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(s.view.get(), QPoint(400 + 6 * i, 300 + 3 * i));
    QTest::mouseRelease(s.view.get(), Qt::LeftButton, {}, QPoint(460, 330));
    QVERIFY(!panel.gestureActive());
    const QPointF moved = panel.canvasPosition() - before;
    QVERIFY2(moved.x() > 30 && moved.x() <= 60.5 && moved.y() > 15 && moved.y() <= 30.5,
             qPrintable(QStringLiteral("moved by %1, %2").arg(moved.x()).arg(moved.y())));
    // The drag was no tap: outside full screen nothing else changes, and a resize fits again.
    QVERIFY(panel.controlBarShown());
    s.view->resize(1000, 700);
    QTRY_COMPARE(panel.backgroundZoom(), 1.0);
}

void TestPlayerView::pinchZoomsAboutItsCentre()
{
    PlayerRig rig;
    Shown s = show(&rig);
    PanelTamiroVideo &panel = rig.panel();
    QQuickItem *canvas = item(s, "canvas");
    static QPointingDevice *touch = QTest::createTouchDevice();
    // Two fingers 100 points apart about (400, 300) move to 200 apart: the canvas grows about the
    // centre (by less than 2: the recogniser starts counting once the fingers have moved a little).
    const QPoint c(400, 300);
    const QPointF canvasPoint = canvas->mapFromScene(QPointF(c));
    QTest::touchEvent(s.view.get(), touch).press(0, c - QPoint(50, 0)).press(1, c + QPoint(50, 0));
    for (int i = 1; i <= 10; ++i) {
        const int d = 50 + 5 * i;
        QTest::touchEvent(s.view.get(), touch).move(0, c - QPoint(d, 0)).move(1, c + QPoint(d, 0));
    }
    QTest::touchEvent(s.view.get(), touch).release(0, c - QPoint(100, 0)).release(1, c + QPoint(100, 0));
    QVERIFY(!panel.gestureActive());
    QVERIFY2(panel.backgroundZoom() > 1.3 && panel.backgroundZoom() <= 2.0 + 1e-9,
             qPrintable(QString::number(panel.backgroundZoom())));
    const QPointF after = canvas->mapToScene(canvasPoint);
    QVERIFY2(qAbs(after.x() - c.x()) < 3 && qAbs(after.y() - c.y()) < 3,
             qPrintable(QStringLiteral("%1, %2").arg(after.x()).arg(after.y())));
    QCOMPARE(canvas->scale(), panel.fitScale() * panel.backgroundZoom());
}

QImage TestPlayerView::grabCanvas(const Shown &s)
{
    QQuickItem *canvas = item(s, "canvas");
    const QRectF r = canvas->mapRectToScene(QRectF(0, 0, canvas->width(), canvas->height()));
    const QImage window = s.view->grabWindow();
    const qreal dpr = window.devicePixelRatio();
    return window.copy(QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toRect());
}

QImage TestPlayerView::freshCanvas(PanelTamiroVideo &panel, double t, const QSize &size)
{
    QList<LessonAction> list = panel.actions();
    ViewSWF canvas({}, panel.canvasInfo(), panel.isMobile());
    canvas.setClocked(panel.tempo());
    LessonReplay::drawBefore(canvas, list, t);
    CanvasRenderer renderer(&canvas, panel.renderScale());
    renderer.render();
    return renderer.image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// What the student sees after a seek, an in-place speed change and a full-screen round trip is
// the lesson at that time drawn afresh: the picture the worker kept, scaled by the view.
void TestPlayerView::picturesEqualAFreshRender()
{
    PlayerRig rig;
    Shown s = show(&rig);
    PanelTamiroVideo &panel = rig.panel();
    auto settle = [&] {
        rig.waitForPicture();
        panel.setPaused(true); // the picture stays at the seek's time
        panel.canvas()->waitIdle();
        QCoreApplication::processEvents();
    };
    QImage shown;
    double share = 1;
    auto differsAt = [&](double t) {
        shown = grabCanvas(s).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        share = CanvasProbe::differingShare(shown, freshCanvas(panel, t, shown.size()), 32);
        return share;
    };
    rig.playUntil(0.5);
    // A seek into "c" (4 s to 8 s) shows everything before 4 s.
    rig.seekToTime(7);
    settle();
    QVERIFY(qAbs(panel.sound()->soundTime() - 3.9) < 1e-6);
    // The window shows the published picture at its next frame.
    QTRY_VERIFY2_WITH_TIMEOUT(differsAt(4) < 0.01, qPrintable(QString::number(share)), 5000);
    // Speed 2 at 3.5 s: in place, the same canvas, the picture of 3.5 s at speed 2.
    rig.seekToTime(3.5);
    settle();
    const CanvasWorker *canvas = panel.canvas();
    const qreal scale = canvas->pictureScale();
    panel.button_tempo(6);
    settle();
    QCOMPARE(panel.canvas(), canvas);
    QTRY_VERIFY2_WITH_TIMEOUT(differsAt(3.5) < 0.01, qPrintable(QString::number(share)), 5000);
    const QImage before = shown;
    // Full screen and back: nothing is drawn again, the picture is the same.
    panel.setFullScreen(true);
    QTRY_VERIFY(item(s, "canvas")->isVisible());
    panel.canvas()->waitIdle();
    QTRY_VERIFY2_WITH_TIMEOUT(differsAt(3.5) < 0.01, qPrintable(QString::number(share)), 5000);
    // A tap hides the bar: the canvas grows into the freed height, from the same picture.
    panel.touchChecker(QPointF(500, 300));
    QVERIFY(!panel.controlBarShown());
    QTRY_VERIFY2_WITH_TIMEOUT(differsAt(3.5) < 0.01, qPrintable(QString::number(share)), 5000);
    QVERIFY(shown.height() > before.height());
    panel.touchChecker(QPointF(500, 300));
    panel.setFullScreen(false);
    panel.canvas()->waitIdle();
    QCOMPARE(canvas->pictureScale(), scale);
    QTRY_COMPARE(grabCanvas(s).convertToFormat(QImage::Format_ARGB32_Premultiplied), before);
}

void TestPlayerView::loadsFromTheContentServer()
{
    ContentServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    VirtualAudioDevice audio(VirtualAudioDevice::Pacing::Manual);
    LessonPlayerBinding binding;
    binding.setAudioDevice(&audio);
    binding.setDocumentKey(PlayerRig::documentKey());
    const QString files = server.host() + QStringLiteral("/files/lessons/");
    binding.setData(files + QStringLiteral("kisa.xml"), files + QStringLiteral("kisa.mp3"),
                    files + QStringLiteral("arka-plan-1.swf,") + files + QStringLiteral("arka-plan-2.png"),
                    false);
    Shown s = show(nullptr, false);
    connect(&binding, &LessonPlayerBinding::progressChanged, s.player,
            [&] { s.player->setProperty("progress", binding.progress()); });
    connect(&binding, &LessonPlayerBinding::panelChanged, s.player,
            [&] { s.player->setProperty("panel", QVariant::fromValue(binding.panel())); });
    QSignalSpy ready(s.player, SIGNAL(ready()));
    binding.startLoad();
    QVERIFY(binding.loading());
    QVERIFY(ready.wait(20000));
    QCOMPARE(s.player->property("progress").toReal(), 1.0);
    PanelTamiroVideo *panel = binding.panelTamiroVideo();
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isStarted(), 20000);
    QVERIFY(panel->canvas());
    QTRY_VERIFY(panel->canvas()->movie(panel->canvas()->pictureMovie()));
    QVERIFY(!panel->actions().isEmpty());
    QVERIFY(!item(s, "loadingDisplay")->isVisible());
    // Full screen and the turn of the device are forwarded.
    QMetaObject::invokeMethod(s.player, "setFullScreen", Q_ARG(QVariant, true));
    QVERIFY(panel->fullScreen());
    QVERIFY(s.player->property("fullScreen").toBool());
    QMetaObject::invokeMethod(s.player, "changeOrientation");
    QVERIFY(!panel->fullScreen());
    binding.dispose();
    QVERIFY(!binding.panel());
}

void TestPlayerView::failedLoadCloses()
{
    ContentServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    LessonPlayerBinding binding;
    const QString files = server.host() + QStringLiteral("/files/lessons/");
    binding.setData(files + QStringLiteral("kisa.xml"), files + QStringLiteral("yok.mp3"),
                    files + QStringLiteral("arka-plan-1.swf"), false);
    QSignalSpy closed(&binding, &LessonPlayerBinding::close);
    QSignalSpy alerts(&binding, &LessonPlayerBinding::alert);
    binding.startLoad();
    QVERIFY(closed.wait(20000));
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.first().first().toString(), Texts::ALERT_ERROR);
    QVERIFY(!binding.panel());
}

void TestPlayerView::backgroundMovieRunsOnScreen()
{
    PlayerRig rig(PlayerRig::transportOf(QStringLiteral("steps.xml")), nullptr,
                  {PlayerRig::colourCycleMovie()});
    Shown s = show(&rig);
    QQuickItem *canvas = item(s, "canvas");
    QVERIFY(canvas);
    // A place of the canvas that no stroke of the lesson covers.
    const QPoint at = canvas->mapToScene(QPointF(700, 500)).toPoint();
    auto seen = [&] {
        const QImage shot = s.view->grabWindow();
        return shot.pixelColor(at * shot.devicePixelRatio());
    };
    auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <
               40;
    };
    QTRY_VERIFY(near(seen(), Qt::red));
    rig.listen(0.15);
    QTRY_VERIFY(near(seen(), Qt::green));
    // Paused with the lesson: the picture stands.
    rig.panel().togglePlayPause();
    rig.listen(0.5);
    QVERIFY(near(seen(), Qt::green));
    rig.panel().togglePlayPause();
    rig.listen(0.15);
    QTRY_VERIFY(near(seen(), Qt::blue));
    const QString shots = QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots"));
    QVERIFY(QDir().mkpath(shots));
    QVERIFY(s.view->grabWindow().save(QDir(shots).filePath(QStringLiteral("player-movie.png"))));
}

// The steps of stepcut.xml (0, 5 s and 7 s of a 12 s narration) show as two thin dark marks on
// the bar, and its buttons and a double tap on the canvas jump between them.
void TestPlayerView::stepMarksAndJumps()
{
    PlayerRig rig(PlayerRig::transportOf(QStringLiteral("stepcut.xml")));
    Shown s = show(&rig);
    PanelTamiroVideo &panel = rig.panel();
    panel.setPaused(true);
    QQuickItem *bar = item(s, "progressBar");
    QQuickItem *label = item(s, "labelTime");
    QVERIFY(bar && label);
    QVERIFY(item(s, "buttonStepPrevious")->isVisible());
    QVERIFY(item(s, "buttonStepNext")->isVisible());
    QCOMPARE(panel.progressBarWidth(), bar->width());
    const double d = panel.sound()->duration();
    QTRY_COMPARE(panel.stepMarks().size(), 2);
    QCoreApplication::processEvents();
    const QImage shot = s.view->grabWindow();
    QVERIFY(QDir().mkpath(QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots"))));
    QVERIFY(shot.save(QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots/player-steps.png"))));
    const qreal dpr = shot.devicePixelRatio();
    // Along the bar's middle, left of the time label: dark runs are the marks, and only they.
    const QPointF origin = bar->mapToScene(QPointF(0, bar->height() / 2));
    const int from = int(std::ceil(panel.progress() * bar->width())) + 2;
    const int to = int(label->mapToItem(bar, QPointF(0, 0)).x()) - 2;
    QList<int> runs;
    bool inRun = false;
    for (int x = from; x < to; ++x) {
        const QColor c = shot.pixelColor((QPointF(origin.x() + x, origin.y()) * dpr).toPoint());
        const bool dark = c.lightness() < 110;
        if (dark && !inRun)
            runs.append(x);
        else if (!dark && inRun)
            QVERIFY2(c.lightness() > 200, qPrintable(c.name()));
        inRun = dark;
    }
    QCOMPARE(runs.size(), 2);
    QVERIFY2(qAbs(runs.at(0) - 5 / d * bar->width()) <= 2, qPrintable(QString::number(runs.at(0))));
    QVERIFY2(qAbs(runs.at(1) - 7 / d * bar->width()) <= 2, qPrintable(QString::number(runs.at(1))));

    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "buttonStepNext")));
    rig.waitForPicture();
    QVERIFY(qAbs(panel.sound()->soundTime() - 4.9) < 1e-6);
    QVERIFY(!panel.paused());
    rig.playUntil(8);
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "buttonStepPrevious")));
    rig.waitForPicture();
    QVERIFY(qAbs(panel.sound()->soundTime() - 4.9) < 1e-6);
    // A double tap on the canvas replays the step under way.
    rig.playUntil(6.3);
    QTest::mouseDClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "canvas")));
    rig.waitForPicture();
    QVERIFY2(qAbs(panel.sound()->soundTime() - 4.9) < 1e-6,
             qPrintable(QString::number(panel.sound()->soundTime())));
}

void TestPlayerView::narrowPanelStepsInTheSpeedRow()
{
    PlayerRig rig(PlayerRig::transportOf(QStringLiteral("stepcut.xml")));
    Shown s = show(&rig);
    s.view->resize(400, 600);
    QTRY_COMPARE(rig.panel().panelSize(), QSizeF(400, 600));
    PanelTamiroVideo &panel = rig.panel();
    QVERIFY(!item(s, "buttonStepPrevious")->isVisible());
    QVERIFY(!item(s, "buttonStepNext")->isVisible());
    // The bar gives its room back to the progress bar.
    QQuickItem *bar = item(s, "progressBar");
    QCOMPARE(bar->x(), item(s, "buttonPlayPause")->width());
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "buttonTempo")));
    QQuickItem *menu = item(s, "tempoMenu");
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->height(), 2 * item(s, "controlBar")->height());
    QQuickItem *next = item(s, "menuStepNext");
    QVERIFY(next->isVisible());
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(next));
    rig.waitForPicture();
    QVERIFY(qAbs(panel.sound()->soundTime() - 4.9) < 1e-6);
    // The row stays open for the next jump; a speed closes it as before.
    QVERIFY(menu->isVisible());
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "menuStepPrevious")));
    rig.waitForPicture();
    QVERIFY(qAbs(panel.sound()->soundTime()) < 1e-6);
    // The row shows the two step icons: dark glyph pixels on the bar's light colour.
    const QImage shot = s.view->grabWindow();
    QVERIFY(QDir().mkpath(QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots"))));
    QVERIFY(shot.save(
        QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots/player-steps-narrow.png"))));
    for (const char *name : {"menuStepPrevious", "menuStepNext"}) {
        QQuickItem *button = item(s, name);
        const QRect r = (QRectF(button->mapToScene(QPointF(0, 0)), button->size()).toRect());
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio()).lightness() < 100;
        QVERIFY2(dark > 20, name);
    }
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(item(s, "tempoButton6")));
    QVERIFY(!menu->isVisible());
    QCOMPARE(panel.tempo(), 2.0);
}

// A pointer over the progress bar shows the lesson at that time above it, with the time; so does a
// finger dragging on it, and lifting the finger seeks there.
void TestPlayerView::previewOverTheBar()
{
    PlayerRig rig;
    Shown s = show(&rig);
    PanelTamiroVideo &panel = rig.panel();
    panel.setPaused(true);
    QQuickItem *bar = item(s, "progressBar");
    QQuickItem *bubble = item(s, "previewBubble");
    QQuickItem *picture = item(s, "previewPicture");
    QQuickItem *label = item(s, "previewTime");
    QVERIFY(bar && bubble && picture && label);
    QVERIFY(panel.preview());
    QVERIFY(!bubble->isVisible());
    const double d = panel.sound()->duration();
    auto onBar = [&](double t) {
        return bar->mapToScene(QPointF(t / d * bar->width(), bar->height() / 2)).toPoint();
    };
    // Hovering at 9.6 s: the picture of second 9, "00:09", above the pointer.
    QTest::mouseMove(s.view.get(), onBar(9.6));
    QTRY_VERIFY(bubble->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(picture->property("shownSecond").toInt(), 9, 10000);
    QCOMPARE(label->property("text").toString(), QStringLiteral("00:09"));
    QCOMPARE(picture->width(), qreal(LessonPreview::defaultWidth));
    QVERIFY(qAbs(picture->width() / picture->height() -
                 panel.canvasInfo().width() / panel.canvasInfo().height()) < 0.02);
    const QRectF box = bubble->mapRectToScene(QRectF(0, 0, bubble->width(), bubble->height()));
    QVERIFY(box.bottom() < bar->mapToScene(QPointF(0, 0)).y());
    QVERIFY(box.left() <= onBar(9.6).x() && onBar(9.6).x() <= box.right());

    QCoreApplication::processEvents();
    const QImage shot = s.view->grabWindow();
    QVERIFY(QDir().mkpath(QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots"))));
    QVERIFY(
        shot.save(QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots/player-preview.png"))));
    const qreal dpr = shot.devicePixelRatio();
    auto region = [&](QQuickItem *it) {
        const QRectF r = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
        return shot.copy(QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toRect())
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    // The picture shown is the lesson at 9 s drawn afresh, scaled down; and it has strokes.
    const QImage shown = region(picture);
    const QImage fresh = freshCanvas(panel, 9, shown.size());
    const double share = CanvasProbe::differingShare(shown, fresh, 48);
    QVERIFY2(share < 0.03, qPrintable(QString::number(share)));
    QImage white(shown.size(), QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    QVERIFY(CanvasProbe::differingShare(shown, white, 48) > 0.01);
    // The time is written under it: dark glyph pixels on the light bubble.
    const QImage text = region(label);
    int dark = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            dark += QColor(text.pixel(x, y)).lightness() < 110;
    QVERIFY2(dark > 10, qPrintable(QString::number(dark)));

    // Off the bar it goes.
    QTest::mouseMove(s.view.get(), QPoint(500, 200));
    QTRY_VERIFY(!bubble->isVisible());
    // A finger on the bar: the preview follows its drag; lifting it seeks there, as a tap does.
    static QPointingDevice *touch = QTest::createTouchDevice();
    QTest::touchEvent(s.view.get(), touch).press(0, onBar(2.5));
    QTRY_VERIFY(bubble->isVisible());
    for (int i = 1; i <= 8; ++i)
        QTest::touchEvent(s.view.get(), touch).move(0, onBar(2.5 + 0.5 * i));
    QTRY_COMPARE_WITH_TIMEOUT(picture->property("shownSecond").toInt(), 6, 10000);
    QCOMPARE(label->property("text").toString(), QStringLiteral("00:06"));
    QTest::touchEvent(s.view.get(), touch).release(0, onBar(6.5));
    rig.waitForPicture();
    const double t = panel.timeOnBar(onBar(6.5).x() - bar->mapToScene(QPointF(0, 0)).x());
    QVERIFY2(qAbs(panel.sound()->soundTime() -
                  LessonSync::resumeAt(LessonSync::seekTimeAt(panel.actions(), t))) < 1e-6,
             qPrintable(QString::number(panel.sound()->soundTime())));
}

// While paused, a click on a drawn shape replays it from the start of its action; a drag across it
// pans and seeks nowhere.
void TestPlayerView::clickOnAStrokeReplaysIt()
{
    PlayerRig rig;
    Shown s = show(&rig);
    PanelTamiroVideo &panel = rig.panel();
    rig.playUntil(11);
    panel.setPaused(true);
    panel.canvas()->waitIdle();
    QQuickItem *canvas = item(s, "canvas");
    // The answer to a tap comes from the canvas's thread, ahead of any later query.
    auto answered = [&] {
        std::atomic<bool> done = false;
        panel.canvas()->query([&](const ViewSWF &) { done = true; });
        QTRY_VERIFY(done);
        QCoreApplication::processEvents();
    };
    const double before = panel.sound()->soundTime();
    // On the outline of the rectangle "c", drawn from 4 s.
    QPoint onC = canvas->mapToScene(QPointF(550, 101)).toPoint();
    QTest::mousePress(s.view.get(), Qt::LeftButton, {}, onC);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(s.view.get(), onC + QPoint(6 * i, 3 * i));
    QTest::mouseRelease(s.view.get(), Qt::LeftButton, {}, onC + QPoint(60, 30));
    answered();
    QVERIFY(panel.paused());
    QCOMPARE(panel.sound()->soundTime(), before);
    // Beside every shape: nothing.
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, canvas->mapToScene(QPointF(750, 560)).toPoint());
    answered();
    QVERIFY(panel.paused());
    QCOMPARE(panel.sound()->soundTime(), before);
    // Far from the click before: no double tap.
    onC = canvas->mapToScene(QPointF(550, 101)).toPoint();
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, onC);
    answered();
    rig.waitForPicture();
    QVERIFY(!panel.paused());
    QVERIFY2(qAbs(panel.sound()->soundTime() - 3.9) < 1e-6,
             qPrintable(QString::number(panel.sound()->soundTime())));
}

// Opened where it was left: the notice and its control show over the canvas; a click on the
// control starts the lesson again and the notice fades away.
void TestPlayerView::resumeNoticeOverTheCanvas()
{
    QTemporaryDir dir;
    QORDatabase db(dir.path());
    db.initialize();
    WatchHistory history(&db);
    QSignalSpy loaded(&history, &WatchHistory::loaded);
    db.connectDB();
    QVERIFY(loaded.wait(5000));
    history.record(QStringLiteral("1001"), 25, 40.104, false);
    PlayerRig rig(PlayerRig::transportOf(QStringLiteral("resume.xml")), nullptr, {},
                  QStringLiteral("tone40.mp3"));
    LessonResume resume(&history, QStringLiteral("1001"));
    resume.follow(&rig.panel());
    Shown s = show(&rig, true, &resume);
    rig.waitForPicture();
    QVERIFY(resume.noticeShown());
    QQuickItem *notice = item(s, "resumeNotice");
    QQuickItem *restart = item(s, "resumeRestart");
    QVERIFY(notice && restart);
    rig.frames(30); // the fade-in on the stepped driver
    QTRY_COMPARE(notice->opacity(), 1.0);
    QVERIFY(QDir().mkpath(QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots"))));
    const auto dark = [](const QImage &shot, QQuickItem *area, int *light) {
        const qreal dpr = shot.devicePixelRatio();
        const QRectF r = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
        int n = 0;
        int all = 0;
        *light = 0;
        for (int y = int(r.top()) + 2; y < int(r.bottom()) - 2; ++y)
            for (int x = int(r.left()) + 2; x < int(r.right()) - 2; ++x) {
                const int l = shot.pixelColor((QPointF(x, y) * dpr).toPoint()).lightness();
                n += l < 60;
                *light += l > 220;
                ++all;
            }
        return all ? double(n) / all : 0.0;
    };
    const QImage shown = s.view->grabWindow();
    QVERIFY(
        shown.save(QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots/player-resume.png"))));
    int light = 0;
    // The notice's dark band with its white letters, over the canvas near the top.
    const double before = dark(shown, notice, &light);
    QVERIFY2(before > 0.5, qPrintable(QString::number(before)));
    QVERIFY2(light > 100, qPrintable(QString::number(light)));
    // Near the top of the picture.
    const qreal top = item(s, "backgroundArea")->mapToScene(QPointF(0, 0)).y();
    QVERIFY(notice->mapToScene(QPointF(0, 0)).y() >= top && notice->mapToScene(QPointF(0, 0)).y() < top + 40);
    // The control in the accent colour.
    const qreal dpr = shown.devicePixelRatio();
    const QColor c = shown.pixelColor((restart->mapToScene(QPointF(4, 4)) * dpr).toPoint());
    QVERIFY2(std::abs(c.red() - 0xD8) + std::abs(c.green() - 0x73) + std::abs(c.blue() - 0x7F) < 30,
             qPrintable(c.name()));

    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(restart));
    QVERIFY(!resume.noticeShown());
    rig.waitForPicture();
    QVERIFY(rig.panel().sound()->soundTime() < 0.05);
    rig.frames(40); // the fade's 400 ms on the stepped driver
    QTRY_COMPARE(notice->opacity(), 0.0);
    QVERIFY(!notice->isVisible());
    const QImage gone = s.view->grabWindow();
    QVERIFY(gone.save(
        QDir(TestPaths::binDir()).filePath(QStringLiteral("../screenshots/player-resume-gone.png"))));
    const double after = dark(gone, notice, &light);
    QVERIFY2(after < 0.1, qPrintable(QString::number(after)));
}

int main(int argc, char *argv[])
{
    // Touch moves are otherwise held until the next rendered frame, and frames move only on the
    // stepped clock here: each move is delivered as it comes.
    qputenv("QML_NO_TOUCH_COMPRESSION", "1");
    QGuiApplication app(argc, argv);
    TestPlayerView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_playerview.moc"
