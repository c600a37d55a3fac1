/*
 * Tests what QOR does at start and while running: finding and storing the device identity,
 * choosing a launch image, and pausing and resuming rendering. QORStageOrientation's turn signals
 * are tested here too. Each test that builds a QOR gives it a fresh store folder and an extension,
 * and start() has to run before the identity is read. The rendering and orientation tests show
 * real windows, so the program needs the full GUI main.
 */
#include "config/contentscale.h"
#include "config/qoros.h"
#include "device/desktopappextension.h"
#include "device/nativeevents.h"
#include "device/qor.h"
#include "device/qorstageorientation.h"
#include "fakeappextension.h"
#include "steppeddriver.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {
// Accepts the text form of an MD5 digest: exactly 32 hex digits, lower case only.
bool isDigest(const QString &id)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    return hex.match(id).hasMatch();
}

// Counts the redraw requests a window receives.
class RedrawCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::UpdateRequest)
            ++count;
        // Passing the event on to the base class lets the window still receive it, so counting
        // does not disturb the drawing.
        return QObject::eventFilter(o, e);
    }
};
} // namespace

class TestQOR : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void identityFromTheExtension()
    {
        QTemporaryDir stores;
        FakeAppExtension ext(true, QStringLiteral("Android"), QStringLiteral("device-A"));
        QOR qor(&ext, stores.path());
        qor.start();
        QCOMPARE(qor.deviceId(), QStringLiteral("device-A"));
        QCOMPARE(ext.displayModes, QStringList{QStringLiteral("normal/cutout_never")});
        QCOMPARE(QOROs::os(), QOROs::ANDROID);
        // The application-state service listens from here on.
        QSignalSpy status(NativeEvents::instance(), &NativeEvents::systemStatus);
        ext.raise(AppExtension::StateEvent::Background);
        QCOMPARE(status.count(), 1);
    }

    void secondStartKeepsTheStoredIdentity()
    {
        QTemporaryDir stores;
        {
            // The inner scope ends the first run completely, so what the second one knows can only
            // come from the store folder.
            FakeAppExtension ext(true, QStringLiteral("Android"), QStringLiteral("device-A"));
            QOR qor(&ext, stores.path());
            qor.start();
        }
        // A different id from the extension tells the two sources apart: had the store been
        // ignored, device-B would appear.
        FakeAppExtension now(true, QStringLiteral("Android"), QStringLiteral("device-B"));
        QOR again(&now, stores.path());
        again.start();
        QCOMPARE(again.deviceId(), QStringLiteral("device-A"));
    }

    void digestWithoutTheExtension()
    {
        QTemporaryDir stores;
        DesktopAppExtension ext;
        QOR qor(&ext, stores.path());
        qor.start();
        QVERIFY2(isDigest(qor.deviceId()), qPrintable(qor.deviceId()));
        QVERIFY(QOROs::os().isEmpty());
        // The digest has to be written down, because it depends on the time and a random number
        // and could not be worked out again at the next start.
        QCOMPARE(LocalStore(QStringLiteral("soDeviceID"), stores.path()).text(QStringLiteral("id")),
                 qor.deviceId());

        // An extension that is present but gives no id falls back to the digest too.
        QTemporaryDir other;
        // Uses a folder of its own. In the first one the digest stored above would be found, and
        // the fallback would never run.
        FakeAppExtension silent(true, QStringLiteral("iOS"), QString());
        QOR second(&silent, other.path());
        second.start();
        QVERIFY(isDigest(second.deviceId()));
        QVERIFY(silent.displayModes.isEmpty()); // display mode is set on Android only
    }

    void digestRule()
    {
        // md5("1700000000000" + "" + "1000") and md5("1700000000000android1000000"), from md5sum.
        QCOMPARE(QOR::digestIdentity(1700000000000, QString(), 1000),
                 QStringLiteral("8d36a181e012b81a80b2ccb680a16392"));
        QCOMPARE(QOR::digestIdentity(1700000000000, QStringLiteral("android"), 1000000),
                 QStringLiteral("4f00cbe6214421eb0e7b00b94e459857"));
        // Same millisecond, different random number: different identities.
        QVERIFY(QOR::digestIdentity(1, QString(), 1000) != QOR::digestIdentity(1, QString(), 1001));
        // Maps a fraction from 0 up to 1 onto 1000 to 1000000, both ends included. The middle,
        // 0.5, gives 500500.
        QCOMPARE(QOR::identityRandom(0.0), 1000);
        QCOMPARE(QOR::identityRandom(0.9999999999), 1000000);
        QCOMPARE(QOR::identityRandom(0.5), 500500);
    }

    void launchImage_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QString>("file");
        // The name holds points, not pixels: 750 x 1334 at @2x is 375 x 667.
        QTest::newRow("iphone 8") << "Apple iOS" << QSize(750, 1334) << "Default-375w-667h@2x~iphone.png";
        QTest::newRow("ipad 11 portrait")
            << "Apple iOS" << QSize(1668, 2388) << "Default-Portrait-834w-1194h@2x~ipad.png";
        // Turned on its side, the screen changes only the orientation word: the numbers stay those
        // of the portrait form, 834w-1194h.
        QTest::newRow("ipad 11 landscape")
            << "Apple iOS" << QSize(2388, 1668) << "Default-Landscape-834w-1194h@2x~ipad.png";
        QTest::newRow("ipad landscape") << "Apple iOS" << QSize(1024, 768) << "Default-Landscape~ipad.png";
        // A size that matches nothing gives an empty name, not the nearest image.
        QTest::newRow("no row") << "Apple iOS" << QSize(1000, 1000) << "";
        QTest::newRow("android never") << "Android Linux" << QSize(750, 1334) << "";
        // 640 x 960 does have an image on iOS, as launchImageNeedsItsFile shows, so it is the
        // manufacturer that rules it out here.
        QTest::newRow("desktop never") << "Debian GNU/Linux 12" << QSize(640, 960) << "";
    }

    void launchImage()
    {
        QFETCH(QString, manufacturer);
        QFETCH(QSize, pixels);
        QFETCH(QString, file);
        QCOMPARE(QOR::launchImageFor(manufacturer, pixels), file);
    }

    void launchImageNeedsItsFile()
    {
        QTemporaryDir install;
        // Points the image lookup at the temporary folder. The variable holds for the whole
        // process, so it is unset at the end, before that folder is deleted.
        qputenv("QOR_INSTALL_DIR", install.path().toUtf8());
        const QSize phone(640, 960);
        // The size has a matching name, but no such file exists yet, so the path is empty. The
        // same call below succeeds once the file is there, even with nothing in it.
        QVERIFY(QOR::launchImagePath(QStringLiteral("iOS"), phone).isEmpty());
        QFile f(install.filePath(QStringLiteral("Default@2x~iphone.png")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(QOR::launchImagePath(QStringLiteral("iOS"), phone), f.fileName());
        qunsetenv("QOR_INSTALL_DIR");
    }

    // Losing the focus twice without regaining it, then regaining it once, restarts rendering once.
    void renderingPausesAndResumesOncePerActivation()
    {
        SteppedAnimationDriver driver;
        QTemporaryDir stores;
        FakeAppExtension ext;
        QOR qor(&ext, stores.path());
        qor.start();
        QWindow stage;
        // Exists only to take the focus away from the stage.
        QWindow other;
        stage.resize(200, 300);
        other.resize(100, 100);
        stage.show();
        other.show();
        stage.requestActivate();
        // The stage must have the focus before it is attached, so that the test begins with
        // rendering on and the first signal is a pause.
        QTRY_VERIFY(stage.isActive());
        RedrawCounter redraws;
        stage.installEventFilter(&redraws);
        qor.attachWindow(&stage);
        QSignalSpy paused(&qor, &QOR::renderingPaused);
        QSignalSpy resumed(&qor, &QOR::renderingResumed);

        driver.run(64);
        QTRY_VERIFY(redraws.count > 0); // redrawn every frame while in front

        ext.raise(AppExtension::StateEvent::Deactivate);
        QCOMPARE(paused.count(), 1);
        QVERIFY(!qor.renderingActive());
        ext.raise(AppExtension::StateEvent::Background);
        other.requestActivate(); // the window loses the focus too
        // The focus loss has to arrive before Foreground is raised. Otherwise the app would be in
        // front with the window still focused, and rendering would resume too early.
        QTRY_VERIFY(!stage.isActive());
        QCOMPARE(paused.count(), 1);

        ext.raise(AppExtension::StateEvent::Foreground); // back, but the window lacks the focus
        QCOMPARE(resumed.count(), 0);
        stage.requestActivate();
        QTRY_VERIFY(stage.isActive());
        // Rendering needs both the app in front and the window focused. The focus was the last one
        // lacking, so its return resumes.
        QCOMPARE(resumed.count(), 1);
        ext.raise(AppExtension::StateEvent::Activate); // the same activation, reported again
        QCOMPARE(resumed.count(), 1);
        QVERIFY(qor.renderingActive());

        // Losing the window's focus alone pauses as well.
        other.requestActivate();
        // Window focus changes come through the event loop, unlike the events raised by hand
        // above, so the count is polled.
        QTRY_COMPARE(paused.count(), 2);
        stage.requestActivate();
        QTRY_COMPARE(resumed.count(), 2);
    }

    void orientationTurns()
    {
        QWindow stage;
        stage.resize(400, 800);
        stage.show();
        // Switched on first, so that the check below proves initialize() turns it off.
        QORStageOrientation::setAutoOrients(true);
        QORStageOrientation::initialize(&stage);
        QVERIFY(!QORStageOrientation::autoOrients());
        QCOMPARE(QORStageOrientation::stage(), &stage);
        QStringList order;
        auto *o = QORStageOrientation::instance();
        connect(o, &QORStageOrientation::orientationChanging, this,
                [&] { order << QStringLiteral("changing"); });
        connect(o, &QORStageOrientation::orientationChanged, this,
                [&] { order << QStringLiteral("changed"); });

        stage.resize(420, 820); // still portrait
        // Waits until the new size has arrived: an empty list before that would prove nothing.
        QTRY_COMPARE(stage.width(), 420);
        QVERIFY(order.isEmpty());
        stage.resize(820, 420);
        // Width passing height is one turn and gives one pair of signals, with "changing" ahead of
        // "changed". Turning back adds the second pair.
        QTRY_COMPARE(order, (QStringList{QStringLiteral("changing"), QStringLiteral("changed")}));
        stage.resize(400, 800);
        QTRY_COMPARE(order.size(), 4);
        // The instance is shared and outlives this test, while the lambdas write to a local list.
        // They must be disconnected before that list is gone.
        o->disconnect(this);
    }
};

QTEST_MAIN(TestQOR)
#include "tst_qor.moc"
