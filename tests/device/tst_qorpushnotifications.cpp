/*
 * Runs QORPushNotifications against a fake push extension and a local content server, from the
 * permission question to the stored token. A test builds a Rig, calls initialize(), which checks
 * platform and permission and then registers, and lets the extension report a token. Reporting a
 * new token starts a network request, and the token is stored after a good reply, so the tests
 * wait for tokenStored or tokenFailed. Server, network manager and log are shared by all tests,
 * which is why requests are counted against an earlier count.
 */
#include "config/logger.h"
#include "config/qoros.h"
#include "config/server.h"
#include "config/texts.h"
#include "contentserver.h"
#include "device/pushextensionfake.h"
#include "device/qorpushnotifications.h"
#include "fakeappextension.h"
#include "store/localstore.h"
#include "store/storenames.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Registration for push notifications through the fake push service, with the token sent to the
// content server and kept in a real "fcm" store.
class TestQORPushNotifications : public QObject
{
    Q_OBJECT
    std::unique_ptr<ContentServer> m_server;
    // QOROs is given this object's address in initTestCase, so it has to stay alive until
    // cleanupTestCase takes it back.
    FakeAppExtension m_android;
    QNetworkAccessManager m_network;
    QStringList m_log;

    // Everything one test needs for itself, so stored tokens and call counts start fresh each
    // time. The order of the members matters: push comes last and is destroyed first, while the
    // extension and the folder it was given still exist.
    struct Rig
    {
        QTemporaryDir stores;
        FakePushExtension extension;
        std::unique_ptr<QORPushNotifications> push;
        explicit Rig(QNetworkAccessManager *network, const QString &status)
            : extension(status)
        {
            QORPushNotifications::Services s;
            s.network = network;
            s.extension = &extension;
            // A fixed id, so that a test can find it in the request and look for it in the log.
            s.deviceId = [] { return u"cihaz-1234567890"_s; };
            s.storeFolder = stores.path();
            push = std::make_unique<QORPushNotifications>(s);
        }
        // Opens the store separately from the object under test, on the same folder, so a check
        // reads what was saved there.
        LocalStore store() const { return LocalStore(StoreNames::fcm(), stores.path()); }
    };

    // Lists the requests since the server started, those of earlier tests included.
    QList<QJsonObject> received() const { return m_server->received(u"fcm"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<ContentServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QOROs::setExtension(&m_android);
        Server::resetDefaults();
        // BASE directs the token requests to the local server. The publisher settings are made
        // once and hold for all the tests.
        Server::setPublisher(QJsonObject{{u"BASE"_s, m_server->serviceBase()},
                                         {u"PUBLISHER"_s, u"Mavikuş Yayınları"_s},
                                         {u"STATUS_PUSH"_s, true}},
                             u"android"_s, u"1"_s);
        Logger::setSink([this](const QString &line) { m_log << line; });
    }
    void cleanupTestCase()
    {
        // The sink holds a pointer to this object and must be gone before the object is. The same
        // goes for the extension below.
        Logger::setSink({});
        QOROs::setExtension(nullptr);
    }
    void init()
    {
        // A fault that was set but not used up, for example after a failed test, would otherwise
        // strike the next one.
        QVERIFY(m_server->clearFaults());
        m_log.clear();
    }

    void staysSilentWhereUnsupported_data()
    {
        QTest::addColumn<bool>("osKnown");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QStringList>("services");
        // Each row breaks one of the three conditions and keeps the other two, so each is shown to
        // be needed by itself.
        QTest::newRow("no application extension") << false << true << QStringList{u"fcm"_s};
        QTest::newRow("no push extension") << true << false << QStringList{u"fcm"_s};
        QTest::newRow("no fcm service") << true << true << QStringList{u"apn"_s};
    }
    void staysSilentWhereUnsupported()
    {
        QFETCH(bool, osKnown);
        QFETCH(bool, supported);
        QFETCH(QStringList, services);
        QOROs::setExtension(osKnown ? &m_android : nullptr);
        // "denied" would raise an alert if initialize() got as far as the permission, so the
        // silence checked below shows that it stopped earlier.
        Rig rig(&m_network, u"denied"_s);
        // Set after the Rig is built but before initialize(), which is where support and services
        // are looked at.
        rig.extension.supported = supported;
        rig.extension.services = services;
        QSignalSpy alerts(rig.push.get(), &QORPushNotifications::alertRequested);
        rig.push->initialize();
        // Put back before the first check: a failing QVERIFY leaves the function at once, and the
        // later tests would then run without a known OS.
        QOROs::setExtension(&m_android);
        QVERIFY(!rig.push->isInitialized());
        QVERIFY(rig.extension.setups.isEmpty());
        // Neither count can be negative, so a sum of 0 proves that both are 0.
        QCOMPARE(rig.extension.registrations + rig.extension.authorisationRequests, 0);
        QCOMPARE(alerts.size(), 0);
    }

    void authorisedDeviceSendsAndStoresItsToken()
    {
        Rig rig(&m_network, u"authorised"_s);
        QSignalSpy stored(rig.push.get(), &QORPushNotifications::tokenStored);
        rig.push->initialize();
        rig.push->initialize(); // once per run: no second set-up
        QCOMPARE(rig.extension.setups.size(), 1);
        const PushExtension::Service &service = rig.extension.setups.first();
        QCOMPARE(service.kind, u"fcm"_s);
        QVERIFY(service.showInForeground);
        QVERIFY(!service.sandboxMode);
        QCOMPARE(service.channels.size(), 1);
        QCOMPARE(service.channels.first().id, u"pqchannel"_s);
        QCOMPARE(service.channels.first().name, u"Video Çözüm"_s);
        QCOMPARE(rig.extension.registrations, 1);

        const qsizetype before = received().size();
        const QString token = u"fcm-token-AAAA-0123456789abcdef"_s;
        rig.extension.deliverToken(token);
        // The request and its reply need the event loop, which runs inside wait().
        QVERIFY(stored.wait(10000));
        QCOMPARE(stored.first().first().toString(), token);
        QCOMPARE(rig.store().text(u"fcm"_s), token);
        const QList<QJsonObject> got = received();
        QCOMPARE(got.size(), before + 1);
        QCOMPARE(got.last().value(u"fcm"_s).toString(), token);
        QCOMPARE(got.last().value(u"device_id"_s).toString(), u"cihaz-1234567890"_s);
        // os twice: from the base address and as the request's own parameter.
        QCOMPARE(got.last().value(u"os"_s).toArray(), (QJsonArray{u"android"_s, u"android"_s}));
        // Neither the token nor the device id reaches the log in full.
        for (const QString &line : std::as_const(m_log)) {
            QVERIFY2(!line.contains(token), qPrintable(line));
            QVERIFY2(!line.contains(u"cihaz-1234567890"_s), qPrintable(line));
        }
    }

    void storedTokenIsNotSentAgain()
    {
        Rig rig(&m_network, u"authorised"_s);
        // Has to be in the store before the report arrives, as if an earlier run had sent it.
        QVERIFY(rig.store().setValue(u"fcm"_s, u"bilinen-token"_s));
        QSignalSpy stored(rig.push.get(), &QORPushNotifications::tokenStored);
        rig.push->initialize();
        const qsizetype before = received().size();
        rig.extension.deliverToken(u"bilinen-token"_s);
        // The decision falls within the report itself: a token equal to the stored one starts no
        // request, so there is nothing to wait for.
        QVERIFY(!rig.push->isSending());
        // A changed token goes out; the server then holds exactly that one more.
        rig.extension.changeToken(u"yeni-token"_s);
        QVERIFY(rig.push->isSending());
        QVERIFY(stored.wait(10000));
        QCOMPARE(received().size(), before + 1);
        QCOMPARE(received().last().value(u"fcm"_s).toString(), u"yeni-token"_s);
        QCOMPARE(rig.store().text(u"fcm"_s), u"yeni-token"_s);
    }

    void onlyTheLatestTokenIsStored()
    {
        Rig rig(&m_network, u"authorised"_s);
        QSignalSpy stored(rig.push.get(), &QORPushNotifications::tokenStored);
        rig.push->initialize();
        // The first token's reply is held back; the second report arrives while it is in flight.
        QVERIFY(m_server->setFault(u"update_fcm"_s, ContentServer::Delay, 3000, 1));
        rig.extension.deliverToken(u"eski-token"_s);
        // Makes sure the two reports overlap. Were the first already finished, the test would only
        // show two sends in a row.
        QVERIFY(rig.push->isSending());
        rig.extension.changeToken(u"son-token"_s);
        QVERIFY(stored.wait(10000));
        // One signal, carrying the later token: the overtaken one is neither announced nor left in
        // the store.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().first().toString(), u"son-token"_s);
        QCOMPARE(rig.store().text(u"fcm"_s), u"son-token"_s);
    }

    void failedSendStoresNothingAndTheNextReportRetries()
    {
        Rig rig(&m_network, u"authorised"_s);
        QSignalSpy stored(rig.push.get(), &QORPushNotifications::tokenStored);
        QSignalSpy failed(rig.push.get(), &QORPushNotifications::tokenFailed);
        rig.push->initialize();
        // The fault covers a single request, so the first send gets an unusable reply and the
        // second goes through.
        QVERIFY(m_server->setFault(u"update_fcm"_s, ContentServer::Garbage, 0, 1));
        rig.extension.deliverToken(u"tekrar-token"_s);
        QVERIFY(failed.wait(10000));
        // Storing the token here would do lasting harm: the next report would find it known and
        // skip the send, and the server would never get it.
        QVERIFY(!rig.store().contains(u"fcm"_s));
        rig.extension.deliverToken(u"tekrar-token"_s);
        QVERIFY(stored.wait(10000));
        QCOMPARE(rig.store().text(u"fcm"_s), u"tekrar-token"_s);
    }

    void permissionFlow()
    {
        {
            // Asked once, registered on the user's yes.
            Rig rig(&m_network, u"not_determined"_s);
            QSignalSpy alerts(rig.push.get(), &QORPushNotifications::alertRequested);
            rig.push->initialize();
            // Registration waits for the reply: asking alone must not register the device.
            QCOMPARE(rig.extension.authorisationRequests, 1);
            QCOMPARE(rig.extension.registrations, 0);
            rig.extension.answer(u"authorised"_s);
            QCOMPARE(rig.extension.registrations, 1);
            QCOMPARE(alerts.size(), 0);
        }
        {
            // The user's no shows the alert; so does every start while it stands.
            Rig rig(&m_network, u"not_determined"_s);
            QSignalSpy alerts(rig.push.get(), &QORPushNotifications::alertRequested);
            rig.push->initialize();
            rig.extension.answer(u"denied"_s);
            QCOMPARE(alerts.size(), 1);
            // Here the alert is compared with the constant, and below with the written-out
            // sentence, so a changed text is noticed as well.
            QCOMPARE(alerts.first().first().toString(), Texts::ALERT_PUSH_DENIED);
            QCOMPARE(rig.extension.registrations, 0);
        }
        {
            // With the refusal already on record, the alert comes straight from initialize(), with
            // no reply to wait for.
            Rig rig(&m_network, u"denied"_s);
            QSignalSpy alerts(rig.push.get(), &QORPushNotifications::alertRequested);
            rig.push->initialize();
            QCOMPARE(alerts.size(), 1);
            QCOMPARE(alerts.first().first().toString(),
                     u"Güncel bilgileri takip etmek için bildirimlerinizi açın."_s);
        }
        {
            // A status the app does not know leaves it waiting.
            Rig rig(&m_network, u"provisional"_s);
            QSignalSpy alerts(rig.push.get(), &QORPushNotifications::alertRequested);
            rig.push->initialize();
            // No registration, no question and no alert: an unfamiliar status is not taken for a
            // yes or a no.
            QCOMPARE(rig.extension.registrations + rig.extension.authorisationRequests, 0);
            QCOMPARE(alerts.size(), 0);
        }
    }

    void notificationsAreOnlyLogged()
    {
        Rig rig(&m_network, u"authorised"_s);
        QSignalSpy alerts(rig.push.get(), &QORPushNotifications::alertRequested);
        rig.push->initialize();
        // Drops whatever the set-up logged, so that the count of 2 below covers the two
        // notifications alone.
        m_log.clear();
        PushExtension::Notification n;
        n.appState = u"active"_s;
        n.payloads = {QVariantMap{{u"title"_s, u"Yeni çözümler"_s}}};
        // Emitted on the extension's behalf. The log line is written during the emit, so it can be
        // checked without waiting.
        Q_EMIT rig.extension.notificationReceived(n);
        // The same notification is used again with only this flag changed, which adds "started the
        // app" to the second line.
        n.startedApp = true;
        Q_EMIT rig.extension.notificationSelected(n);
        QCOMPARE(m_log.size(), 2);
        QVERIFY2(m_log.at(0).startsWith(u"[QORPushNotifications] notification received active"_s),
                 qPrintable(m_log.at(0)));
        QVERIFY(m_log.at(0).contains(u"Yeni çözümler"_s));
        QVERIFY(m_log.at(1).contains(u"selected active started the app"_s));
        QCOMPARE(alerts.size(), 0);
        QVERIFY(!rig.push->isSending());
    }
};

QTEST_GUILESS_MAIN(TestQORPushNotifications)
#include "tst_qorpushnotifications.moc"
