#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "finger.h"
#include "glyphprobe.h"
#include "overlays/overlays.h"
#include "playerrig.h"
#include "screens/main.h"
#include "testpaths.h"
#include "theme/qortheme.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QORPlugin)

// The drawn-lesson view inside the running app: the theme's icons, full screen as a pop-up of the
// main controller's overlay layer, and the canvas under the app's alerts.
class TestPlayerInApp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_app.reset(); }
    void fullScreenAsPopUpAndAlerts();

private:
    QQuickItem *find(const char *name) const;
    // The window's picture, saved under build/screenshots, and how many of its pixels within rect
    // show colour (also dimmed by a pop-up).
    int shot(const QString &name, const QColor &colour, const QRect &rect);
    QString m_out;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Composition> m_app;
};

void TestPlayerInApp::initTestCase()
{
    m_out = QDir(TestPaths::binDir()).absoluteFilePath(QStringLiteral("../screenshots"));
    QVERIFY(QDir().mkpath(m_out));
    m_fixture = std::make_unique<AppFixture>();
    QVERIFY(m_fixture->isValid());
    m_app = std::make_unique<Composition>(Composition::Options{
        m_fixture->installDir(), m_fixture->storageDir(), m_fixture->storeFolder(), nullptr, nullptr, true});
    QVERIFY(m_app->load());
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_VERIFY_WITH_TIMEOUT(m_app->main()->started(), 10000);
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

int TestPlayerInApp::shot(const QString &name, const QColor &colour, const QRect &rect)
{
    const QImage image = m_app->window()->grabWindow();
    image.save(QDir(m_out).filePath(name));
    const qreal dpr = image.devicePixelRatio();
    int n = 0;
    for (int y = int(rect.top() * dpr); y < int(rect.bottom() * dpr) && y < image.height(); ++y) {
        for (int x = int(rect.left() * dpr); x < int(rect.right() * dpr) && x < image.width(); ++x) {
            // Near the colour, or the colour under a pop-up's dimming: the same hue, darker.
            const QColor c = image.pixelColor(x, y);
            const bool near = std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                                  std::abs(c.blue() - colour.blue()) <=
                              60;
            const bool dimmed =
                c.value() > 40 && std::abs(c.hue() - colour.hue()) < 12 && c.saturation() > 60;
            n += near || dimmed ? 1 : 0;
        }
    }
    return n;
}

QQuickItem *TestPlayerInApp::find(const char *name) const
{
    return findItem(m_app->window()->contentItem(), QLatin1String(name));
}

void TestPlayerInApp::fullScreenAsPopUpAndAlerts()
{
    PlayerRig rig(PlayerRig::transportOf(QStringLiteral("steps.xml")), m_app->overlays());
    PanelTamiroVideo &panel = rig.panel();
    QQmlComponent component(m_app->engine(),
                            QUrl(QStringLiteral("qrc:/qt/qml/QOR/player/LumTamiroVideoPlayerView.qml")));
    QQuickWindow *window = m_app->window();
    const int half = window->height() / 2; // the player's height, in whole pixels
    Finger finger;                         // the player is a phone's: driven by touch
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("theme"), QVariant::fromValue<QObject *>(m_app->theme())},
         {QStringLiteral("popUpHost"), QVariant::fromValue<QObject *>(m_app->overlays())},
         {QStringLiteral("width"), window->width()},
         {QStringLiteral("height"), half}}));
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *player = qobject_cast<QQuickItem *>(object.get());
    player->setParentItem(window->contentItem());
    player->setZ(500);
    player->setProperty("panel", QVariant::fromValue<QObject *>(&panel));
    rig.waitForRead();
    QVERIFY(panel.isStarted());
    QCOMPARE(panel.panelSize(), QSizeF(window->width(), half));
    rig.playUntil(2.5);
    const QColor blue(0, 0, 255); // the stroke "a" of the lesson
    const QRect canvasRect = find("canvas")->mapRectToScene(find("canvas")->boundingRect()).toRect();
    QTRY_VERIFY(shot(QStringLiteral("player-normal.png"), blue, canvasRect) > 50);
    // The theme's glyphs stand for the icons.
    QQuickItem *tempo = find("buttonTempo");
    QVERIFY(tempo);
    QCOMPARE(tempo->property("icon").toString(), QStringLiteral("tempo2"));
    // Outside full screen the full-screen button offers to enter it: the "fullscreen" glyph, not
    // the "fullscreen_exit" one.
    QORTheme *theme = m_app->theme();
    auto fullGlyph = [&] {
        QQuickItem *icon = find("buttonFull")->childItems().value(0);
        return icon ? GlyphProbe::nearer(window, icon, theme->property("iconFontFamily").toString(), 24,
                                         QChar(0xe5d0), QChar(0xe5d1),
                                         theme->property("black").value<QColor>(), QColor(0xFA, 0xFA, 0xFA))
                    : 0;
    };
    QCOMPARE(fullGlyph(), 1);

    // An alert hides the canvas outside full screen.
    QQuickItem *canvas = find("canvas");
    QVERIFY(canvas && canvas->isVisible());
    // The app's own start may still raise overlay events; the latest decides, so the picture is
    // taken at once, before any other event is taken.
    m_app->overlays()->showAlert(QStringLiteral("Uyarı"));
    QVERIFY(!canvas->isVisible());
    QCOMPARE(shot(QStringLiteral("player-alert.png"), blue, canvasRect), 0);
    m_app->overlays()->alertClosed(m_app->overlays()->alerts().last());
    QTRY_VERIFY(canvas->isVisible());
    rig.driver().run(1000); // the alert's closing transition, on the stepped clock

    // Whatever the app's start left up (its catalogue request has no server here) goes.
    m_app->overlays()->hideLoading();
    for (int id : m_app->overlays()->alerts())
        m_app->overlays()->alertClosed(id);
    rig.driver().run(1000);
    // Full screen: the panel fills the stage as the overlay layer's pop-up.
    finger.tap(window, find("buttonFull")->mapToScene(QPointF(26, 26)).toPoint());
    QVERIFY(panel.fullScreen());
    rig.driver().run(1000); // the pop-up's opening transition
    QQuickItem *panelView = find("panelView");
    QVERIFY(panelView);
    QTRY_COMPARE(panelView->width(), qreal(window->width()));
    QCOMPARE(panelView->height(), qreal(window->height()));
    QCOMPARE(panelView->mapToScene(QPointF(0, 0)), QPointF(0, 0));
    QVERIFY(canvas->isVisible());
    // In full screen it offers to leave.
    QCOMPARE(fullGlyph(), -1);
    // A tap on the canvas hides the bar, the next shows it. The second lands elsewhere: two quick
    // taps on one spot are the double tap that replays the step.
    finger.tap(window, QPoint(window->width() / 2, window->height() / 3));
    QVERIFY(!panel.controlBarShown());
    finger.tap(window, QPoint(window->width() / 3, window->height() / 2));
    QVERIFY(panel.controlBarShown());
    // An alert over full screen leaves the canvas shown.
    m_app->overlays()->showAlert(QStringLiteral("Uyarı"));
    QVERIFY(canvas->isVisible());
    rig.driver().run(1000);
    QTRY_VERIFY(shot(QStringLiteral("player-full-alert.png"), blue, QRect(QPoint(0, 0), window->size())) >
                50);
    m_app->overlays()->alertClosed(m_app->overlays()->alerts().last());
    rig.driver().run(1000);

    // Leaving: back in the player at its own size.
    finger.tap(window, find("buttonFull")->mapToScene(QPointF(26, 26)).toPoint());
    QVERIFY(!panel.fullScreen());
    rig.driver().run(1000);
    QTRY_COMPARE(panelView->parentItem()->parentItem(), player);
    QTRY_COMPARE(panelView->height(), qreal(half));
    QCOMPARE(panelView->width(), qreal(window->width()));
    QVERIFY(canvas->isVisible());

    // The bar is drawn thin, but a finger 22 points off its middle line still seeks: its touch
    // band is 48 points high.
    QQuickItem *bar = find("progressBar");
    QVERIFY(bar);
    QVERIFY(bar->height() < 48);
    QVERIFY(panel.progress() < 0.6);
    finger.tap(window, bar->mapToScene(QPointF(bar->width() * 0.75, bar->height() / 2 - 22)).toPoint());
    rig.driver().run(500);
    QTRY_VERIFY(std::abs(panel.progress() - 0.75) < 0.05);
}

int main(int argc, char *argv[])
{
    return runAppSuite<TestPlayerInApp>(argc, argv, true);
}
#include "tst_playerinapp.moc"
