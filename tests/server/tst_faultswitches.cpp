/*
 * Tests the server's switches for bad replies: a fault is set for a target, requests are made, and
 * the damage is checked as a client sees it or in the raw bytes. A fault names an action, a path
 * or everything, and may carry a delay and a limit on the number of requests. Most tests share one
 * server, and cleanup() clears its faults after each of them, so a fault left on by one test does
 * not reach the next.
 */
#include "contentserver.h"
#include "httpclient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

namespace {
bool isJson(const QByteArray &body)
{
    QJsonParseError e;
    QJsonDocument::fromJson(body, &e);
    return e.error == QJsonParseError::NoError;
}

// A request as the app sends it, with the status and body line of the raw exchange.
QByteArray rawGet(const QUrl &url)
{
    // Without scheme and authority only the path and query remain, which is the form a request
    // line needs. The request asks to keep the connection, so a close is the server's own
    // decision.
    return "GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";
}

qint64 announcedLength(const QByteArray &raw)
{
    // The name with its colon and space is 16 characters long. If it starts at 40 and the line
    // ends at 59, then 59 - 40 - 16 = 3 digits are read. Without the header the result is -1,
    // which fails the tests' "greater than" checks.
    const qsizetype at = raw.indexOf("Content-Length: ");
    return at < 0 ? -1 : raw.mid(at + 16, raw.indexOf("\r\n", at) - at - 16).toLongLong();
}

QByteArray bodyOf(const QByteArray &raw)
{
    // The first blank line ends the headers, even if the body contains another one. The 4 skips
    // its own bytes.
    const qsizetype at = raw.indexOf("\r\n\r\n");
    return at < 0 ? QByteArray() : raw.mid(at + 4);
}
} // namespace

class TestFaultSwitches : public QObject
{
    Q_OBJECT

    ContentServer *m_server = nullptr;

    QString list() const
    {
        // The action address already has a query, so further parameters are added with &.
        return m_server->actionUrl(QStringLiteral("content_list")) + QStringLiteral("&id=111");
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = new ContentServer;
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    void cleanupTestCase() { delete m_server; }
    // QTest calls this after each test function and after each data row, also when one has failed.
    void cleanup() { QVERIFY(m_server->clearFaults()); }

    void garbageBody()
    {
        // Without a limit the fault stays on until it is cleared.
        QVERIFY(m_server->setFault(QStringLiteral("content_list"), ContentServer::Garbage));
        const Fetched f = fetch(list());
        // To HTTP this is a successful reply. Only parsing the body shows that it is broken.
        QCOMPARE(f.error, QNetworkReply::NoError);
        QCOMPARE(f.body, QByteArray("{"));
        QVERIFY(!isJson(f.body));
    }

    void droppedConnection()
    {
        QVERIFY(m_server->setFault(QStringLiteral("content_list"), ContentServer::Drop));
        const Fetched f = fetch(list());
        // The request ended with an error, and did not merely run out of time.
        QVERIFY(f.finished);
        QVERIFY(f.error != QNetworkReply::NoError);
        QVERIFY(f.body.isEmpty());
        // The headers promise a body, then the connection closes.
        const QByteArray raw = rawExchange(m_server->port(), rawGet(QUrl(list())));
        // Nothing follows the blank line after the headers, so not one byte of the promised body
        // was sent.
        QVERIFY(raw.endsWith("\r\n\r\n"));
        QVERIFY(announcedLength(raw) > 0);
        // The request asked for keep-alive, and the server still announces the close.
        QVERIFY(raw.contains("Connection: close"));
    }

    void shortBody()
    {
        QVERIFY(m_server->setFault(QStringLiteral("content_list"), ContentServer::Short));
        const QByteArray raw = rawExchange(m_server->port(), rawGet(QUrl(list())));
        const qint64 announced = announcedLength(raw);
        // Makes sure there is a body worth cutting. With a tiny one the half could hardly be told
        // from an empty one.
        QVERIFY(announced > 100);
        // Integer division rounds down: of 301 announced bytes, 150 would arrive.
        QCOMPARE(bodyOf(raw).size(), announced / 2);
        // The client library sees the cut as an error, never as a complete reply.
        const Fetched f = fetch(list());
        QVERIFY(f.finished);
        QVERIFY(f.error != QNetworkReply::NoError);
    }

    void shortFile()
    {
        // A target that ends in a slash covers the files below that path.
        QVERIFY(m_server->setFault(QStringLiteral("/files/videolar/"), ContentServer::Short));
        const QByteArray raw =
            rawExchange(m_server->port(), rawGet(m_server->fileUrl(QStringLiteral("videolar/soru-5.webm"))));
        QVERIFY(announcedLength(raw) > 100000);
        QCOMPARE(bodyOf(raw).size(), announcedLength(raw) / 2);
    }

    // A slow reply comes late, and the server answers others meanwhile.
    void slowReply()
    {
        // The third argument is the delay in milliseconds.
        QVERIFY(m_server->setFault(QStringLiteral("content_list"), ContentServer::Delay, 1000));
        QNetworkAccessManager manager;
        QElapsedTimer clock;
        clock.start();
        // Both requests are under way at once. The manager opens several connections to a host, so
        // the quick one need not queue behind the slow one.
        QNetworkReply *slow = manager.get(QNetworkRequest(QUrl(list())));
        QNetworkReply *quick =
            manager.get(QNetworkRequest(QUrl(m_server->actionUrl(QStringLiteral("banner")))));
        // Connecting after get() misses nothing, because the replies finish only once the event
        // loop runs in wait().
        QSignalSpy slowDone(slow, &QNetworkReply::finished);
        QSignalSpy quickDone(quick, &QNetworkReply::finished);
        QVERIFY(quickDone.wait(5000));
        // The quick reply is in and the slow one is still open, so the delay did not block the
        // server.
        QCOMPARE(slowDone.count(), 0);
        QVERIFY(slowDone.wait(5000));
        // The clock was started before the request was sent, so the full delay must lie within the
        // measured time.
        QVERIFY(clock.elapsed() >= 1000);
        QCOMPARE(slow->error(), QNetworkReply::NoError);
        QVERIFY(QJsonDocument::fromJson(slow->readAll()).object().contains(QStringLiteral("contents")));
        delete slow;
        delete quick;
    }

    void delayBeforeAFault()
    {
        // A delay can be combined with another kind: the bad body comes, but only after 300 ms.
        QVERIFY(m_server->setFault(QStringLiteral("banner"), ContentServer::Garbage, 300));
        QElapsedTimer clock;
        clock.start();
        const Fetched f = fetch(m_server->actionUrl(QStringLiteral("banner")));
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(f.body, QByteArray("{"));
    }

    void targets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("hit");    // requests that get the garbage
        QTest::addColumn<QStringList>("spared"); // requests answered as usual
        const QString lists = QStringLiteral("content_list");
        const QString sources = QStringLiteral("source_list");
        const QString view = QStringLiteral("log");
        const QString cover = QStringLiteral("/files/kapaklar/1.png");
        const QString page = QStringLiteral("/files/sayfalar/kampanya.html");
        QTest::newRow("one action") << lists << QStringList{lists} << QStringList{sources, view, cover};
        QTest::newRow("the view log") << view << QStringList{view} << QStringList{lists, sources};
        QTest::newRow("a folder of files")
            << QStringLiteral("/files/kapaklar/") << QStringList{cover} << QStringList{page, lists};
        // The action requests lie below this path, so one prefix hits them all and spares the
        // files.
        QTest::newRow("the service path")
            << QStringLiteral("/mobile_solved/") << QStringList{lists, sources, view} << QStringList{cover};
        QTest::newRow("everything") << QStringLiteral("*") << QStringList{lists, sources, view, cover, page}
                                    << QStringList();
    }
    void targets()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, hit);
        QFETCH(QStringList, spared);
        // Turns a table entry into an address: one with a leading slash is a path on the host, and
        // any other is an action name. The id is sent with every action, including those that may
        // not need it.
        auto address = [this](const QString &r) {
            if (r.startsWith(QLatin1Char('/')))
                return m_server->host() + r;
            return m_server->actionUrl(r) + QStringLiteral("&id=111");
        };
        QVERIFY(m_server->setFault(target, ContentServer::Garbage));
        for (const QString &r : hit)
            QVERIFY2(fetch(address(r)).body == "{", qPrintable(r));
        for (const QString &r : spared) {
            const Fetched f = fetch(address(r));
            // The status is checked as well, since an error page would also differ from "{".
            QVERIFY2(f.status == 200 && f.body != "{", qPrintable(r));
        }
    }

    void actionBeatsEverything()
    {
        QVERIFY(m_server->setFault(QStringLiteral("*"), ContentServer::Garbage));
        // A delay of 1 ms serves as a fault that leaves the reply intact. If "*" won, the banner
        // would be "{".
        QVERIFY(m_server->setFault(QStringLiteral("banner"), ContentServer::Delay, 1));
        QVERIFY(isJson(fetch(m_server->actionUrl(QStringLiteral("banner"))).body));
        // An action without an entry of its own still falls under "*".
        QCOMPARE(fetch(m_server->actionUrl(QStringLiteral("check_ads"))).body, QByteArray("{"));
    }

    void limitedAndRemoved()
    {
        // The last argument limits the fault to two requests, so the third fetch below gets the
        // real reply.
        QVERIFY(m_server->setFault(QStringLiteral("content_list"), ContentServer::Garbage, 0, 2));
        QCOMPARE(fetch(list()).body, QByteArray("{"));
        QCOMPARE(fetch(list()).body, QByteArray("{"));
        QVERIFY(isJson(fetch(list()).body));

        QVERIFY(m_server->setFault(QStringLiteral("content_list"), ContentServer::Garbage));
        // Setting NoFault for a target removes its fault and does not add a second entry.
        QVERIFY(m_server->setFault(QStringLiteral("content_list"), ContentServer::NoFault));
        QVERIFY(isJson(fetch(list()).body));
    }

    // A fault limited to N requests fails N requests as the app sees them, through one network
    // manager that keeps its connection (a GET whose connection closed before any reply byte
    // would be resent by the network stack).
    void limitedFaultsCountClientRequests_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("drop") << int(ContentServer::Drop);
        QTest::newRow("short") << int(ContentServer::Short);
        QTest::newRow("garbage") << int(ContentServer::Garbage);
    }
    void limitedFaultsCountClientRequests()
    {
        QFETCH(int, kind);
        QNetworkAccessManager manager;
        // Tells only whether the request gave a complete, parseable reply, since the three kinds
        // fail in different ways. Reusing the manager lets later requests find an open connection.
        auto get = [&](const QString &url) {
            QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
            QSignalSpy done(reply, &QNetworkReply::finished);
            const bool finished = done.wait(5000);
            const bool good =
                finished && reply->error() == QNetworkReply::NoError && isJson(reply->readAll());
            delete reply;
            return good;
        };
        QVERIFY(get(m_server->actionUrl(QStringLiteral("banner")))); // the connection is open and kept
        QVERIFY(m_server->setFault(QStringLiteral("source_list"), ContentServer::Fault(kind), 0, 2));
        const QString top = m_server->actionUrl(QStringLiteral("source_list")) + QStringLiteral("&id=-1");
        // Exactly two failures and then success. If the network stack quietly resent a request,
        // one call would use up both faults and the second call would succeed.
        QVERIFY(!get(top));
        QVERIFY(!get(top));
        QVERIFY(get(top));
        QVERIFY(get(top));
    }

    // Control requests are never faulted, so a test can always switch a fault off again.
    void controlStaysReachable()
    {
        // This would also cut off the request that clears it, if control requests could be
        // faulted.
        QVERIFY(m_server->setFault(QStringLiteral("*"), ContentServer::Drop));
        QVERIFY(m_server->clearFaults());
        QVERIFY(isJson(fetch(list()).body));
    }

    void replacedReply()
    {
        // {HOST} in the text is replaced by the server's own address when the reply goes out, as
        // the comparison below shows.
        QVERIFY(m_server->setReply(
            QStringLiteral("check_ads"),
            R"({"status":false,"version_status":true,"version_text":"Yeni sürüm: {HOST}"})"));
        const QJsonObject replaced = fetch(m_server->actionUrl(QStringLiteral("check_ads"))).json().object();
        // The usual reply has true here, as the check after restoreReply() shows, so false proves
        // that the replacement was used.
        QCOMPARE(replaced.value(QStringLiteral("status")), QJsonValue(false));
        QCOMPARE(replaced.value(QStringLiteral("version_text")).toString(),
                 QStringLiteral("Yeni sürüm: ") + m_server->host());
        // Raw text goes out as it stands, so a test can answer "null" or a truncated object.
        QVERIFY(m_server->setReply(QStringLiteral("source_list"), "null"));
        QCOMPARE(fetch(m_server->actionUrl(QStringLiteral("source_list")) + QStringLiteral("&id=-1")).body,
                 QByteArray("null"));
        // Restores this one action. The replaced source_list is still in force at this point.
        QVERIFY(m_server->restoreReply(QStringLiteral("check_ads")));
        QCOMPARE(fetch(m_server->actionUrl(QStringLiteral("check_ads")))
                     .json()
                     .object()
                     .value(QStringLiteral("status")),
                 QJsonValue(true));
        // Clearing the faults also drops replaced replies, so the real source_list is back.
        QVERIFY(m_server->clearFaults());
        QVERIFY(fetch(m_server->actionUrl(QStringLiteral("source_list")) + QStringLiteral("&id=-1"))
                    .json()
                    .object()
                    .contains(QStringLiteral("sources")));
    }

    void badControlRequests_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("unknown kind") << QByteArray("/__control/fault?target=banner&kind=explode");
        QTest::newRow("no target") << QByteArray("/__control/fault?kind=drop");
        QTest::newRow("negative delay") << QByteArray("/__control/fault?target=banner&kind=delay&ms=-5");
        // A limit must be at least one. Leaving it out is what gives a fault without a limit.
        QTest::newRow("zero times") << QByteArray("/__control/fault?target=banner&kind=drop&times=0");
        QTest::newRow("reply without action") << QByteArray("/__control/reply?body=1");
        QTest::newRow("unknown command") << QByteArray("/__control/reboot");
    }
    void badControlRequests()
    {
        QFETCH(QByteArray, target);
        const Fetched f = fetch(m_server->host() + QString::fromLatin1(target));
        QVERIFY(f.status == 400 || f.status == 404);
        // A refused control request must leave no trace: the banner is still answered as usual.
        QVERIFY(isJson(fetch(m_server->actionUrl(QStringLiteral("banner"))).body));
    }

    void faultsFromTheCommandLine()
    {
        // A second server with its own faults, next to the shared one. The form is target=kind,
        // then optionally :delay and :limit, so "content_list=garbage:0:1" means no delay and one
        // request. It goes away at the end of this test.
        const ContentServer server(ContentServer::sampleContentDir(),
                                   {QStringLiteral("--fault"), QStringLiteral("banner=garbage"),
                                    QStringLiteral("--fault"), QStringLiteral("/files/=drop"),
                                    QStringLiteral("--fault"), QStringLiteral("check_ads=delay:200"),
                                    QStringLiteral("--fault"), QStringLiteral("content_list=garbage:0:1")});
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        QCOMPARE(fetch(server.actionUrl(QStringLiteral("banner"))).body, QByteArray("{"));
        QVERIFY(fetch(server.fileUrl(QStringLiteral("kapaklar/1.png"))).error != QNetworkReply::NoError);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(isJson(fetch(server.actionUrl(QStringLiteral("check_ads"))).body));
        QVERIFY(clock.elapsed() >= 200);
        // source_list has no fault on the command line, so it is answered normally.
        QVERIFY(
            isJson(fetch(server.actionUrl(QStringLiteral("source_list")) + QStringLiteral("&id=-1")).body));
        const QString list = server.actionUrl(QStringLiteral("content_list")) + QStringLiteral("&id=111");
        // The limit of one is used up here, and the next fetch gets the real list.
        QCOMPARE(fetch(list).body, QByteArray("{"));
        QVERIFY(isJson(fetch(list).body));
    }
};

QTEST_GUILESS_MAIN(TestFaultSwitches)
#include "tst_faultswitches.moc"
