/*
 * Sends comments through a ScreenComment to a ContentServer started for the run and checks both
 * ends: the signals and fields of the screen, and what the server logged. Each case builds its own
 * screen, attaches its spies, fills the fields and sends; local refusals show at once, while
 * answers need the event loop. The server, the network manager, the online flag and the log lines
 * are shared, so init() resets faults, flag and log before each case, and request counts are
 * compared with an earlier count.
 */
#include "config/logger.h"
#include "config/server.h"
#include "config/texts.h"
#include "contentserver.h"
#include "screens/screencomment.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The comment screen's send against the content server, which logs every comment it takes.
class TestScreenComment : public QObject
{
    Q_OBJECT
    std::unique_ptr<ContentServer> m_server;
    QNetworkAccessManager m_network;
    // Read by each screen through a closure, so a case may change it after makeScreen().
    bool m_online = true;
    QStringList m_log;

    // The screen starts on question 1001, the id the server must get back with the comment. Its
    // services point into this object, so a screen must not outlive the test object.
    std::unique_ptr<ScreenComment> makeScreen()
    {
        ScreenServices s;
        s.network = &m_network;
        s.connected = [this] { return m_online; };
        auto screen = std::make_unique<ScreenComment>(s);
        screen->setData(u"1001"_s);
        return screen;
    }
    static void fill(ScreenComment &screen, const QString &email, const QString &name, const QString &comment)
    {
        screen.setEmail(email);
        screen.setName(name);
        screen.setComment(comment);
    }
    QList<QJsonObject> comments() const { return m_server->received(u"comments"_s); }
    // Counts the logged requests whose action is "comment". This is wider than comments(), which
    // holds only what the server took, so it can show that nothing was sent at all. The comparison
    // adds 1 or 0 per entry.
    qsizetype commentRequests() const
    {
        qsizetype n = 0;
        for (const QJsonObject &r : m_server->received(u"requests"_s))
            n += r.value(u"action"_s).toString() == QLatin1String("comment");
        return n;
    }

private Q_SLOTS:
    // Qt Test runs this once and skips the cases if it fails. The server has to run before its
    // address goes into the publisher settings, or the screens would have nowhere to send.
    void initTestCase()
    {
        m_server = std::make_unique<ContentServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        Server::resetDefaults();
        Server::setPublisher(QJsonObject{{u"BASE"_s, m_server->serviceBase()},
                                         {u"PUBLISHER"_s, u"Mavikuş Yayınları"_s},
                                         {u"STATUS_COMMENT"_s, true}},
                             QString(), u"1"_s);
        // The sink captures this object, so cleanupTestCase() replaces it while the object still
        // lives.
        Logger::setSink([this](const QString &line) { m_log << line; });
    }
    void cleanupTestCase() { Logger::setSink({}); }
    // Runs before each case and each data row. No case takes back the replies and faults it sets;
    // the next one relies on this call.
    void init()
    {
        QVERIFY(m_server->clearFaults());
        m_online = true;
        m_log.clear();
    }

    void sentAsTypedThenEmptiedAndClosed()
    {
        auto screen = makeScreen();
        QSignalSpy complete(screen.get(), &ScreenComment::complete);
        QSignalSpy loading(screen.get(), &ScreenComment::loadingRequested);
        QSignalSpy alerts(screen.get(), &ScreenComment::alertRequested);
        // The values are chosen to show any change on the way: outer spaces would reveal trimming,
        // Turkish letters a wrong encoding, and +, &, = and % missing escapes. A bare + in form
        // data, for example, reads back as a space.
        const QString email = u"  ogrenci+test@okul.example "_s;
        const QString name = u"Şule Çağlayan"_s;
        const QString text = u"Adım 3'te işaret hatası var: 2 + 2 = 5 & çözüm %100 mü?"_s;
        fill(*screen, email, name, text);
        screen->send();
        // The send is asynchronous: nothing can have been answered before wait() runs the event
        // loop.
        QVERIFY(screen->sending());
        QVERIFY(complete.wait(10000));
        QCOMPARE(alerts.size(), 0);
        // The overlay is asked for once and ended once, so a second start or a missing end fails
        // here.
        QCOMPARE(loading.size(), 2);
        QCOMPARE(loading.at(0).first().toBool(), true);
        QCOMPARE(loading.at(1).first().toBool(), false);
        QVERIFY(screen->email().isEmpty() && screen->name().isEmpty() && screen->comment().isEmpty());
        // The server's log grows over the run; the last entry is the one just sent.
        const QJsonObject got = comments().last();
        QCOMPARE(got.value(u"id"_s).toString(), u"1001"_s);
        QCOMPARE(got.value(u"eposta"_s).toString(), email);
        QCOMPARE(got.value(u"name"_s).toString(), name);
        QCOMPARE(got.value(u"comment"_s).toString(), text);
        // The log never holds the e-mail address, the name or the comment in full.
        for (const QString &line : std::as_const(m_log)) {
            // Looks for fragments, so a shortened or trimmed value in a log line is caught too.
            QVERIFY2(!line.contains(u"okul.example"_s), qPrintable(line));
            QVERIFY2(!line.contains(u"Çağlayan"_s), qPrintable(line));
            QVERIFY2(!line.contains(u"işaret hatası"_s), qPrintable(line));
        }
    }

    void refusedLocally_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("alert");
        QTest::newRow("comment empty")
            << u"a@b.example"_s << u"Ali"_s << QString() << true << Texts::ALERT_EMPTY_TEXT;
        QTest::newRow("e-mail empty")
            << QString() << u"Ali"_s << u"Yorum"_s << true << Texts::ALERT_EMPTY_TEXT;
        // Two reasons to refuse apply here, a missing name and no connection. The expected alert
        // fixes the order of the checks: empty fields first.
        QTest::newRow("empty wins over offline")
            << u"a@b.example"_s << QString() << u"Yorum"_s << false << Texts::ALERT_EMPTY_TEXT;
        QTest::newRow("offline") << u"a@b.example"_s << u"Ali"_s << u"Yorum"_s << false
                                 << Texts::ALERT_CONNECTION;
    }
    // A local refusal is complete when send() returns, so nothing here waits.
    void refusedLocally()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        QFETCH(QString, comment);
        QFETCH(bool, online);
        QFETCH(QString, alert);
        auto screen = makeScreen();
        // Set after the screen is built, which works because the screen asks for the state when it
        // sends.
        m_online = online;
        QSignalSpy alerts(screen.get(), &ScreenComment::alertRequested);
        QSignalSpy loading(screen.get(), &ScreenComment::loadingRequested);
        const qsizetype before = commentRequests();
        fill(*screen, email, name, comment);
        screen->send();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().first().toString(), alert);
        // The overlay must not start for a refused send, as no reply would come to end it.
        QCOMPARE(loading.size(), 0);
        QVERIFY(!screen->sending());
        QCOMPARE(screen->comment(), comment);
        QCOMPARE(commentRequests(), before);
    }

    void spacesAreText()
    {
        // A field of spaces is not empty: it goes out, and only the service refuses it.
        auto screen = makeScreen();
        QSignalSpy alerts(screen.get(), &ScreenComment::alertRequested);
        fill(*screen, u"a@b.example"_s, u"   "_s, u"Yorum"_s);
        screen->send();
        // Still sending means that the local check let the three spaces through.
        QVERIFY(screen->sending());
        QVERIFY(alerts.wait(10000));
        // Compared with a literal and not with a Texts constant, because these words come from the
        // service.
        QCOMPARE(alerts.first().first().toString(), u"Lütfen tüm alanları doldurun."_s);
        QCOMPARE(screen->name(), u"   "_s);
    }

    void failuresKeepTheTexts_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QByteArray>("reply"); // empty: the catalogue's answer
        QTest::addColumn<int>("fault");        // ContentServer::Fault
        QTest::addColumn<QString>("alert");
        // The screen does not check the form of the address; the service does, and its own message
        // is shown.
        QTest::newRow("no e-mail address: the service's error")
            << u"e-posta değil"_s << QByteArray() << int(ContentServer::NoFault)
            << u"Lütfen geçerli bir e-posta adresi yazın."_s;
        QTest::newRow("no JSON") << u"a@b.example"_s << QByteArray() << int(ContentServer::Garbage)
                                 << Texts::ALERT_ERROR;
        QTest::newRow("connection dropped")
            << u"a@b.example"_s << QByteArray() << int(ContentServer::Drop) << Texts::ALERT_ERROR;
        // Valid JSON but no object, so it counts as a failed answer and not as success.
        QTest::newRow("null reply") << u"a@b.example"_s << QByteArray("null") << int(ContentServer::NoFault)
                                    << Texts::ALERT_ERROR;
    }
    // Each row changes at most one thing, a fixed reply or a fault; the remaining steps are the
    // same for all of them.
    void failuresKeepTheTexts()
    {
        QFETCH(QString, email);
        QFETCH(QByteArray, reply);
        QFETCH(int, fault);
        QFETCH(QString, alert);
        if (!reply.isEmpty())
            QVERIFY(m_server->setReply(u"comment"_s, reply));
        if (fault != ContentServer::NoFault)
            QVERIFY(m_server->setFault(u"comment"_s, ContentServer::Fault(fault)));
        auto screen = makeScreen();
        QSignalSpy alerts(screen.get(), &ScreenComment::alertRequested);
        QSignalSpy loading(screen.get(), &ScreenComment::loadingRequested);
        QSignalSpy complete(screen.get(), &ScreenComment::complete);
        fill(*screen, email, u"Ali"_s, u"Yorum"_s);
        screen->send();
        QVERIFY(alerts.wait(10000));
        QCOMPARE(alerts.first().first().toString(), alert);
        QCOMPARE(loading.size(), 2);
        QCOMPARE(loading.last().first().toBool(), false);
        QCOMPARE(complete.size(), 0);
        // All three fields stay after a failure, so the user can send again without retyping.
        QCOMPARE(screen->email(), email);
        QCOMPARE(screen->name(), u"Ali"_s);
        QCOMPARE(screen->comment(), u"Yorum"_s);
    }

    // An answer without a message counts as success. The e-mail "x" is no address, yet the fixed
    // reply stands in for the service's check and the screen has none of its own.
    void emptyObjectIsSuccess()
    {
        QVERIFY(m_server->setReply(u"comment"_s, "{}"));
        auto screen = makeScreen();
        QSignalSpy complete(screen.get(), &ScreenComment::complete);
        fill(*screen, u"x"_s, u"y"_s, u"z"_s);
        screen->send();
        QVERIFY(complete.wait(10000));
        QVERIFY(screen->comment().isEmpty());
    }

    void closedWhileSending()
    {
        // Closing does not stop the comment: its reply still ends the overlay and empties the
        // fields, but closes nothing more.
        QVERIFY(m_server->setFault(u"comment"_s, ContentServer::Delay, 500, 1));
        auto screen = makeScreen();
        QSignalSpy complete(screen.get(), &ScreenComment::complete);
        QSignalSpy loading(screen.get(), &ScreenComment::loadingRequested);
        fill(*screen, u"a@b.example"_s, u"Ali"_s, u"Yorum"_s);
        screen->send();
        // No event loop runs between send() and close(), so the reply cannot come first.
        screen->close();
        QCOMPARE(complete.size(), 1);
        // Waits on the overlay signal, since complete has already fired and must not fire again.
        QTRY_COMPARE_WITH_TIMEOUT(loading.size(), 2, 10000);
        QCOMPARE(loading.last().first().toBool(), false);
        QVERIFY(screen->comment().isEmpty());
        QCOMPARE(complete.size(), 1);
    }

    // The texts belong to the screen and not to the question: setData() changes the id and leaves
    // a half-written comment in place.
    void textsSurviveClosingAndOtherQuestions()
    {
        auto screen = makeScreen();
        fill(*screen, u"a@b.example"_s, u"Ali"_s, u"Yarım kalan yorum"_s);
        QSignalSpy complete(screen.get(), &ScreenComment::complete);
        screen->close();
        QCOMPARE(complete.size(), 1);
        screen->setData(u"1002"_s);
        QCOMPARE(screen->comment(), u"Yarım kalan yorum"_s);
        screen->send();
        // wait() needs a new emission, so the one from close() does not satisfy it.
        QVERIFY(complete.wait(10000));
        QCOMPARE(comments().last().value(u"id"_s).toString(), u"1002"_s);
    }
};

// Runs the cases in an event loop without a GUI application. The moc file included below is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestScreenComment)
#include "tst_screencomment.moc"
