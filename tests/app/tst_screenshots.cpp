#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "overlays/overlays.h"
#include "screens/main.h"
#include "screens/screenlist.h"
#include "steppeddriver.h"
#include "testpaths.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QORPlugin)

// Pictures of the start logo and of the first screen in each root-screen mode, written to
// build/screenshots/ for a person to look at; each is also checked for what must be on it.
class TestScreenshots : public QObject
{
    Q_OBJECT

    QString m_out;

    static int countNear(const QImage &image, QColor colour, int tolerance = 24)
    {
        int n = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <=
                    tolerance)
                    ++n;
            }
        }
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_out = QDir(TestPaths::binDir()).absoluteFilePath(QStringLiteral("../screenshots"));
        QVERIFY(QDir().mkpath(m_out));
    }

    void startLogo()
    {
        AppFixture fixture;
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, false});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        auto *logo = app.window()->findChild<QQuickItem *>(QStringLiteral("startLogo"));
        QVERIFY(logo);
        QTRY_VERIFY(logo->isVisible() && logo->property("status").toInt() == 1); // Image.Ready
        QImage shot;
        QTRY_VERIFY((shot = app.window()->grabWindow(), countNear(shot, QColor(0x2E7D9A)) > 200));
        QVERIFY(shot.save(QDir(m_out).filePath(QStringLiteral("start-logo.png"))));
        // Nothing but the logo: no screen yet.
        QVERIFY(app.main()->activeScreen().isEmpty());
        QVERIFY(!app.main()->started());
    }

    // Halfway through each kind of transition, for a person to judge the motion's form.
    void transitionMidpoints()
    {
        AppFixture fixture;
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_LIST"), 10000);
        auto *stack = app.window()->findChild<QQuickItem *>(QStringLiteral("stack"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        Main *main = app.main();
        const QVariantMap book{{QStringLiteral("id"), QStringLiteral("1")},
                               {QStringLiteral("nm"), QStringLiteral("Deneme Kitabı")}};
        const QList<std::pair<QString, std::function<void()>>> steps = {
            {QStringLiteral("cube"), [&] { main->screenOpen(QStringLiteral("SCREEN_LIST"), book); }},
            {QStringLiteral("iris"),
             [&] { main->screenOpen(QStringLiteral("SCREEN_QUESTION_LIST"), QVariantMap{}); }},
            {QStringLiteral("cover"),
             [&] {
                 main->screenEvent(QStringLiteral("SCREEN_SOLUTION"), QStringLiteral("OPEN_COMMENT"), 5);
             }},
        };
        for (const auto &[name, step] : steps) {
            SteppedAnimationDriver driver;
            step();
            driver.run(210);
            QVERIFY(stack->property("busy").toBool());
            const QImage mid = app.window()->grabWindow();
            QVERIFY(mid.save(QDir(m_out).filePath(QStringLiteral("transition-%1.png").arg(name))));
            driver.run(600);
            QTRY_VERIFY(!stack->property("busy").toBool());
            QVERIFY(mid != app.window()->grabWindow());
        }
    }

    // The loading indicator, then the refused-permission alert.
    void overlays()
    {
        AppFixture fixture;
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_LIST"), 10000);
        // The list's own load is over, so that its end cannot hide the indicator shown here.
        QTRY_VERIFY_WITH_TIMEOUT(app.screenList()->model()->rowCount() > 0 && !app.screenList()->busy() &&
                                     !app.overlays()->loadingShown(),
                                 10000);
        app.overlays()->showLoading();
        QObject *loading = app.window()->findChild<QObject *>(QStringLiteral("loadingIndicator"));
        QTRY_COMPARE(loading->property("opacity").toDouble(), 1.0);
        QImage shot = app.window()->grabWindow();
        QVERIFY(shot.save(QDir(m_out).filePath(QStringLiteral("loading.png"))));
        QVERIFY(countNear(shot, QColor(0xD8737F), 40) > 3); // the spinner's ring in the primary colour
        QVERIFY(countNear(shot, QColor(0x68, 0x68, 0x68), 30) > 1000); // a modal pop-up: dimmed behind
        app.overlays()->hideLoading();
        QTRY_VERIFY(!loading->property("visible").toBool());
        app.overlays()->showAlert(QStringLiteral(
            "Dosya erişim izni içerik kaydetmek için gereklidir. Lütfen ayarlardan izin verin."));
        QObject *alert = app.window()->findChild<QObject *>(QStringLiteral("alert"));
        QVERIFY(alert);
        QTRY_COMPARE(alert->property("opacity").toDouble(), 1.0); // its opening transition is over
        shot = app.window()->grabWindow();
        QVERIFY(shot.save(QDir(m_out).filePath(QStringLiteral("alert.png"))));
        // The dimming layer: the theme's black at 80 % over white.
        QVERIFY(countNear(shot, QColor(0x68, 0x68, 0x68), 30) > 1000);
        // The alert itself is white from its title down to its button, message included.
        const qreal dpr = shot.devicePixelRatio();
        const QRect box(qRound(alert->property("x").toDouble() * dpr),
                        qRound(alert->property("y").toDouble() * dpr),
                        qRound(alert->property("width").toDouble() * dpr),
                        qRound(alert->property("height").toDouble() * dpr));
        QVERIFY(!box.isEmpty());
        const QImage inside = shot.copy(box);
        const int white = countNear(inside, QColor(0xFFFFFF), 30);
        const int all = ((inside.width() + 1) / 2) * ((inside.height() + 1) / 2);
        QVERIFY2(white * 10 > all * 8, qPrintable(QStringLiteral("%1 of %2 white").arg(white).arg(all)));
    }

    void firstScreen_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("file");
        QTest::newRow("catalogue") << QJsonObject{} << QString() << "SCREEN_LIST"
                                   << "first-list.png";
        QTest::newRow("qr app") << QJsonObject{{QStringLiteral("STATUS_QR_APP"), true},
                                               {QStringLiteral("STATUS_CODE_APP"), QStringLiteral("filter")}}
                                << QString() << "SCREEN_QR"
                                << "first-qr.png";
        QTest::newRow("filter") << QJsonObject{{QStringLiteral("STATUS_CODE_APP"), QStringLiteral("filter")}}
                                << QStringLiteral("AB12") << "SCREEN_CODE"
                                << "first-code-filter.png";
        QTest::newRow("filter-single without code")
            << QJsonObject{{QStringLiteral("STATUS_CODE_APP"), QStringLiteral("filter-single")}} << QString()
            << "SCREEN_CODE"
            << "first-code-filter-single.png";
        QTest::newRow("filter-single with code")
            << QJsonObject{{QStringLiteral("STATUS_CODE_APP"), QStringLiteral("filter-single")}}
            << QStringLiteral("AB12") << "SCREEN_LIST"
            << "first-list-filter-single.png";
    }
    void firstScreen()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QString, storedCode);
        QFETCH(QString, expected);
        QFETCH(QString, file);
        AppFixture fixture(config);
        QVERIFY(fixture.isValid());
        if (!storedCode.isEmpty())
            QVERIFY(fixture.storeCode(storedCode));
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), expected, 10000);
        auto *stack = app.window()->findChild<QQuickItem *>(QStringLiteral("stack"));
        QVERIFY(stack);
        QTRY_VERIFY(!stack->property("busy").toBool());
        auto *current = qvariant_cast<QQuickItem *>(stack->property("currentItem"));
        QVERIFY(current);
        QCOMPARE(current->property("screenId").toString(), expected);
        auto *title = current->findChild<QQuickItem *>(QStringLiteral("headerTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Mavikuş Yayınları"));
        // The loading indicator is gone once the first screen is set.
        QTRY_VERIFY(!app.window()
                         ->findChild<QObject *>(QStringLiteral("loadingIndicator"))
                         ->property("visible")
                         .toBool());
        const QImage shot = app.window()->grabWindow();
        QVERIFY(shot.save(QDir(m_out).filePath(file)));
        if (expected == QLatin1String("SCREEN_LIST")) {
            // The catalogue has no header: its search field and list stand under the logo strip.
            QVERIFY(current->findChild<QQuickItem *>(QStringLiteral("listSearch")));
            QVERIFY(current->findChild<QQuickItem *>(QStringLiteral("sourceList")));
            return;
        }
        if (expected == QLatin1String("SCREEN_QR")) {
            // The QR start screen has no header either: its scan button and code field.
            QVERIFY(current->findChild<QQuickItem *>(QStringLiteral("qrScanButton")));
            QVERIFY(current->findChild<QQuickItem *>(QStringLiteral("qrCodeField")));
            return;
        }
        if (expected == QLatin1String("SCREEN_CODE")) {
            // An entry screen like the catalogue: no header, the code field and the confirm button.
            QVERIFY(current->findChild<QQuickItem *>(QStringLiteral("codeField")));
            QVERIFY(current->findChild<QQuickItem *>(QStringLiteral("codeConfirm")));
            return;
        }
        // The header's line (0xE0E0E0) runs across the whole window under the title.
        bool line = false;
        for (int y = 0; y < 80 && !line; ++y) {
            int near = 0;
            for (int x = 0; x < shot.width(); ++x)
                near += countNear(shot.copy(x, y, 1, 1), QColor(0xE0E0E0), 6);
            line = near == shot.width();
        }
        QVERIFY(line);
    }
};

int main(int argc, char *argv[])
{
    return runAppSuite<TestScreenshots>(argc, argv, true);
}
#include "tst_screenshots.moc"
