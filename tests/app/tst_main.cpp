/*
 * Drives the main controller through start-up, navigation and deep links, and judges it by its
 * signals, its screen stack, the alerts raised and the requests the content server received. A
 * test builds a harness, connects spies, calls start() and waits for the first screen; the
 * navigation tests then call the controller as the screens would. The server is shared by all the
 * tests and the configuration lands in static values, so both are put back before each test.
 * Faults, replies and replaced files must be in place before start(), because start-up reads them
 * from there on.
 */
#include "appfixture.h"
#include "config/server.h"
#include "config/texts.h"
#include "contentserver.h"
#include "device/qorpermission.h"
#include "device/qorpermissionfake.h"
#include "overlays/overlays.h"
#include "screens/deeplinksource.h"
#include "screens/main.h"
#include "screens/qorevent.h"
#include "store/qordatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

// A deep-link service holding one link, as the real one does until the controller asks for it.
class HeldLink : public DeepLinkSource
{
public:
    // An empty id means that no link is waiting, so clearing the id is all it takes to consume the
    // link.
    QString id;
    bool hasPending() const override { return !id.isEmpty(); }
    QString pendingId() const override { return id; }
    void clearPending() override { id.clear(); }
    void arrive(const QString &linkId)
    {
        // The id is set before the signal, because a directly connected slot runs inside the emit
        // and must already find the link pending.
        id = linkId;
        Q_EMIT opened();
    }
};

// One main controller on real services: the installation of an AppFixture, a real database file,
// the fake permissions extension and the content server.
struct Harness
{
    // Builds the controller but does not start it, which leaves a test time to connect spies, set
    // a link source or replace files. The default status and API level let start-up pass the
    // permission step without a question to the user.
    explicit Harness(const QJsonObject &config = {}, const QString &permissionStatus = u"authorised"_s,
                     int api = 19)
        : fixture(config)
        , permissions(permissionStatus)
        , permission(&permissions, {u"android"_s, api})
        , database(fixture.storageDir())
    {
        // The services are handed over as plain pointers to this object's members, so ownership
        // stays with the harness.
        Main::Services services;
        services.network = &network;
        services.database = &database;
        services.permission = &permission;
        services.overlays = &overlays;
        services.storageDir = fixture.storageDir();
        services.storeFolder = fixture.storeFolder();
        services.publisherFile =
            QUrl::fromLocalFile(QDir(fixture.installDir()).filePath(u"publisher.json"_s));
        main = std::make_unique<Main>(services);
    }

    // The order of these members matters. They are constructed from top to bottom, so the fixture
    // and the fake exist before the services that use them, and destroyed from bottom to top, so
    // the controller goes before everything it points to.
    AppFixture fixture;
    FakePermissionsExtension permissions;
    QORPermission permission;
    QNetworkAccessManager network;
    QORDatabase database;
    Overlays overlays;
    std::unique_ptr<Main> main;
};

// The tests run in the order they are declared, and those with a _data function run once per row.
// Most of them wait on real timers and real network replies, so the timeouts are upper limits and
// not expected durations.
class TestMain : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContentServer> m_server;

    // Points the configuration at the running server and replaces a BASE the caller may have
    // passed. Tests that depend on replies or on logged requests use this; the navigation tests
    // build the harness without it.
    QJsonObject served(QJsonObject config = {}) const
    {
        config.insert(u"BASE"_s, m_server->serviceBase());
        return config;
    }

    // The comparison yields 0 or 1, so the sum is the number of check_ads requests in the whole
    // log, not just those of the current test.
    static int checkAdsRequests(const ContentServer &server)
    {
        int n = 0;
        for (const QJsonObject &r : server.received(u"requests"_s))
            n += r.value(u"action"_s).toString() == QLatin1String("check_ads");
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<ContentServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // Runs before each test function and again before each data row. Without it, a publisher
    // configuration read by one harness would stay in the static values for the next, and a fault
    // set for one row would spoil later ones.
    void init()
    {
        Server::resetDefaults();
        QVERIFY(m_server->clearFaults());
    }

    void rootScreen_data()
    {
        QTest::addColumn<bool>("qrApp");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << false << "none"
                               << ""
                               << "SCREEN_LIST";
        // Both rows with the QR flag also set a filter mode and a code, so they show that the flag
        // is decided first.
        QTest::newRow("qr app wins over filter") << true << "filter"
                                                 << "AB"
                                                 << "SCREEN_QR";
        QTest::newRow("qr app wins over filter-single") << true << "filter-single"
                                                        << "AB"
                                                        << "SCREEN_QR";
        // In this mode the code screen comes up even though a code is already known. In
        // filter-single the same code "AB" leads straight to the list, and only an empty code
        // brings up the code screen.
        QTest::newRow("filter") << false << "filter"
                                << "AB"
                                << "SCREEN_CODE";
        QTest::newRow("filter-single without code") << false << "filter-single"
                                                    << ""
                                                    << "SCREEN_CODE";
        QTest::newRow("filter-single with code") << false << "filter-single"
                                                 << "AB"
                                                 << "SCREEN_LIST";
        // A mode that is not recognised behaves like no mode at all and ends at the list.
        QTest::newRow("unknown mode") << false << "other"
                                      << ""
                                      << "SCREEN_LIST";
    }
    void rootScreen()
    {
        QFETCH(bool, qrApp);
        QFETCH(QString, mode);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        // The choice is a static function of its three arguments, so no harness or server is
        // needed.
        QCOMPARE(Main::chooseRootScreen(qrApp, mode, code), expected);
    }

    void startUpRunsToTheFirstScreenAndTheStartCheck()
    {
        Harness h(served());
        Main &main = *h.main;
        // Several signals write into one list, which lets a single comparison check both their
        // order and that none of them came twice.
        QStringList order;
        connect(&main, &Main::startedChanged, &main, [&] { order << u"started"_s; });
        // One signal reports both showing and hiding, so the current state decides which word is
        // recorded.
        connect(&h.overlays, &Overlays::loadingShownChanged, &main,
                [&] { order << (h.overlays.loadingShown() ? u"loading"_s : u"loaded"_s); });
        connect(&main, &Main::configurationRead, &main, [&] { order << u"configuration"_s; });
        connect(&main, &Main::permissionRequested, &main, [&] { order << u"permission"_s; });
        QSignalSpy ready(&h.database, &QORDatabase::complete);
        connect(&main, &Main::firstScreenSet, &main, [&](const QString &id) { order << id; });
        QSignalSpy first(&main, &Main::firstScreenSet);
        QSignalSpy checked(&main, &Main::startCheckSent);

        main.start();
        QVERIFY(first.wait(10000));
        // The clock starts once the wait has returned, slightly after the signal itself. The
        // measured time can therefore fall a little short of 3000 ms, which is why the check below
        // accepts 2900.
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        // The loading indicator goes when the database is ready, then the first screen comes.
        QCOMPARE(order, (QStringList{u"started"_s, u"loading"_s, u"configuration"_s, u"permission"_s,
                                     u"loaded"_s, u"SCREEN_LIST"_s}));
        QCOMPARE(ready.count(), 1);
        QCOMPARE(Server::PUBLISHER, u"Mavikuş Yayınları"_s);
        // Start-up has to leave both a folder and the database file in the storage directory.
        QVERIFY(QFileInfo(QDir(h.fixture.storageDir()).filePath(u"qor"_s)).isDir());
        QVERIFY(QFileInfo::exists(QDir(h.fixture.storageDir()).filePath(u"tq-db.db"_s)));
        QCOMPARE(main.stack(), QStringList{u"SCREEN_LIST"_s});
        QVERIFY(main.startCheckScheduled());

        // The start check goes out 3 seconds after the first screen.
        QVERIFY(checked.wait(6000));
        QVERIFY2(sinceFirst.elapsed() >= 2900, qPrintable(QString::number(sinceFirst.elapsed())));
        // The signal says that the request was sent, while the log shows that it arrived, hence
        // the extra wait. The count is exactly 1 because the only test before this one,
        // rootScreen, sends no requests.
        QTRY_COMPARE_WITH_TIMEOUT(checkAdsRequests(*m_server), 1, 5000);
        // The sample's reply carries a start advertisement and no version notice.
        QTRY_VERIFY(!main.startAdvertisement().isEmpty());
        QCOMPARE(main.startAdvertisement().value(u"type"_s).toString(), u"image"_s);
        QVERIFY(h.overlays.alerts().isEmpty());
    }

    void pushStartsBeforeThePermissionWhenEnabled_data()
    {
        QTest::addColumn<bool>("push");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void pushStartsBeforeThePermissionWhenEnabled()
    {
        QFETCH(bool, push);
        Harness h(served({{u"STATUS_PUSH"_s, push}}));
        QStringList order;
        // The controller is also the context object, so the connection ends with it.
        connect(h.main.get(), &Main::pushRegistrationRequested, h.main.get(), [&] { order << u"push"_s; });
        connect(h.main.get(), &Main::permissionRequested, h.main.get(), [&] { order << u"permission"_s; });
        QSignalSpy first(h.main.get(), &Main::firstScreenSet);
        h.main->start();
        QVERIFY(first.wait(10000));
        // The permission is requested in both rows. The flag only decides whether the push
        // registration comes in front of it.
        QCOMPARE(order, (push ? QStringList{u"push"_s, u"permission"_s} : QStringList{u"permission"_s}));
    }

    void versionNoticeIsAnAlert()
    {
        // The reply must be set before start(), as the request goes out by itself after the first
        // screen. With status false and version_status true, the notice has to appear without an
        // advertisement.
        QVERIFY(m_server->setReply(
            u"check_ads"_s,
            R"({"status": false, "version_status": true, "version_text": "Yeni sürüm yayında."})"));
        Harness h(served());
        QSignalSpy alerts(&h.overlays, &Overlays::alertAdded);
        h.main->start();
        QVERIFY(alerts.wait(10000));
        // The signal carries a number, a title and a message, so index 1 is the title, here the
        // publisher's name from the configuration, and index 2 is the text from the reply.
        QCOMPARE(alerts.last().at(1).toString(), u"Mavikuş Yayınları"_s);
        QCOMPARE(alerts.last().at(2).toString(), u"Yeni sürüm yayında."_s);
        QVERIFY(h.main->startAdvertisement().isEmpty());
    }

    void failedStartCheckShowsNothing()
    {
        // The fault makes the server answer check_ads with a body that cannot be used, so this
        // covers a bad reply and not an unreachable server.
        QVERIFY(m_server->setFault(u"check_ads"_s, ContentServer::Garbage));
        Harness h(served());
        QSignalSpy checked(h.main.get(), &Main::startCheckSent);
        QSignalSpy status(&h.overlays, &Overlays::overlayStatus);
        h.main->start();
        QVERIFY(checked.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(checkAdsRequests(*m_server) > 0, true, 5000);
        status.clear();
        // Bounded wait for anything the failed reply might show.
        QVERIFY(!status.wait(500));
        // The list is checked as well as the signal, so an alert raised before the short wait
        // began would also be found.
        QVERIFY(h.overlays.alerts().isEmpty());
    }

    void refusedPermissionIsAskedAgainSevenSecondsLater()
    {
        Harness h(served(), u"denied"_s, 19);
        Main &main = *h.main;
        QSignalSpy asked(&main, &Main::permissionRequested);
        QSignalSpy alerts(&h.overlays, &Overlays::alertAdded);
        QSignalSpy first(&main, &Main::firstScreenSet);
        main.start();
        QVERIFY(alerts.wait(10000));
        // Started just after the alert arrived, so the gap to the next question may measure
        // slightly under 7000 ms; the limit of 6900 allows for that.
        QElapsedTimer sinceRefusal;
        sinceRefusal.start();
        QCOMPARE(alerts.last().at(2).toString(),
                 u"Dosya erişim izni içerik kaydetmek için gereklidir. Lütfen ayarlardan izin verin."_s);
        QCOMPARE(asked.count(), 1);
        // Start-up stands still at the permission: the loading indicator stays up and no first
        // screen is set until the answer is positive.
        QVERIFY(h.overlays.loadingShown());
        QCOMPARE(first.count(), 0);

        // The user allows it in the settings meanwhile; the next question is granted.
        h.permissions.setStatus(u"authorised"_s);
        // Nothing in the test triggers this second question. It has to come from the controller's
        // own timer, and 9 seconds leave room for the 7.
        QVERIFY(asked.wait(9000));
        QVERIFY2(sinceRefusal.elapsed() >= 6900, qPrintable(QString::number(sinceRefusal.elapsed())));
        QVERIFY(first.wait(5000));
        QCOMPARE(main.rootScreen(), u"SCREEN_LIST"_s);
    }

    void userAnswersTheSystemQuestion()
    {
        // With this status the answer is not known at once. The fake announces that the question
        // was put, and start-up may only go on when answer() is called.
        Harness h(served(), u"not_determined"_s, 19);
        QSignalSpy first(h.main.get(), &Main::firstScreenSet);
        QSignalSpy requested(&h.permissions, &FakePermissionsExtension::requested);
        h.main->start();
        QVERIFY(requested.wait(10000));
        QCOMPARE(first.count(), 0);
        h.permissions.answer(u"authorised"_s);
        QVERIFY(first.wait(5000));
    }

    void unreadableDatabaseStillReachesTheFirstScreen()
    {
        Harness h(served());
        // The file is written before start(), when the storage directory may not exist yet.
        QDir().mkpath(h.fixture.storageDir());
        QFile garbage(QDir(h.fixture.storageDir()).filePath(u"tq-db.db"_s));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // SQLite expects its own header at the start of a file, so 2048 bytes of 'x' cannot be
        // read as a database.
        garbage.write(QByteArray(2048, 'x'));
        garbage.close();
        QSignalSpy first(h.main.get(), &Main::firstScreenSet);
        QSignalSpy failed(&h.database, &QORDatabase::openFailed);
        h.main->start();
        QVERIFY(first.wait(10000));
        // The failure is reported once, yet it still takes the loading indicator away and lets the
        // first screen come. A user with a damaged database is not left waiting.
        QCOMPARE(failed.count(), 1);
        QVERIFY(!h.overlays.loadingShown());
    }

    // A publisher.json whose JSON is no object counts as a failed read: start-up goes no further
    // than a missing file would, and nothing is configured from it.
    void configurationThatIsNoObjectIsAFailedRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The array wraps an object that has a BASE of its own. A reader that reached into the
        // array would change Server::BASE, which the last comparison of the test would show.
        QTest::newRow("array") << QByteArray("[{\"BASE\": \"http://127.0.0.1:9/x.php?ver=3\"}]");
        // All three bodies are valid JSON, so a successful parse alone is not enough to accept the
        // file.
        QTest::newRow("text") << QByteArray("\"BASE\"");
        QTest::newRow("null") << QByteArray("null");
    }
    void configurationThatIsNoObjectIsAFailedRead()
    {
        QFETCH(QByteArray, body);
        Harness h(served());
        // The harness has already written a good file. Truncating it here still works because the
        // controller reads it only after start().
        QFile file(QDir(h.fixture.installDir()).filePath(u"publisher.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body);
        file.close();
        QSignalSpy read(h.main.get(), &Main::configurationRead);
        QSignalSpy first(h.main.get(), &Main::firstScreenSet);
        // A copy taken before start(), so that the comparison at the end notices a change to the
        // static value.
        const QString base = Server::BASE;
        h.main->start();
        QVERIFY(!first.wait(1500)); // proves an absence: no first screen on a broken configuration
        QCOMPARE(read.count(), 0);
        QCOMPARE(Server::BASE, base);
    }

    void navigationWiring_data()
    {
        QTest::addColumn<QStringList>("path"); // "screen:event" steps; event "open", "close" or a QOREvent
        // The expected stack runs from the root to the top screen. An empty transition in the next
        // column means that the step must cause no push or pop.
        QTest::addColumn<QStringList>("stack");
        QTest::addColumn<QString>("lastTransition");
        QTest::newRow("list to question list")
            << QStringList{u"SCREEN_LIST:open"_s} << QStringList{u"SCREEN_LIST"_s, u"SCREEN_QUESTION_LIST"_s}
            << "cube-left";
        QTest::newRow("solution opens with the iris")
            << QStringList{u"SCREEN_LIST:open"_s, u"SCREEN_QUESTION_LIST:open"_s}
            << QStringList{u"SCREEN_LIST"_s, u"SCREEN_QUESTION_LIST"_s, u"SCREEN_SOLUTION"_s} << "iris-open";
        QTest::newRow("solution closes with the iris")
            << QStringList{u"SCREEN_LIST:open"_s, u"SCREEN_QUESTION_LIST:open"_s, u"SCREEN_SOLUTION:close"_s}
            << QStringList{u"SCREEN_LIST"_s, u"SCREEN_QUESTION_LIST"_s} << "iris-close";
        QTest::newRow("download help covers from below")
            << QStringList{u"SCREEN_LIST:open"_s, u"SCREEN_QUESTION_LIST:OPEN_INFO"_s}
            << QStringList{u"SCREEN_LIST"_s, u"SCREEN_QUESTION_LIST"_s, u"SCREEN_DOWNLOAD_INFO"_s}
            << "cover-up";
        QTest::newRow("download help reveals downwards")
            << QStringList{u"SCREEN_LIST:open"_s, u"SCREEN_QUESTION_LIST:OPEN_INFO"_s,
                           u"SCREEN_DOWNLOAD_INFO:close"_s}
            << QStringList{u"SCREEN_LIST"_s, u"SCREEN_QUESTION_LIST"_s} << "reveal-down";
        QTest::newRow("comment") << QStringList{u"SCREEN_LIST:open"_s, u"SCREEN_QUESTION_LIST:open"_s,
                                                u"SCREEN_SOLUTION:OPEN_COMMENT"_s}
                                 << QStringList{u"SCREEN_LIST"_s, u"SCREEN_QUESTION_LIST"_s,
                                                u"SCREEN_SOLUTION"_s, u"SCREEN_COMMENT"_s}
                                 << "cover-up";
        QTest::newRow("downloaded content slides")
            << QStringList{u"SCREEN_LIST:OPEN_DOWNLOADED_CONTENTS"_s}
            << QStringList{u"SCREEN_LIST"_s, u"SCREEN_DOWNLOADED_LIST"_s} << "slide-left";
        QTest::newRow("downloaded content slides back")
            << QStringList{u"SCREEN_LIST:OPEN_DOWNLOADED_CONTENTS"_s, u"SCREEN_DOWNLOADED_LIST:close"_s}
            << QStringList{u"SCREEN_LIST"_s} << "slide-right";
        QTest::newRow("downloaded questions and their help")
            << QStringList{u"SCREEN_LIST:OPEN_DOWNLOADED_CONTENTS"_s,
                           u"SCREEN_DOWNLOADED_LIST:OPEN_DOWNLOADED_QUESTION_LIST"_s,
                           u"SCREEN_DOWNLOADED_QUESTION_LIST:OPEN_INFO"_s}
            << QStringList{u"SCREEN_LIST"_s, u"SCREEN_DOWNLOADED_LIST"_s,
                           u"SCREEN_DOWNLOADED_QUESTION_LIST"_s, u"SCREEN_DOWNLOAD_INFO"_s}
            << "cover-up";
        // The downloaded list has two ways on: a plain open goes straight to a solution, while
        // OPEN_DOWNLOADED_QUESTION_LIST in the row above goes to a question list first.
        QTest::newRow("a downloaded question's solution")
            << QStringList{u"SCREEN_LIST:OPEN_DOWNLOADED_CONTENTS"_s, u"SCREEN_DOWNLOADED_LIST:open"_s}
            << QStringList{u"SCREEN_LIST"_s, u"SCREEN_DOWNLOADED_LIST"_s, u"SCREEN_SOLUTION"_s}
            << "iris-open";
        // The event name is valid, but only for the solution screen. Coming from the list it must
        // change neither the stack nor the transition.
        QTest::newRow("an event the screen does not raise")
            << QStringList{u"SCREEN_LIST:OPEN_COMMENT"_s} << QStringList{u"SCREEN_LIST"_s} << "";
        QTest::newRow("the root is never popped")
            << QStringList{u"SCREEN_LIST:close"_s} << QStringList{u"SCREEN_LIST"_s} << "";
        // The scan result leads to the list, which is already the root. The two screens above it
        // are dropped and no second list is pushed, so three entries shrink to one.
        QTest::newRow("a screen already below comes back")
            << QStringList{u"SCREEN_LIST:open"_s, u"SCREEN_QUESTION_LIST:open"_s, u"SCREEN_SOLUTION:qr"_s}
            << QStringList{u"SCREEN_LIST"_s} << "iris-close";
    }
    void navigationWiring()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, stack);
        QFETCH(QString, lastTransition);
        Harness h;
        Main &main = *h.main;
        QSignalSpy first(&main, &Main::firstScreenSet);
        main.start();
        QVERIFY(first.wait(10000));
        // Holds only the latest transition, since later steps overwrite earlier ones. Opening and
        // closing a solution, for example, leaves "iris-close". The connections come after the
        // first screen, so only the steps of the path are recorded.
        QString transition;
        connect(&main, &Main::pushRequested, &main,
                [&](const QString &, const QString &t) { transition = t; });
        connect(&main, &Main::popRequested, &main, [&](const QString &t) { transition = t; });
        connect(&main, &Main::popToRequested, &main,
                [&](const QString &, const QString &t) { transition = t; });
        for (const QString &step : path) {
            // "SCREEN_LIST:open" splits into the screen "SCREEN_LIST" and the event "open".
            const QString screen = step.section(u':', 0, 0);
            const QString event = step.section(u':', 1);
            // The first three words stand for calls with their own arguments. Whatever else
            // follows the colon is passed on as an event name, with 12 as a stand-alone value.
            if (event == QLatin1String("open"))
                main.screenOpen(screen, QVariantMap{{u"id"_s, u"7"_s}});
            else if (event == QLatin1String("close"))
                main.screenClose(screen);
            else if (event == QLatin1String("qr")) // a scan result that stands for a catalogue node
                main.screenOpen(u"SCREEN_QR"_s,
                                QVariantMap{{u"qr_object"_s, QVariantMap{{u"id"_s, u"3"_s}}}});
            else
                main.screenEvent(screen, event, 12);
        }
        QCOMPARE(main.stack(), stack);
        QCOMPARE(transition, lastTransition);
    }

    void screenDataTravelsWithThePush()
    {
        Harness h;
        Main &main = *h.main;
        QSignalSpy first(&main, &Main::firstScreenSet);
        main.start();
        QVERIFY(first.wait(10000));
        // The same map is used twice: first as the data of an opened list entry, and at the end as
        // the node a scanned code stands for.
        const QVariantMap leaf{{u"id"_s, u"34"_s}, {u"nm"_s, u"Kitap"_s}};
        main.screenOpen(u"SCREEN_LIST"_s, leaf);
        QCOMPARE(main.screenData(u"SCREEN_QUESTION_LIST"_s).toMap(), leaf);
        main.screenEvent(u"SCREEN_QUESTION_LIST"_s, QOREvent::OPEN_INFO);
        // The help screen must be closed first, so that the question list is on top again when it
        // opens a solution.
        main.screenClose(u"SCREEN_DOWNLOAD_INFO"_s);
        main.screenOpen(u"SCREEN_QUESTION_LIST"_s, QVariantMap{{u"index"_s, 2}});
        // The id goes in as the number 1001. The comparison below uses a string variant, so it
        // checks the conversion to text too.
        main.screenEvent(u"SCREEN_SOLUTION"_s, QOREvent::OPEN_COMMENT, 1001);
        // The comment screen gets the question id as text.
        QCOMPARE(main.screenData(u"SCREEN_COMMENT"_s), QVariant(u"1001"_s));
        // A code that stands for a catalogue node makes it the source list's current node.
        main.screenOpen(u"SCREEN_QR"_s, QVariantMap{{u"qr_object"_s, leaf}});
        QCOMPARE(main.screenData(u"SCREEN_LIST"_s).toMap(), leaf);
    }

    void deepLinkAtStartOpensItsQuestion()
    {
        Harness h(served());
        HeldLink link;
        // Set before start(), so the link is already pending when the first screen is reached.
        link.id = u"1001"_s;
        h.main->setDeepLinkSource(&link);
        QSignalSpy pushed(h.main.get(), &Main::pushRequested);
        h.main->start();
        QVERIFY(pushed.wait(10000));
        QCOMPARE(pushed.last().at(0).toString(), u"SCREEN_SOLUTION"_s);
        QVERIFY(!link.hasPending());
        // A pending link suppresses the start check of this run.
        QVERIFY(!h.main->startCheckScheduled());
        // A shared question is presented as a list of one: the index is 0, there are no
        // advertisements, and the single entry is the record from the server.
        const QVariantMap data = h.main->screenData(u"SCREEN_SOLUTION"_s).toMap();
        QCOMPARE(data.value(u"index"_s).toInt(), 0);
        QCOMPARE(data.value(u"ads"_s).toList().size(), 0);
        const QVariantList list = data.value(u"list"_s).toList();
        QCOMPARE(list.size(), 1);
        const QVariantMap question = list.first().toMap();
        QCOMPARE(question.value(u"id"_s).toString(), u"1001"_s);
        QCOMPARE(question.value(u"nm"_s).toString(), u"Soru 1"_s);
        QCOMPARE(question.value(u"solved_type"_s).toString(), u"tamiro"_s);
        // Only the end of the address is compared, because the part in front of it depends on
        // where the server runs.
        QVERIFY(question.value(u"video"_s).toString().endsWith(u"/files/lessons/kisa.xml"_s));
        // Looks through the whole log and is satisfied by one get_question request whose query
        // contains the exact pair ["id","1001"].
        bool sent = false;
        for (const QJsonObject &r : m_server->received(u"requests"_s)) {
            if (r.value(u"action"_s).toString() != QLatin1String("get_question"))
                continue;
            for (const QJsonValue &item : r.value(u"query"_s).toArray())
                sent |= item.toArray() == QJsonArray{u"id"_s, u"1001"_s};
        }
        QVERIFY(sent);

        // Another link while the solution is up: popped and pushed again with the new record.
        QSignalSpy popped(h.main.get(), &Main::popRequested);
        // Emptied so that the next wait and any later look at the spy concern the second link
        // only.
        pushed.clear();
        link.arrive(u"1002"_s);
        QVERIFY(pushed.wait(10000));
        QCOMPARE(popped.count(), 1);
        // The old solution was replaced, not covered: the stack still has two entries, and going
        // back from the shared question leads to the list.
        QCOMPARE(h.main->stack(), (QStringList{u"SCREEN_LIST"_s, u"SCREEN_SOLUTION"_s}));
        QCOMPARE(h.main->screenData(u"SCREEN_SOLUTION"_s)
                     .toMap()
                     .value(u"list"_s)
                     .toList()
                     .first()
                     .toMap()
                     .value(u"id"_s),
                 QVariant(u"1002"_s));
    }

    void deepLinkAfterStartKeepsTheStartCheck()
    {
        Harness h(served());
        HeldLink link;
        // The source is connected before start() but still empty, so start-up sees no link and
        // schedules the check as usual.
        h.main->setDeepLinkSource(&link);
        QSignalSpy first(h.main.get(), &Main::firstScreenSet);
        QSignalSpy pushed(h.main.get(), &Main::pushRequested);
        QSignalSpy checked(h.main.get(), &Main::startCheckSent);
        h.main->start();
        QVERIFY(first.wait(10000));
        QVERIFY(h.main->startCheckScheduled());
        // No link was pending when the first screen came: the start check still goes out.
        link.arrive(u"1001"_s);
        // Checked straight after the link arrives and again by waiting for the signal, so neither
        // the arrival nor the opened solution may cancel the check.
        QVERIFY(h.main->startCheckScheduled());
        QVERIFY(pushed.wait(10000));
        QCOMPARE(pushed.last().at(0).toString(), u"SCREEN_SOLUTION"_s);
        QVERIFY(checked.wait(6000));
    }

    void onlyTheStartUpQuestionIsAnswered()
    {
        Harness h(served());
        QSignalSpy first(h.main.get(), &Main::firstScreenSet);
        QSignalSpy asked(h.main.get(), &Main::permissionRequested);
        QSignalSpy alerts(&h.overlays, &Overlays::alertAdded);
        h.main->start();
        QVERIFY(first.wait(10000));
        QCOMPARE(asked.count(), 1);
        // Another part of the app asks the same service later and is refused: no storage alert (the
        // alert and the retry go together).
        h.permissions.setStatus(u"denied"_s);
        // The controller and other callers share one permission service and its signals, so the
        // controller has to tell its own question from theirs. The refusal arrives during the call
        // itself, which is why the count can be compared without waiting.
        QSignalSpy refused(&h.permission, &QORPermission::refused);
        h.permission.checkPermission(u"android.permission.CAMERA"_s);
        QCOMPARE(refused.count(), 1);
        QVERIFY(alerts.isEmpty());
        QCOMPARE(asked.count(), 1);
    }

    // A failed request drops the link silently; a reply that is no question, or the service's own
    // refusal, is said to the student.
    void failedDeepLink_data()
    {
        QTest::addColumn<QString>("reply"); // empty: a body that is no JSON
        QTest::addColumn<QString>("alert"); // empty: none
        QTest::newRow("no JSON") << QString() << QString();
        QTest::newRow("null") << u"null"_s << u"Paylaşılan soru bulunamadı."_s;
        QTest::newRow("array") << u"[1]"_s << u"Paylaşılan soru bulunamadı."_s;
        // A refusal brings its own text, which is shown as it stands. The other unusable replies
        // share one general message.
        QTest::newRow("refused") << u"{\"error\": \"Bu soru yayından kaldırıldı.\"}"_s
                                 << u"Bu soru yayından kaldırıldı."_s;
        QTest::newRow("false") << u"false"_s << u"Paylaşılan soru bulunamadı."_s;
    }
    void failedDeepLink()
    {
        QFETCH(QString, reply);
        QFETCH(QString, alert);
        // An empty reply column selects a server fault, since it cannot be told apart from a reply
        // with an empty body.
        if (reply.isEmpty())
            QVERIFY(m_server->setFault(u"get_question"_s, ContentServer::Garbage));
        else
            QVERIFY(m_server->setReply(u"get_question"_s, reply.toUtf8()));
        Harness h(served());
        HeldLink link;
        link.id = u"1001"_s;
        h.main->setDeepLinkSource(&link);
        QSignalSpy first(h.main.get(), &Main::firstScreenSet);
        QSignalSpy alerts(&h.overlays, &Overlays::alertAdded);
        h.main->start();
        QVERIFY(first.wait(10000));
        // The link is dropped in the failing rows too; if it stayed pending, the same question
        // could be asked for again.
        QTRY_VERIFY_WITH_TIMEOUT(!link.hasPending(), 5000);
        QCOMPARE(h.main->stack(), QStringList{u"SCREEN_LIST"_s});
        if (alert.isEmpty()) {
            QCOMPARE(alerts.size(), 0);
        } else {
            // The alert may come a moment after the link is cleared, so this count is retried, and
            // it must be exactly one.
            QTRY_COMPARE(alerts.size(), 1);
            QCOMPARE(alerts.first().at(2).toString(), alert);
        }
    }
};

// The controller is tested without any QML, so a core application is enough. It still provides the
// event loop that the timers, signals and network replies need.
QTEST_GUILESS_MAIN(TestMain)
#include "tst_main.moc"
