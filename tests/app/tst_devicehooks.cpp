/*
 * Starts the composed application against a local content server and checks what a held share link
 * and a push configuration do to start-up. The link test invokes a link before the application
 * loads and another while it runs, then compares the question ids the server was asked for with
 * the record on screen. The push test runs once per data row and records alerts and the first
 * screen in one list, so their order can be compared. One server serves all the tests, and nothing
 * here empties its request log between them.
 */
#include "appfixture.h"
#include "composition.h"
#include "config/texts.h"
#include "contentserver.h"
#include "device/deeplink.h"
#include "device/pushextensionfake.h"
#include "device/qor.h"
#include "device/qorpushnotifications.h"
#include "fakeappextension.h"
#include "overlays/overlays.h"
#include "screens/main.h"
#include "store/localstore.h"
#include "store/storenames.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Deep links and push registration as the composition root wires them into the main controller,
// against the sample content on qor-content-server.
class TestDeviceHooks : public QObject
{
    Q_OBJECT
    std::unique_ptr<ContentServer> m_server;

    // Filters the server's log down to get_question requests. A query is an array of name and
    // value pairs, so [["id","1001"]] adds "1001"; the result keeps the order in which the
    // requests are logged.
    QStringList questionIds() const
    {
        QStringList ids;
        for (const QJsonObject &r : m_server->received(u"requests"_s)) {
            if (r.value(u"action"_s).toString() != QLatin1String("get_question"))
                continue;
            for (const QJsonValue &item : r.value(u"query"_s).toArray()) {
                if (item.toArray().at(0).toString() == QLatin1String("id"))
                    ids << item.toArray().at(1).toString();
            }
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<ContentServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }

    void launchLinkOpensItsSolution()
    {
        AppFixture fixture(QJsonObject{{u"BASE"_s, m_server->serviceBase()}});
        QVERIFY(fixture.isValid());
        DeepLink link;
        // Invoked before the composition exists, so the link has to stay pending until start-up
        // asks for it. Of its parameters, the test follows only id=1001 to the server.
        link.invoke(
            {u"https://paylas.mavikus.example/mavikusplumora/share.php?action=open_plumora_app&p=mavikus&app=com.mavikus.cozum&id=1001"_s});
        Composition::Options options{
            fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true};
        // The options carry only the address, so the link is declared before the composition and
        // is destroyed after it.
        options.deepLink = &link;
        Composition app(options);
        QVERIFY(app.load());
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), u"SCREEN_SOLUTION"_s, 10000);
        QCOMPARE(questionIds(), QStringList{u"1001"_s});
        QVERIFY(!link.hasPending());
        // A link while the app runs opens its question on top.
        link.invoke({u"https://h/xplumora/share?id=1002"_s});
        // The log still holds 1001 from the first link, so the second request brings the size to
        // 2.
        QTRY_COMPARE_WITH_TIMEOUT(questionIds().size(), 2, 10000);
        QCOMPARE(questionIds().last(), u"1002"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!link.hasPending(), 10000);
        QCOMPARE(app.main()->activeScreen(), u"SCREEN_SOLUTION"_s);
        // The solution screen was already active for 1001, so its name cannot show that the second
        // link took effect. The id in the screen's data can.
        QCOMPARE(app.main()
                     ->screenData(u"SCREEN_SOLUTION"_s)
                     .toMap()
                     .value(u"list"_s)
                     .toList()
                     .first()
                     .toMap()
                     .value(u"id"_s)
                     .toString(),
                 u"1002"_s);
    }

    void pushStartsWithTheConfiguration_data()
    {
        QTest::addColumn<bool>("push");
        QTest::addColumn<QString>("status");
        QTest::newRow("denied: alert before the first screen") << true << u"denied"_s;
        QTest::newRow("authorised: token sent and stored") << true << u"authorised"_s;
        // The status stays authorised here, so a missing setup can only come from the
        // configuration flag.
        QTest::newRow("publisher without push") << false << u"authorised"_s;
    }
    void pushStartsWithTheConfiguration()
    {
        QFETCH(bool, push);
        QFETCH(QString, status);
        AppFixture fixture(QJsonObject{{u"BASE"_s, m_server->serviceBase()}, {u"STATUS_PUSH"_s, push}});
        QVERIFY(fixture.isValid());
        FakeAppExtension android;
        FakePushExtension pushExtension(status);
        Composition::Options options{
            fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), &android, nullptr, true};
        options.push = &pushExtension;
        Composition app(options);
        // Both connections are made before load(), because the alert and the first screen may be
        // signalled during start-up.
        QStringList order;
        connect(app.overlays(), &Overlays::alertAdded, this,
                [&](int, const QString &, const QString &message) { order << message; });
        connect(app.main(), &Main::firstScreenSet, this, [&] { order << u"first screen"_s; });
        QVERIFY(app.load());
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), u"SCREEN_LIST"_s, 10000);
        QCOMPARE(pushExtension.setups.size(), push ? 1 : 0);
        if (!push) {
            QCOMPARE(order, QStringList{u"first screen"_s});
            return;
        }
        // The refusal must reach the user before the first screen does. No token follows it, so
        // the row ends here.
        if (status == QLatin1String("denied")) {
            QCOMPARE(order, (QStringList{Texts::ALERT_PUSH_DENIED, u"first screen"_s}));
            return;
        }
        QCOMPARE(pushExtension.registrations, 1);
        // The spy exists before the token is delivered. The wait then covers the round trip to the
        // server, since wait() only counts signals emitted after it is called.
        QSignalSpy stored(app.push(), &QORPushNotifications::tokenStored);
        pushExtension.deliverToken(u"uygulama-token-42"_s);
        QVERIFY(stored.wait(10000));
        const QJsonObject got = m_server->received(u"fcm"_s).last();
        QCOMPARE(got.value(u"fcm"_s).toString(), u"uygulama-token-42"_s);
        QCOMPARE(got.value(u"device_id"_s).toString(), app.root()->deviceId());
        // Reads the token through a separate store object on the same folder, not from the
        // application's own state.
        QCOMPARE(LocalStore(StoreNames::fcm(), fixture.storeFolder()).text(u"fcm"_s), u"uygulama-token-42"_s);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    TestDeviceHooks test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_devicehooks.moc"
