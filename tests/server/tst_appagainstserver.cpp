// The app's own request builders, request class and reply readers against the server: every
// request in the form the app sends it is answered with what the app can read.
#include "config/server.h"
#include "contentserver.h"
#include "net/qorjson.h"
#include "net/replies.h"
#include "net/requests.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

// One server and one network manager serve all the tests, and the server's log of received
// requests grows from test to test. That is why the tests mostly read the last entry of a log.
class TestAppAgainstServer : public QObject
{
    Q_OBJECT

    ContentServer *m_server = nullptr;
    QNetworkAccessManager m_network;

    // The request's completed value, or nothing when it failed.
    std::optional<QJsonValue> send(const QORRequest &request)
    {
        // The request, its spies and its result live only for this call. Both spies are connected
        // before start(), so a signal sent at once would be counted too.
        QORJSON json(&m_network, request);
        QSignalSpy completed(&json, &QORJSON::completed);
        QSignalSpy failed(&json, &QORJSON::failed);
        json.start();
        // Runs the event loop until either signal arrives or ten seconds pass. A failure and a
        // timeout both give nothing.
        if (!QTest::qWaitFor([&] { return completed.count() + failed.count() > 0; }, 10000) ||
            completed.isEmpty())
            return std::nullopt;
        // A reply of JSON null is still a value here, so callers can tell "answered null" from
        // "failed".
        return completed.first().first().value<QJsonValue>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = new ContentServer;
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // The sample installation's configuration, pointed at this server's port.
        QFile file(QDir(TestPaths::sourceDir()).filePath(QStringLiteral("install/sample/publisher.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
        const QString base = config.value(QStringLiteral("BASE")).toString();
        // Makes sure the sample still has an address of the expected form before it is replaced.
        // All its other keys are used as they stand.
        QVERIFY(base.endsWith(QLatin1String("/mobile_solved/mobile_watch.php?ver=3")));
        config.insert(QStringLiteral("BASE"), m_server->serviceBase());
        // An empty result means that the configuration was accepted.
        QVERIFY(Server::setPublisher(config, QString(), QStringLiteral("1")).isEmpty());
    }
    void cleanupTestCase()
    {
        // The configuration is set through static calls rather than on an object of this class, so
        // it is put back explicitly.
        Server::resetDefaults();
        delete m_server;
    }

    void catalogueWalk()
    {
        // A failed request turns into a JSON null for the reader, and the check below then
        // decides. The other tests use the same pattern.
        const auto top = Replies::sourceList(
            send(Requests::sourceList(QStringLiteral("-1"), QString())).value_or(QJsonValue()));
        // Two conditions: the reply could be read at all, and it carries a list of sources.
        QVERIFY(top && top->sources);
        QCOMPARE(top->sources->size(), 4);
        QVERIFY(top->sources->first().hasChildren());
        QVERIFY(!top->sources->last().hasChildren()); // a boolean true is no "true"

        const auto books = Replies::sourceList(
            send(Requests::sourceList(QStringLiteral("1"), QString())).value_or(QJsonValue()));
        QVERIFY(books && books->sources);
        QCOMPARE(books->sources->at(2).blocked(), true);

        const auto chapter =
            Replies::contentList(send(Requests::contentList(QStringLiteral("111"))).value_or(QJsonValue()));
        // An empty hata goes with a usable chapter. The chapter requested at the end of this test
        // is read as well, but has a text there.
        QVERIFY(chapter && chapter->hata.isEmpty());
        QCOMPARE(chapter->contents.size(), 12);
        int drawnWithFiles = 0;
        int drawnWithout = 0;
        for (const QuestionRecord &q : chapter->contents) {
            // The conditional picks which counter to raise. Of the 12 entries, 5 + 1 = 6 are drawn
            // lessons.
            if (q.isDrawnLesson())
                (q.hasLessonFiles() ? drawnWithFiles : drawnWithout) += 1;
        }
        QCOMPARE(drawnWithFiles, 5);
        QCOMPARE(drawnWithout, 1);
        QCOMPARE(chapter->ads.size(), 3);

        const auto preparing =
            Replies::contentList(send(Requests::contentList(QStringLiteral("122"))).value_or(QJsonValue()));
        QVERIFY(preparing && !preparing->hata.isEmpty());
    }

    void qrLookup_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("outcome");
        // Outcomes are stored as int, so the enum needs no meta-type registration to be a table
        // column.
        QTest::newRow("error") << "MVK-HATA" << int(Replies::QrRead::Outcome::Error);
        QTest::newRow("error before the link") << "MVK-CIFT" << int(Replies::QrRead::Outcome::Error);
        QTest::newRow("web page") << "MVK-WEB" << int(Replies::QrRead::Outcome::BrowserLink);
        QTest::newRow("catalogue node") << "MVK-SERI" << int(Replies::QrRead::Outcome::CatalogueNode);
        QTest::newRow("leaf") << "MVK-111" << int(Replies::QrRead::Outcome::Leaf);
        QTest::newRow("typed code with Turkish letters")
            << "Kitabım-1" << int(Replies::QrRead::Outcome::Error);
    }
    void qrLookup()
    {
        QFETCH(QString, code);
        QFETCH(int, outcome);
        const auto reply = Replies::qrRead(send(Requests::qrRead(code)).value_or(QJsonValue()));
        QVERIFY(reply);
        QCOMPARE(int(reply->outcome), outcome);
        // The server logs a query as a list of name and value pairs in the order they came.
        const QJsonArray sent =
            m_server->received(QStringLiteral("requests")).last().value(QStringLiteral("query")).toArray();
        // Comparing with the unencoded code shows that the escaping survived the trip, which
        // matters for the ı in "Kitabım-1".
        QCOMPARE(sent.last().toArray(), (QJsonArray{QStringLiteral("qr"), code}));
    }

    // The stored rows travel as the app's loader sends them; ids come back in either form.
    void updateCheckOfStoredLessons()
    {
        const auto chapter =
            Replies::contentList(send(Requests::contentList(QStringLiteral("112"))).value_or(QJsonValue()));
        QVERIFY(chapter);
        QJsonArray rows;
        for (const QuestionRecord &q : chapter->contents) {
            // Only drawn lessons go into the check, so the other entries of the chapter are left
            // out.
            if (!q.isDrawnLesson())
                continue;
            // A stored row reduced to the columns that travel.
            rows.append(QJsonObject{{QStringLiteral("id"), q.id},
                                    {QStringLiteral("swf"), q.swf.value_or(QString())},
                                    {QStringLiteral("video"), q.video.value_or(QString())},
                                    {QStringLiteral("audio"), q.audio.value_or(QString())}});
        }
        QCOMPARE(rows.size(), 3);
        // toObject() gives a copy, so the changed row has to be written back into the array below.
        QJsonObject changed = rows[1].toObject();
        changed.insert(QStringLiteral("id"), QStringLiteral("1102")); // stored as text
        // An address other than the one the server lists makes this row count as changed.
        changed.insert(QStringLiteral("audio"), m_server->host() + QStringLiteral("/files/lessons/eski.mp3"));
        rows[1] = changed;
        const auto reply = send(Requests::checkUpdate(rows));
        QVERIFY(reply);
        // 1102 was sent as text and comes back as a number. 1103 is reported too, though only the
        // row at index 1 was altered here.
        QCOMPARE(Replies::checkUpdate(*reply), (QList<QJsonValue>{QJsonValue(1102), QJsonValue(1103)}));
        const QJsonObject logged = m_server->received(QStringLiteral("updates")).last();
        // The log also tells how the rows arrived: in the query string.
        QCOMPARE(logged.value(QStringLiteral("from")).toString(), QStringLiteral("query"));
        // The rows are compared whole, so the id sent as text must have reached the server as
        // text.
        QCOMPARE(logged.value(QStringLiteral("rows")).toArray(), rows);
    }

    void deepLinkQuestion()
    {
        const auto q =
            Replies::getQuestion(send(Requests::getQuestion(QStringLiteral("1005"))).value_or(QJsonValue()));
        QVERIFY(q);
        // With value_or a missing type becomes an empty string and fails the comparison, instead
        // of reading an empty optional.
        QCOMPARE(q->solvedType.value_or(QString()), QStringLiteral("video"));
        // The address in the reply points at this server, on whatever port it runs.
        QVERIFY(q->url.startsWith(m_server->host()));
        // An unknown id answers null, which the reader refuses: the link is dropped.
        const auto unknown = send(Requests::getQuestion(QStringLiteral("424242")));
        // The request itself succeeded: send() returned a value, and that value is null.
        QVERIFY(unknown && unknown->isNull());
        QVERIFY(!Replies::getQuestion(*unknown));
    }

    void startReplyAndBanner()
    {
        const auto ad = Replies::checkAds(send(Requests::checkAds()).value_or(QJsonValue()));
        // The optional is tested first, so its fields are read only when the reply could be
        // parsed.
        QVERIFY(ad && ad->status && !ad->versionStatus && ad->pass);
        QVERIFY(!ad->isVideo());
        const auto banner = Replies::banner(send(Requests::banner()).value_or(QJsonValue()));
        QVERIFY(banner && banner->status && banner->imageSize > 0);
    }

    void whatTheAppSends()
    {
        const QString name = QStringLiteral("Çağrı Işık");
        // The text holds &, + and = as well as non-ASCII letters. Sent unescaped, & would end the
        // value early and + would be read as a space.
        const QString text =
            QStringLiteral("Şu adımı anlamadım: 3² + 4² = 5² mi? Teşekkürler & iyi çalışmalar.");
        const auto comment =
            send(Requests::comment(QStringLiteral("1001"), name, QStringLiteral("cagri@ornek.com"), text));
        QVERIFY(comment);
        // Success is an optional that holds an empty string. An unreadable reply gives an empty
        // optional, which is not equal to it.
        QCOMPARE(Replies::comment(*comment), std::optional<QString>(QString()));
        const auto refused =
            send(Requests::comment(QStringLiteral("1001"), name, QStringLiteral("yok"), text));
        // A refusal is a normal reply with a message. With value_or an unreadable reply counts as
        // no message, so it fails here too.
        QVERIFY(refused && !Replies::comment(*refused).value_or(QString()).isEmpty());
        QVERIFY(
            send(Requests::updateFcm(QStringLiteral("fcm:tok/1+2"), QStringLiteral("e3b0c442"), QString())));
        QVERIFY(send(Requests::viewLog(QStringLiteral("A-12"), QStringLiteral("Linux"))));

        const QList<QJsonObject> comments = m_server->received(QStringLiteral("comments"));
        // Two comments were sent but one is logged: the refused one was not recorded. The count
        // also relies on no other test sending comments to this server.
        QCOMPARE(comments.size(), 1);
        QCOMPARE(comments[0].value(QStringLiteral("name")).toString(), name);
        QCOMPARE(comments[0].value(QStringLiteral("comment")).toString(), text);
        const QJsonObject token = m_server->received(QStringLiteral("fcm")).last();
        // The colon, slash and plus of the token must come through unchanged.
        QCOMPARE(token.value(QStringLiteral("fcm")).toString(), QStringLiteral("fcm:tok/1+2"));
        // The log keeps two values under "os", and this request leaves both empty.
        QCOMPARE(token.value(QStringLiteral("os")).toArray(), (QJsonArray{QString(), QString()}));
        const QJsonObject view = m_server->received(QStringLiteral("views")).last();
        QCOMPARE(view.value(QStringLiteral("id")).toString(), QStringLiteral("A-12"));
        // The platform passed as "Linux" arrives with "Mobil/" in front of it.
        QCOMPARE(view.value(QStringLiteral("os")).toArray(),
                 (QJsonArray{QString(), QStringLiteral("Mobil/Linux")}));
    }

    void failuresReachTheApp_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("no JSON") << int(ContentServer::Garbage);
        QTest::newRow("dropped") << int(ContentServer::Drop);
        QTest::newRow("short body") << int(ContentServer::Short);
    }
    void failuresReachTheApp()
    {
        QFETCH(int, fault);
        // No delay and a limit of one request: the fault is used up by the first request below, so
        // nothing is left over for the next row.
        QVERIFY(m_server->setFault(QStringLiteral("source_list"), ContentServer::Fault(fault), 0, 1));
        QVERIFY(!send(Requests::sourceList(QStringLiteral("-1"), QString())));
        // The same request succeeds straight afterwards, so a failure leaves neither the network
        // manager nor the server stuck.
        QVERIFY(send(Requests::sourceList(QStringLiteral("-1"), QString())));
    }
};

QTEST_GUILESS_MAIN(TestAppAgainstServer)
#include "tst_appagainstserver.moc"
