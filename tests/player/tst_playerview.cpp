#include "playerrig.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QOR_PlayerPlugin)

// The player's Qt Quick views driven by real mouse input: the control bar's buttons, the progress
// bar, the speed menu and the taps of full screen, over a panel on the stepped clocks.
class TestPlayerView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadingThenReady();
    void progressBarClickSnaps();
    void speedMenuByClicks();
    void fullScreenTaps();

private:
    struct Shown
    {
        std::unique_ptr<QQuickView> view;
        QQuickItem *player = nullptr;
    };
    Shown show(PlayerRig *rig, bool withPanel = true);
    static QQuickItem *item(const Shown &s, const char *name);
    static QPoint centre(QQuickItem *item);
};

TestPlayerView::Shown TestPlayerView::show(PlayerRig *rig, bool withPanel)
{
    Shown s;
    s.view = std::make_unique<QQuickView>();
    s.view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    s.view->setResizeMode(QQuickView::SizeRootObjectToView);
    if (withPanel)
        s.view->setInitialProperties({{QStringLiteral("panel"), QVariant::fromValue<QObject *>(&rig->panel())}});
    s.view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/QOR/Player/LumTamiroVideoPlayerView.qml")));
    if (s.view->status() != QQuickView::Ready)
        qWarning() << s.view->errors();
    s.view->resize(1024, 704);
    s.view->show();
    if (!QTest::qWaitForWindowExposed(s.view.get()))
        qWarning("the view was not exposed");
    s.player = s.view->rootObject();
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
    QVERIFY(!loading->isVisible());
    // Laid out for the first time: the lesson starts, filling the view.
    QVERIFY(rig.panel().isStarted());
    QCOMPARE(rig.panel().panelSize(), QSizeF(1024, 704));
    QVERIFY(!rig.panel().paused());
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
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, bar->mapToScene(QPointF(x, bar->height() / 2)).toPoint());
    QVERIFY(qAbs(rig.panel().sound()->soundTime() - 0.9) < 1e-6);
    QVERIFY(!rig.action("b").status);
    QVERIFY(!rig.panel().paused());
    // The time label lies over the bar and lets the click through.
    QQuickItem *label = item(s, "labelTime");
    QVERIFY(label);
    QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, centre(label));
    const double t = label->mapToItem(bar, QPointF(label->width() / 2, 0)).x() / bar->width()
                     * rig.panel().sound()->duration();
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

QTEST_MAIN(TestPlayerView)
#include "tst_playerview.moc"
