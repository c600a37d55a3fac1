/*
 * Runs the whole application inside the test process on a throw-away fixture, brings it to a
 * chosen state, grabs the window and probes both the grabbed pixels and the live item tree. Each
 * test builds its own AppFixture first and its Composition second, calls load(), then waits on
 * conditions rather than fixed times until loading and transitions are over. The tests share only
 * the output folder, which initTestCase must set before a picture can be saved. Pixel checks work
 * in the device pixels of the grab, so sizes read from items are multiplied by the picture's
 * device pixel ratio first.
 */
#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "config/server.h"
#include "device/network.h"
#include "device/qorpermissionfake.h"
#include "fakeappextension.h"
#include "overlays/overlays.h"
#include "pixelprobe.h"
#include "quicktree.h"
#include "screens/main.h"
#include "screens/screenlist.h"
#include "steppeddriver.h"
#include "testpaths.h"
#include "theme/qortheme.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin is dropped by the linker unless something refers to it; this
// reference keeps the app's QML types available to load().
Q_IMPORT_QML_PLUGIN(QORPlugin)

// Pictures of the start logo and of the first screen in each root-screen mode, written to
// build/screenshots/ for a person to look at; each is also checked for what must be on it.
class TestScreenshots : public QObject
{
    Q_OBJECT

    QString m_out;

    // Counts samples, not pixels: every second column of every second row is read, so a result of
    // 200 stands for roughly 800 matching pixels. The distance is the sum of the three channel
    // differences and ignores alpha; the default of 24 accepts a colour that is 8 off in each
    // channel, or 24 off in one. Thresholds at the callers must be chosen with this quarter
    // sampling in mind.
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

    // A rounded card's content draws nothing outside the card's white: the picture with the content
    // hidden differs from the one with it only inside the rounded shape.
    static void checkCard(QQuickWindow *window, QQuickItem *card, const QString &file)
    {
        QQuickItem *content = card->findChild<QQuickItem *>(QStringLiteral("cardContent"));
        QVERIFY(content);
        // Both grabs must show the same state apart from the content, so the card has to be at
        // rest before this helper is called; anything else that moved between them would count as
        // a change.
        const QImage with = window->grabWindow();
        content->setVisible(false);
        const QImage without = window->grabWindow();
        // Shown again before the next check, because a failing QVERIFY returns at once and would
        // leave the content hidden. The saved file is the bare card, without its content.
        content->setVisible(true);
        QVERIFY(without.save(file));
        const qreal dpr = with.devicePixelRatio();
        const QRect area = PixelProbe::rectOf(card, with);
        // Shadow and radius are properties in item units, while the area and both pictures are in
        // device pixels: a radius of 10 at a ratio of 2 is passed as 20. The shadow is passed too
        // because the card item reaches beyond its white by that much.
        const int outside = PixelProbe::changedOutsideCorners(
            with, without, area, qRound(card->property("shadow").toReal() * dpr),
            qRound(card->property("radius").toReal() * dpr));
        QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1 pixels outside the card's white").arg(outside)));
    }

    // The leftmost ink of a row (its cover or its name) keeps a gutter from the card's white edge.
    static void checkRowGutter(const QImage &shot, QQuickItem *card, QQuickItem *row)
    {
        const qreal dpr = shot.devicePixelRatio();
        const QRect r = PixelProbe::rectOf(row, shot);
        // The card item includes its shadow margin, so its white begins one shadow width to the
        // right of the item's own left edge.
        const int whiteLeft =
            PixelProbe::rectOf(card, shot).left() + qRound(card->property("shadow").toReal() * dpr);
        // Ends up as the smallest x with ink over all pixel rows. It starts at the right edge, and
        // each row is searched only to the left of the best found so far: once ink is met at x =
        // 40, later rows look at x below 40 only. A row without ink leaves the value at the right
        // edge.
        int first = r.right();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x < first; ++x)
                if (!PixelProbe::near(shot.pixelColor(x, y), Qt::white, 60)) {
                    first = x;
                    break;
                }
        // The gutter is 8 points, so at a ratio of 2 the ink must start at least 16 pixels inside
        // the white.
        QVERIFY2(
            first - whiteLeft >= qRound(8 * dpr),
            qPrintable(QStringLiteral("the row's ink starts %1 px inside the white").arg(first - whiteLeft)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The folder stands beside the one holding the test binary. mkpath also succeeds when it
        // already exists, so pictures of an earlier run are overwritten name by name and not
        // cleared.
        m_out = QDir(TestPaths::binDir()).absoluteFilePath(QStringLiteral("../screenshots"));
        QVERIFY(QDir().mkpath(m_out));
    }

    void startLogo()
    {
        AppFixture fixture;
        QVERIFY(fixture.isValid());
        // The last option is false here and true in the other tests: load() then brings up the
        // window with the logo but does not begin start-up, which the closing checks on
        // activeScreen() and started() confirm.
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, false});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        auto *logo = app.window()->findChild<QQuickItem *>(QStringLiteral("startLogo"));
        QVERIFY(logo);
        QTRY_VERIFY(logo->isVisible() && logo->property("status").toInt() == 1); // Image.Ready
        QImage shot;
        // A ready image need not be on the screen yet, so the grab is repeated with each try until
        // the logo's colour shows; shot then holds the grab that passed. The inner parentheses
        // keep the comma expression a single macro argument.
        QTRY_VERIFY((shot = app.window()->grabWindow(), countNear(shot, QColor(0x2E7D9A)) > 200));
        QVERIFY(shot.save(QDir(m_out).filePath(QStringLiteral("start-logo.png"))));
        // Nothing but the logo: no screen yet.
        QVERIFY(app.main()->activeScreen().isEmpty());
        QVERIFY(!app.main()->started());
    }

    // A normal start: the window's first frame shows the logo (the theme loads after it), and the
    // logo stays through start-up, the spinner under it on white, until the first screen is set.
    void startLogoThroughStartUp()
    {
        AppFixture fixture;
        QVERIFY(fixture.isValid());
        // An older Android that asks for the storage, not decided yet: start-up waits at the question.
        FakeAppExtension android;
        FakePermissionsExtension permissions;
        // The fixture and both fakes are declared before the app, which is given pointers to the
        // fakes. Locals are destroyed in reverse order, so the app goes first and never outlives
        // them.
        Composition app({fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), &android,
                         &permissions, true});
        QVERIFY(app.load());
        int frames = 0;
        // Starts as true so that only the handler, by reading the theme's state at the first
        // frame, can make the check below pass.
        bool themeBeforeFirstFrame = true;
        QImage first;
        // The handler's context dies with these locals, so a frame queued after the test is dropped.
        QObject frameContext;
        // frameSwapped may be emitted on the render thread, while grabWindow() must be called on
        // the GUI thread. The queued connection with a context object living here moves the
        // handler to this thread.
        connect(
            app.window(), &QQuickWindow::frameSwapped, &frameContext,
            [&] {
                // Only the first frame is recorded; later ones just raise the counter, so they
                // cannot overwrite the picture or the theme flag.
                if (frames++ > 0)
                    return;
                themeBeforeFirstFrame = app.theme()->isLoaded();
                first = app.window()->grabWindow();
            },
            Qt::QueuedConnection);
        // The wait runs the event loop in which the queued handler is delivered, so the flag and
        // the picture are filled in when it passes.
        QTRY_VERIFY(frames > 0);
        QVERIFY(!themeBeforeFirstFrame);
        QVERIFY(first.save(QDir(m_out).filePath(QStringLiteral("start-first-frame.png"))));
        QVERIFY(countNear(first, QColor(0x2E7D9A)) > 200);

        // Start-up stands still from here until answer() is called, which gives a stable moment to
        // photograph. The answer must come after all the checks on the waiting state.
        QTRY_VERIFY_WITH_TIMEOUT(!permissions.requests().isEmpty(), 10000);
        auto *logo = app.window()->findChild<QQuickItem *>(QStringLiteral("startLogo"));
        QVERIFY(logo && logo->isVisible());
        QObject *loading = app.window()->findChild<QObject *>(QStringLiteral("loadingIndicator"));
        QTRY_COMPARE(loading->property("opacity").toDouble(), 1.0);
        const QImage waiting = app.window()->grabWindow();
        QVERIFY(waiting.save(QDir(m_out).filePath(QStringLiteral("start-up.png"))));
        // Limits the colour count to the logo's own rectangle, so that the same colour elsewhere
        // in the window cannot satisfy it.
        const QRect logoRect = PixelProbe::rectOf(logo, waiting);
        QVERIFY(countNear(waiting.copy(logoRect), QColor(0x2E7D9A)) > 200);
        // The spinner under the logo, in the theme's primary colour, and no dimming anywhere.
        const QRect below(0, logoRect.bottom(), waiting.width(), waiting.height() - logoRect.bottom());
        // QRect::bottom() is the last row inside the rectangle, so the strip begins on the logo's
        // lowest row. With a logo on rows 100 to 299 in a window 800 high it covers rows 299 to
        // 799, which is 501 rows. The spinner is a thin ring, hence the low count and the wider
        // tolerance.
        QVERIFY(countNear(waiting.copy(below), QColor(0xD8737F), 40) > 3);
        // Any dimming layer would darken the whole strip above the logo; one per cent is left for
        // stray pixels.
        QVERIFY(PixelProbe::shareNear(waiting, QRect(0, 0, waiting.width(), logoRect.top()), Qt::white, 12) >
                0.99);

        permissions.answer(QStringLiteral("authorised"));
        QTRY_VERIFY_WITH_TIMEOUT(!app.main()->activeScreen().isEmpty(), 10000);
        QTRY_VERIFY(!logo->isVisible());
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
        // The first screen's own transition must be over, or its remaining motion would mix with
        // that of the first step.
        QTRY_VERIFY(!stack->property("busy").toBool());
        Main *main = app.main();
        const QVariantMap book{{QStringLiteral("id"), QStringLiteral("1")},
                               {QStringLiteral("nm"), QStringLiteral("Deneme Kitabı")}};
        // The order matters, as each step starts from the screen the one before it left showing.
        // The first opens the same screen id again, with a book, and the last reaches its screen
        // through an event to SCREEN_SOLUTION and not through screenOpen(). The names end up in
        // the files, as in transition-cube.png.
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
            // Created before the step, so that the transition already starts under this driver,
            // and destroyed at the end of each round. The first run must stop while the stack is
            // still busy, the second must carry it past the end; if a transition's duration
            // changes, both numbers need checking.
            SteppedAnimationDriver driver;
            step();
            driver.run(210);
            QVERIFY(stack->property("busy").toBool());
            const QImage mid = app.window()->grabWindow();
            QVERIFY(mid.save(QDir(m_out).filePath(QStringLiteral("transition-%1.png").arg(name))));
            driver.run(600);
            QTRY_VERIFY(!stack->property("busy").toBool());
            // The final state must differ from the midpoint, which shows that the saved picture
            // caught the motion and not a finished screen.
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
        // The grey follows from the dimming: 0x42, or 66, at 80 % over white gives 52.8 + 51,
        // about 104, which is 0x68. The tolerance of 30 allows 10 per channel, and more than 1000
        // samples means about 4000 pixels, far more than small grey details would yield.
        QVERIFY(countNear(shot, QColor(0x68, 0x68, 0x68), 30) > 1000); // a modal pop-up: dimmed behind
        app.overlays()->hideLoading();
        // The indicator must be gone before the alert opens, since it brings the same dimming and
        // would falsify the grey count in the next picture.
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
        // The alert is held as a plain QObject and not as an item, so its rectangle is built from
        // its properties, scaled from points to the picture's pixels.
        const QRect box(qRound(alert->property("x").toDouble() * dpr),
                        qRound(alert->property("y").toDouble() * dpr),
                        qRound(alert->property("width").toDouble() * dpr),
                        qRound(alert->property("height").toDouble() * dpr));
        // QImage::copy() takes the whole picture when given a null rectangle, so the box has to be
        // known to be real first.
        QVERIFY(!box.isEmpty());
        const QImage inside = shot.copy(box);
        const int white = countNear(inside, QColor(0xFFFFFF), 30);
        // The number of samples countNear takes, with odd sizes rounded up: a width of 5 is read
        // at x = 0, 2 and 4, which is (5 + 1) / 2 = 3. The check below then asks for more than 80
        // % in whole numbers: 850 of 1000 gives 8500 > 8000.
        const int all = ((inside.width() + 1) / 2) * ((inside.height() + 1) / 2);
        QVERIFY2(white * 10 > all * 8, qPrintable(QStringLiteral("%1 of %2 white").arg(white).arg(all)));
    }

    // Without a connection the catalogue's notice covers the card's white in its rounded shape.
    void offlinePanelKeepsToTheCard()
    {
        AppFixture fixture;
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_LIST"), 10000);
        // The list's first load must have ended before the network is taken away, so that the
        // offline state comes from retry() alone.
        QTRY_VERIFY_WITH_TIMEOUT(!app.screenList()->busy(), 10000);
        // Offline: no network, and a service that is not on this machine.
        Network::init([] { return std::optional<bool>(false); });
        QFile file(QDir(fixture.installDir()).filePath(QStringLiteral("publisher.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The fixture's own settings are read back and only the service address is replaced, so
        // the rest of the publisher's configuration stays the same. Names under .invalid are
        // reserved and never resolve, so the request fails on any machine. The new settings must
        // be in place before retry().
        QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
        config.insert(QStringLiteral("BASE"),
                      QStringLiteral("https://icerik.invalid/mobile_watch.php?ver=3"));
        Server::setPublisher(config);
        app.screenList()->retry();
        QTRY_VERIFY(app.screenList()->offline());
        // Going offline raises an alert as well as the panel. It is closed and waited out first,
        // because it would otherwise lie over the card in the pictures.
        QVERIFY(QuickTree::click(app, QStringLiteral("alertButton")));
        QTRY_VERIFY(!QuickTree::named(app, QStringLiteral("alert")));
        QTRY_VERIFY(QuickTree::named(app, QStringLiteral("offlinePanel")));
        QTRY_VERIFY(!app.window()
                         ->findChild<QObject *>(QStringLiteral("loadingIndicator"))
                         ->property("visible")
                         .toBool());
        QQuickItem *card = QuickTree::named(app, QStringLiteral("listCard"));
        QVERIFY(card);
        QVERIFY(app.window()->grabWindow().save(QDir(m_out).filePath(QStringLiteral("offline-list.png"))));
        checkCard(app.window(), card, QDir(m_out).filePath(QStringLiteral("offline-list-card.png")));
        // The retry button's label is bold like every control label.
        const QStringList plain = QuickTree::plainButtonLabels(QuickTree::top(app));
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QLatin1Char('|'))));
    }

    // Each row gives the publisher settings to override, the code stored before the start, the
    // screen expected first and the picture's name. The two filter-single rows differ only in the
    // stored code: without one the code screen comes first, with AB12 the catalogue does. Plain
    // filter shows the code screen even with a code stored, and the QR setting wins when both are
    // present.
    void firstScreen_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("file");
        const QString second = QStringLiteral("SECOND_PLUMORA_APP_BUTTON");
        const QString label = QStringLiteral("Öteki Kitaplar");
        QTest::newRow("catalogue") << QJsonObject{{second, label}} << QString() << "SCREEN_LIST"
                                   << "first-list.png";
        QTest::newRow("qr app") << QJsonObject{{QStringLiteral("STATUS_QR_APP"), true},
                                               {QStringLiteral("STATUS_CODE_APP"), QStringLiteral("filter")},
                                               {second, label}}
                                << QString() << "SCREEN_QR"
                                << "first-qr.png";
        QTest::newRow("filter") << QJsonObject{{QStringLiteral("STATUS_CODE_APP"), QStringLiteral("filter")},
                                               {second, label}}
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
        // The code has to be in the store before the app is built and loaded, since it decides
        // which screen comes first. An empty value means that nothing is stored at all.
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
        // Main's active screen and the item on top of the stack are separate sources; this ties
        // them together, once the stack is no longer busy.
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
        // Every control label is bold.
        const QStringList plain = QuickTree::plainButtonLabels(QuickTree::top(app));
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QLatin1Char('|'))));
        // The second-app button: its label in the theme's white on the publisher colour.
        if (config.contains(QStringLiteral("SECOND_PLUMORA_APP_BUTTON"))) {
            QQuickItem *button = QuickTree::withText(current, QStringLiteral("Öteki Kitaplar"));
            QVERIFY(button);
            QQuickItem *label = button->property("contentItem").value<QQuickItem *>();
            QVERIFY(label);
            const QRect text = PixelProbe::textRectOf(label, shot);
            // Letters fill only a small part of their rectangle, so a twentieth in the light
            // colour is enough. The dark grey must be absent altogether, which rules out a label
            // drawn in it.
            QVERIFY(PixelProbe::shareNear(shot, text, QColor(0xFAFAFA), 40) > 0.05);
            QCOMPARE(PixelProbe::shareNear(shot, text, QColor(0x424242), 40), 0.0);
        }
        if (expected == QLatin1String("SCREEN_LIST")) {
            // The catalogue has no header: its search field and list stand under the logo strip.
            QVERIFY(current->findChild<QQuickItem *>(QStringLiteral("listSearch")));
            QQuickItem *rows = current->findChild<QQuickItem *>(QStringLiteral("sourceList"));
            QVERIFY(rows);
            QQuickItem *card = current->findChild<QQuickItem *>(QStringLiteral("listCard"));
            QVERIFY(card);
            QTRY_VERIFY(rows->property("count").toInt() > 0);
            checkCard(app.window(), card, QDir(m_out).filePath(QStringLiteral("first-list-card.png")));
            // Child items come in no guaranteed order from top to bottom and may include hidden or
            // zero-height ones, so the first row is found as the visible child with the smallest
            // y.
            const auto delegates = rows->property("contentItem").value<QQuickItem *>()->childItems();
            QQuickItem *first = nullptr;
            for (QQuickItem *d : delegates)
                if (d->isVisible() && d->height() > 0 && (!first || d->y() < first->y()))
                    first = d;
            QVERIFY(first);
            checkRowGutter(shot, card, first);
            return;
        }
        if (expected == QLatin1String("SCREEN_QR")) {
            // The QR start screen has no header either: its scan button and code field.
            QVERIFY(current->findChild<QQuickItem *>(QStringLiteral("qrScanButton")));
            QQuickItem *field = current->findChild<QQuickItem *>(QStringLiteral("qrCodeField"));
            QVERIFY(field);
            QQuickItem *card = current->findChild<QQuickItem *>(QStringLiteral("qrContainer"));
            QVERIFY(card);
            checkCard(app.window(), card, QDir(m_out).filePath(QStringLiteral("first-qr-card.png")));
            // The code field takes the part of the row here: its left edge must keep the same
            // gutter as a catalogue row.
            checkRowGutter(shot, card, field);
            return;
        }
        if (expected == QLatin1String("SCREEN_CODE")) {
            // An entry screen like the catalogue: no header, the code field and the confirm button.
            QQuickItem *field = current->findChild<QQuickItem *>(QStringLiteral("codeField"));
            QVERIFY(field);
            QVERIFY(current->findChild<QQuickItem *>(QStringLiteral("codeConfirm")));
            QQuickItem *card = current->findChild<QQuickItem *>(QStringLiteral("codeCard"));
            QVERIFY(card);
            checkCard(app.window(), card, QDir(m_out).filePath(QStringLiteral("first-code-card.png")));
            checkRowGutter(shot, card, field);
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
