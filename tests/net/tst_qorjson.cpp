/*
 * Sends real requests through QORJSON to a content server on loopback and checks how each one
 * ends: with completed and a parsed value, with failed, or silently after dispose(). The publisher
 * settings in Server are global state and are pointed at the test server once, so addresses built
 * by Requests lead there. Faults and replaced replies set on the server shape what comes back, and
 * its records show what was received. Later cases pass the parsed values on to the Replies
 * readers, up to a walk through the whole sample catalogue.
 */
#include "config/logger.h"
#include "config/server.h"
#include "contentserver.h"
#include "net/qorjson.h"
#include "net/replies.h"
#include "net/requests.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

// QTest can store a Fault in a data column and fetch it again only if the type is known to the
// meta-type system.
Q_DECLARE_METATYPE(ContentServer::Fault)

// QORJSON against the project's content server on loopback.
class TestQORJSON : public QObject
{
    Q_OBJECT

    ContentServer *m_server = nullptr;
    // Lives for one case only: init() creates it and cleanup() deletes it. Requests made in a case
    // must not be used beyond it.
    QNetworkAccessManager *m_network = nullptr;

    // Needs a running server, because the base address is taken from it. The defaults are restored
    // first so that no earlier setting remains beneath the new ones.
    void usePublisher()
    {
        Server::resetDefaults();
        Server::setPublisher(QJsonObject{{QStringLiteral("BASE"), m_server->serviceBase()},
                                         {QStringLiteral("APP"), QStringLiteral("com.mavikus.cozum")},
                                         {QStringLiteral("PUBLISHER"), QStringLiteral("Mavikuş")},
                                         {QStringLiteral("SHARE_PREFIX"), QStringLiteral("mavikus")}},
                             QString(), QStringLiteral("1"));
    }

    // One request to its end: the parsed reply, or nothing on failure.
    std::optional<QJsonValue> fetch(const QORRequest &request)
    {
        // The request lives on the stack and is gone when this returns, so the value is copied out
        // of the spy first.
        QORJSON json(m_network, request);
        QSignalSpy done(&json, &QORJSON::completed);
        QSignalSpy failed(&json, &QORJSON::failed);
        json.start();
        // Watching both signals lets a failure end the wait at once instead of using up the 10
        // seconds. A timeout leaves both spies empty, and then done.isEmpty() turns it into the
        // same empty result as a failure.
        if (!QTest::qWaitFor([&] { return done.count() + failed.count() > 0; }, 10000) || done.isEmpty())
            return std::nullopt;
        return done.first().first().value<QJsonValue>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = new ContentServer;
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        usePublisher();
    }

    void cleanupTestCase()
    {
        // The settings still name this server's address, so they are reset along with it.
        delete m_server;
        Server::resetDefaults();
    }

    void init()
    {
        // Cleared before each case, not only after: a failing check returns early from a case and
        // could leave its fault set for the next one.
        QVERIFY(m_server->clearFaults());
        // A fresh access manager per case: no connection of an earlier case is reused.
        m_network = new QNetworkAccessManager(this);
    }

    void cleanup() { delete m_network; }

    void completesWithTheParsedReply()
    {
        QStringList lines;
        // The sink writes to a local list by reference, so it has to be removed before the list
        // goes out of scope.
        Logger::setSink([&](const QString &l) { lines << l; });
        QORJSON json(m_network, Requests::sourceList(QStringLiteral("-1"), QString()));
        QSignalSpy done(&json, &QORJSON::completed);
        QSignalSpy failed(&json, &QORJSON::failed);
        QCOMPARE(json.status(), 0);
        json.start();
        // The status turns to 1 inside start(), before any event is processed, and is back at 0
        // once completed has been delivered.
        QCOMPARE(json.status(), 1);
        QVERIFY(done.wait(10000));
        Logger::setSink({});
        QCOMPARE(json.status(), 0);
        QCOMPARE(failed.count(), 0);

        const auto reply = Replies::sourceList(done.first().first().value<QJsonValue>());
        QVERIFY(reply && reply->hata.isEmpty() && reply->sources);
        QVERIFY(!reply->sources->isEmpty());
        // The request's description and the raw reply, each a line of the log.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("[QORJSON] GET ") + Server::LIST));
        // The second line holds the reply as text, so the opening brace directly after the tag
        // shows that the body begins on the same line.
        QVERIFY(lines.at(1).startsWith(QStringLiteral("[QORJSON] {")));
        QVERIFY(lines.at(1).contains(QLatin1String("\"sources\"")));
    }

    // A long reply with line breaks is one capped line of the log, with its full length.
    void replyLoggedCappedOnOneLine()
    {
        QByteArray body = "{\"sources\": [], \"pad\": \"";
        // Each round adds a real line break followed by text that looks like a tagged log line. If
        // breaks reached the log unchanged, the reply could pose as entries of another component.
        while (body.size() < 20000)
            body += "\n[QORDatabase] sahte satır ";
        body += "\"}";
        QVERIFY(m_server->setReply(QStringLiteral("source_list"), body));
        QStringList lines;
        Logger::setSink([&](const QString &l) { lines << l; });
        const auto reply = fetch(Requests::sourceList(QStringLiteral("-1"), QString()));
        // Removed before the first check below, because a failing check would leave the case while
        // the sink still refers to the local list.
        Logger::setSink({});
        m_server->restoreReply(QStringLiteral("source_list"));
        QVERIFY(reply && reply->isObject()); // the reply itself is read whole
        QCOMPARE(lines.size(), 2);
        const QString logged = lines.at(1);
        QVERIFY(!logged.contains(QLatin1Char('\n')));
        QVERIFY(logged.size() < 2 * Logger::maxBodyBytes);
        // The number is the size in bytes, not in characters: the letter ı in the padding takes
        // two bytes in UTF-8, so the two counts differ.
        QVERIFY2(logged.endsWith(QStringLiteral("[... %1 bytes in all]").arg(body.size())),
                 qPrintable(logged.right(80)));
    }

    void brokenReplies_data()
    {
        QTest::addColumn<ContentServer::Fault>("fault");
        QTest::addColumn<bool>("transport"); // caught by the transport, before any parse
        QTest::newRow("body is no JSON") << ContentServer::Garbage << false;
        QTest::newRow("connection dropped") << ContentServer::Drop << true;
        QTest::newRow("body shorter than its length") << ContentServer::Short << true;
    }

    void brokenReplies()
    {
        QFETCH(ContentServer::Fault, fault);
        // Decides how the log must end. A dropped or cut transfer ends with a line starting
        // "[QORJSON] failed", while a body that arrives whole but is no JSON must not.
        QFETCH(bool, transport);
        QVERIFY(m_server->setFault(QStringLiteral("source_list"), fault));
        QStringList lines;
        Logger::setSink([&](const QString &l) { lines << l; });
        QORJSON json(m_network, Requests::sourceList(QStringLiteral("-1"), QString()));
        QSignalSpy done(&json, &QORJSON::completed);
        QSignalSpy failed(&json, &QORJSON::failed);
        json.start();
        // The result is kept in a variable so that the sink can be removed before a check is able
        // to leave the case.
        const bool ended = failed.wait(10000);
        Logger::setSink({});
        QVERIFY(ended);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(done.count(), 0);
        QCOMPARE(failed.first().size(), 0); // no payload
        QCOMPARE(json.status(), 0);
        // A cut body is a failure even where its first half would parse.
        QCOMPARE(lines.last().startsWith(QStringLiteral("[QORJSON] failed")), transport);
    }

    void httpStatusIsNotRead()
    {
        // An unknown action: the service answers 400 with a JSON body, which counts as a reply.
        QORJSON json(m_network, QORRequest(Server::BASE + QStringLiteral("&action=no_such_action")));
        QSignalSpy done(&json, &QORJSON::completed);
        json.start();
        // The reply arrives through completed in spite of the 400, so callers learn about a
        // service error from the parsed body and not from failed.
        QVERIFY(done.wait(10000));
        QVERIFY(done.first().first().value<QJsonValue>().isObject());
    }

    void stalledServiceFailsAfterTheTransferTimeout()
    {
        // The three times depend on each other: the request gives up after 300 ms, the wait below
        // ends after 2500 ms, and the server holds its answer for 3000. A failure within the wait
        // can therefore come only from the timeout.
        QVERIFY(m_server->setFault(QStringLiteral("source_list"), ContentServer::Delay, 3000));
        const int saved = QORJSON::transferTimeoutMs();
        QORJSON::setTransferTimeoutMs(300);
        QORJSON json(m_network, Requests::sourceList(QStringLiteral("-1"), QString()));
        QSignalSpy done(&json, &QORJSON::completed);
        QSignalSpy failed(&json, &QORJSON::failed);
        json.start();
        // The timeout is static and shared by all requests. Restoring it right after start() keeps
        // later cases unaffected whatever the checks say, and requires that a request takes the
        // value over by the time start() returns.
        QORJSON::setTransferTimeoutMs(saved);
        QVERIFY(failed.wait(2500));
        QCOMPARE(done.count(), 0);
        QCOMPARE(json.status(), 0);
    }

    void unreachableServiceFails()
    {
        // Port 1 on loopback normally has no listener, so the connection is refused at once and no
        // outside network is involved.
        QORJSON json(m_network, QORRequest(QStringLiteral("http://127.0.0.1:1/x.php?ver=3")));
        QSignalSpy failed(&json, &QORJSON::failed);
        json.start();
        QVERIFY(failed.wait(10000));
    }

    // A disposed request's late reply is never seen: a twin sent after it, which the same slow
    // service answers, arrives while the disposed one stays silent.
    void noEventAfterDispose()
    {
        QVERIFY(m_server->setFault(QStringLiteral("source_list"), ContentServer::Delay, 500));
        // On the heap because dispose() also frees the object. The QPointer turns null when that
        // happens, which makes the deletion visible.
        QPointer<QORJSON> first = new QORJSON(m_network, Requests::sourceList(QStringLiteral("-1"), {}));
        QSignalSpy firstDone(first.data(), &QORJSON::completed);
        QSignalSpy firstFailed(first.data(), &QORJSON::failed);
        first->start();
        QCOMPARE(first->status(), 1);
        first->dispose();
        QCOMPARE(first->status(), 0);
        first->dispose(); // a second call does nothing

        // Sent after the disposed request and slowed by the same fault, so once it completes, the
        // time in which the first reply could have come has passed too.
        QORJSON twin(m_network, Requests::sourceList(QStringLiteral("-1"), {}));
        QSignalSpy twinDone(&twin, &QORJSON::completed);
        twin.start();
        QVERIFY(twinDone.wait(10000));
        // Polled, since the deletion may need another turn of the event loop.
        QTRY_VERIFY(first.isNull()); // freed
        QCOMPARE(firstDone.count(), 0);
        QCOMPARE(firstFailed.count(), 0);
    }

    void disposeBeforeStartSendsNothing()
    {
        QPointer<QORJSON> json = new QORJSON(m_network, Requests::banner());
        QSignalSpy done(json.data(), &QORJSON::completed);
        json->dispose();
        // Valid only because dispose() does not delete the object on the spot. start() must then
        // notice the disposal and leave the status at 0.
        json->start();
        QCOMPARE(json->status(), 0);
        QTRY_VERIFY(json.isNull());
        QCOMPARE(done.count(), 0);
    }

    void disposesItselfWhenDone_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::newRow("after completion") << false;
        QTest::newRow("after failure") << true;
    }

    void disposesItselfWhenDone()
    {
        QFETCH(bool, broken);
        if (broken)
            QVERIFY(m_server->setFault(QStringLiteral("banner"), ContentServer::Garbage));
        // The third argument makes the request dispose of itself at its end, so nobody deletes it
        // here.
        QPointer<QORJSON> json = new QORJSON(m_network, Requests::banner(), true);
        QSignalSpy done(json.data(), &QORJSON::completed);
        QSignalSpy failed(json.data(), &QORJSON::failed);
        json->start();
        QTRY_VERIFY_WITH_TIMEOUT(json.isNull(), 10000);
        // The spies keep their recorded signals after the sender is gone, so they can still be
        // read. Each outcome must also have been reported before the object disappeared.
        QCOMPARE(done.count(), broken ? 0 : 1);
        QCOMPARE(failed.count(), broken ? 1 : 0);
    }

    // A fresh load each time: the same address twice reaches the service twice.
    void freshLoadEachTime()
    {
        // The server's record grows across cases, so only the increase of two is checked, not the
        // total.
        const qsizetype before = m_server->received(QStringLiteral("views")).size();
        for (int i = 0; i < 2; ++i) {
            QORJSON json(m_network, Requests::viewLog(QStringLiteral("12"), QStringLiteral("Test")));
            QSignalSpy done(&json, &QORJSON::completed);
            json.start();
            QVERIFY(done.wait(10000));
        }
        QTRY_COMPARE(m_server->received(QStringLiteral("views")).size(), before + 2);
    }

    // Turkish letters and the query's own delimiters reach the service unchanged.
    void valuesSurviveTheQuery()
    {
        // Each sign here has a meaning in a URL: & and = separate fields, % starts an escape, #
        // ends the query, and + is often read as a space. One left unescaped would cut or change
        // the value.
        const QString manufacturer = QStringLiteral("Çağrı Işık & Ö+Ü = 100% #1 ?/");
        const QString token = QStringLiteral("tok+en/with=signs&more");
        {
            QORJSON log(m_network, Requests::viewLog(QStringLiteral("ğ-7"), manufacturer));
            QSignalSpy done(&log, &QORJSON::completed);
            log.start();
            QVERIFY(done.wait(10000));
            QORJSON push(m_network,
                         Requests::updateFcm(token, QStringLiteral("cihaz-İ"), QStringLiteral("android")));
            QSignalSpy pushed(&push, &QORJSON::completed);
            push.start();
            QVERIFY(pushed.wait(10000));
        }
        QTRY_VERIFY(!m_server->received(QStringLiteral("fcm")).isEmpty());
        // Other cases log views as well, so the newest record is the one sent here.
        const QJsonObject view = m_server->received(QStringLiteral("views")).last();
        QCOMPARE(view.value(QStringLiteral("id")).toString(), QStringLiteral("ğ-7"));
        // os twice: the system name of the base address (empty here), then the maker.
        QCOMPARE(view.value(QStringLiteral("os")).toArray(),
                 (QJsonArray{QString(), QStringLiteral("Mobil/") + manufacturer}));
        const QJsonObject fcm = m_server->received(QStringLiteral("fcm")).last();
        QCOMPARE(fcm.value(QStringLiteral("fcm")).toString(), token);
        QCOMPARE(fcm.value(QStringLiteral("device_id")).toString(), QStringLiteral("cihaz-İ"));
    }

    // The sample catalogue read through the records, as the screens read it: down to every leaf.
    void sampleCatalogueThroughTheReaders()
    {
        // Work list of the walk, starting at the top level "-1". Nodes are taken from the front
        // and children are added at the back, so the catalogue is read level by level.
        QList<QString> pending{QStringLiteral("-1")};
        QSet<QString> kinds;
        int leaves = 0, unsolved = 0, lessons = 0;
        while (!pending.isEmpty()) {
            const QString id = pending.takeFirst();
            // The next request starts only when this one has ended, because fetch() waits for it.
            const auto reply = fetch(Requests::sourceList(id, QString()));
            QVERIFY(reply);
            const auto list = Replies::sourceList(*reply);
            QVERIFY2(list && list->sources, qPrintable(id));
            for (const SourceRecord &s : *list->sources) {
                QVERIFY(!s.nm.isEmpty());
                // Blocked sources are skipped before their children or contents are requested, so
                // nothing below them counts.
                if (s.blocked())
                    continue;
                if (s.hasChildren()) {
                    pending << s.idText();
                    continue;
                }
                const auto contents = fetch(Requests::contentList(s.idText()));
                QVERIFY(contents);
                const auto questions = Replies::contentList(*contents);
                QVERIFY2(questions, qPrintable(s.idText()));
                // A leaf that answers with a message instead of questions is a valid reply, but it
                // does not count as a leaf read.
                if (!questions->hata.isEmpty())
                    continue;
                ++leaves;
                for (const QuestionRecord &q : questions->contents) {
                    if (!q.hasSolution())
                        ++unsolved;
                    else
                        kinds.insert(*q.solvedType);
                    // The type alone is not enough: a drawn lesson counts only if its files are
                    // named as well.
                    lessons += q.isDrawnLesson() && q.hasLessonFiles() ? 1 : 0;
                }
            }
        }
        // Guards against an empty pass: without these counts a catalogue with no questions would
        // satisfy every check inside the loop.
        QVERIFY(leaves > 0);
        QVERIFY(unsolved > 0);
        QVERIFY(lessons > 0);
        for (const char *kind : {"tamiro", "video", "youtube", "browser", "swf", "image"})
            QVERIFY2(kinds.contains(QString::fromLatin1(kind)), kind);
    }

    void qrOutcomes_data()
    {
        QTest::addColumn<QString>("code");
        // The enum travels as an int, which QTest can store and print without a registered type.
        QTest::addColumn<int>("outcome");
        using O = Replies::QrRead::Outcome;
        QTest::newRow("error") << "MVK-HATA" << int(O::Error);
        QTest::newRow("web page") << "MVK-WEB" << int(O::BrowserLink);
        QTest::newRow("catalogue node") << "MVK-SERI" << int(O::CatalogueNode);
        QTest::newRow("leaf") << "MVK-111" << int(O::Leaf);
        QTest::newRow("error and link: the error only") << "MVK-CIFT" << int(O::Error);
        QTest::newRow("unknown code") << "YOK-BÖYLE" << int(O::Error);
    }

    void qrOutcomes()
    {
        QFETCH(QString, code);
        QFETCH(int, outcome);
        const auto reply = fetch(Requests::qrRead(code));
        QVERIFY(reply);
        const auto read = Replies::qrRead(*reply);
        QVERIFY(read);
        QCOMPARE(int(read->outcome), outcome);
        // The server's host is known only at run time, so the link is compared with it instead of
        // a fixed text.
        if (read->outcome == Replies::QrRead::Outcome::BrowserLink)
            QVERIFY(read->browserLink.startsWith(m_server->host()));
    }

    void updateCheckReachesTheService()
    {
        const QJsonArray rows{QJsonObject{{QStringLiteral("id"), 12},
                                          {QStringLiteral("swf"), QStringLiteral("a.swf")},
                                          {QStringLiteral("video"), QStringLiteral("a.xml")},
                                          {QStringLiteral("audio"), QStringLiteral("a.mp3")}}};
        QORJSON json(m_network, Requests::checkUpdate(rows));
        QSignalSpy done(&json, &QORJSON::completed);
        json.start();
        QVERIFY(done.wait(10000));
        QVERIFY(done.first().first().value<QJsonValue>().isArray());
        QTRY_VERIFY(!m_server->received(QStringLiteral("updates")).isEmpty());
        // The comparison includes JSON types: an id of 12 that arrived as the text "12" would not
        // be equal.
        QCOMPARE(m_server->received(QStringLiteral("updates")).last().value(QStringLiteral("rows")),
                 QJsonValue(rows));
    }
};

QTEST_GUILESS_MAIN(TestQORJSON)
#include "tst_qorjson.moc"
