// The server's HTTP/1.1 handling as it shows on the wire: keep-alive, pipelining, closing, and
// requests it refuses.
#include "contentserver.h"
#include "httpclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

namespace {
// Lists the status code of each reply in a raw exchange, in order of arrival. It searches for the
// text of a status line and does not follow Content-Length, so a body holding "HTTP/1.1 " would
// count as a reply too. No reply gives an empty list.
QList<int> statuses(const QByteArray &raw)
{
    QList<int> out;
    qsizetype at = 0;
    while ((at = raw.indexOf("HTTP/1.1 ", at)) >= 0) {
        out.append(raw.mid(at + 9, 3).toInt());
        // "HTTP/1.1 " is nine characters long, so the three digits begin at at + 9. Without this
        // step indexOf would find the same match again and the loop would never end.
        at += 9;
    }
    return out;
}
} // namespace

// One server lives through the whole class, so a test has to leave it working, and what earlier
// tests sent is already in its log.
class TestHttpWire : public QObject
{
    Q_OBJECT

    ContentServer *m_server = nullptr;

    // Leaves the path and query of the action's address, still percent-encoded, because that is
    // what the request line of a hand-written request carries.
    QByteArray target(const QString &action) const
    {
        return QUrl(m_server->actionUrl(action)).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = new ContentServer;
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    void cleanupTestCase() { delete m_server; }
    // Qt Test runs this after each test and data row, also after a failed one, so a delay set on
    // "banner" does not reach the next test.
    void cleanup() { QVERIFY(m_server->clearFaults()); }

    // Several requests written at once on one connection are answered in order, the last one
    // closing it; a delayed reply holds back the ones behind it rather than letting them pass.
    void pipelinedRequestsKeepTheirOrder()
    {
        // The delay is on the first of the three requests: a server that sent replies as soon as
        // they were ready would put check_ads ahead of banner and fail the position check below.
        QVERIFY(m_server->setFault(QStringLiteral("banner"), ContentServer::Delay, 200));
        const QByteArray keep = " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const QByteArray raw =
            rawExchange(m_server->port(), "GET " + target(QStringLiteral("banner")) + keep + "GET " +
                                              target(QStringLiteral("check_ads")) + keep + "GET /files/yok" +
                                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QCOMPARE(statuses(raw), (QList<int>{200, 200, 404}));
        // Each marker stands for one reply's body. A marker that is absent gives -1, which fails
        // the check below for either of them.
        const qsizetype banner = raw.indexOf("\"image\"");
        const qsizetype ads = raw.indexOf("\"version_text\"");
        QVERIFY(banner > 0 && ads > banner);
        QCOMPARE(raw.count("Connection: keep-alive"), 2);
        QCOMPARE(raw.count("Connection: close"), 1);
    }

    void closingRules_data()
    {
        // Each head starts at the version, since closingRules() writes the method and target
        // before it. The rows pair each version's default with the header that overrides it.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("closes");
        QTest::newRow("1.1 keeps") << QByteArray("HTTP/1.1\r\nHost: x\r\n\r\n") << false;
        QTest::newRow("1.1 asked to close")
            << QByteArray("HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << true;
        QTest::newRow("1.0 closes") << QByteArray("HTTP/1.0\r\n\r\n") << true;
        QTest::newRow("1.0 asked to keep")
            << QByteArray("HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n") << false;
    }
    void closingRules()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, closes);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET " + target(QStringLiteral("banner")) + ' ' + head);
        QByteArray raw;
        // The expression is evaluated again on each try, so raw has to grow: the marker may arrive
        // split over two reads, and looking at the latest piece alone would miss it.
        QTRY_VERIFY_WITH_TIMEOUT((raw += socket.readAll()).contains("\"status\":true"), 5000);
        if (closes) {
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
        } else {
            // Still open: a second request on it is answered.
            socket.write("GET " + target(QStringLiteral("check_ads")) + " HTTP/1.1\r\nHost: x\r\n\r\n");
            // Waits for a text from the check_ads reply, because "status":true from the first
            // reply is already in raw and would match at once.
            QTRY_VERIFY_WITH_TIMEOUT((raw += socket.readAll()).contains("version_text"), 5000);
        }
    }

    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("no version") << QByteArray("GET /files/x\r\n\r\n") << 400;
        QTest::newRow("other protocol") << QByteArray("GET /files/x SPDY/3\r\n\r\n") << 400;
        QTest::newRow("bad length") << QByteArray("GET /files/x HTTP/1.1\r\nContent-Length: abc\r\n\r\n")
                                    << 400;
        QTest::newRow("negative length")
            << QByteArray("GET /files/x HTTP/1.1\r\nContent-Length: -4\r\n\r\n") << 400;
        // The body is well formed, a chunk of two bytes and then the closing one, so it is the
        // encoding that is refused. Its bytes must not be answered as a further request either.
        QTest::newRow("chunked body")
            << QByteArray("GET /files/x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "2\r\nab\r\n0\r\n\r\n")
            << 400;
        // No body follows, so the 413 has to come from the declared length alone.
        QTest::newRow("huge body") << QByteArray("GET /files/x HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n")
                                   << 413;
        // The head has no closing blank line, so the server must answer on size, before the head
        // is complete.
        QTest::newRow("huge head") << QByteArray("GET /files/x HTTP/1.1\r\nX: ") + QByteArray(70000, 'a')
                                   << 431;
        // Length and body agree (2 and "ab"), which leaves the method as the reason for the 405.
        QTest::newRow("POST") << QByteArray("POST /files/kapaklar/1.png HTTP/1.1\r\nContent-Length: 2\r\n"
                                            "Connection: close\r\n\r\nab")
                              << 405;
    }
    void refusedRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // Comparing whole lists also fails when a second reply follows the refusal, or when none
        // comes.
        QCOMPARE(statuses(rawExchange(m_server->port(), request)), QList<int>{status});
        // The server goes on serving.
        QCOMPARE(fetch(m_server->actionUrl(QStringLiteral("banner"))).status, 200);
    }

    // A client that leaves while its reply is delayed does not disturb the server.
    void clientLeavesDuringADelay()
    {
        QVERIFY(m_server->setFault(QStringLiteral("banner"), ContentServer::Delay, 300));
        // Counted beforehand because the shared server has logged the requests of earlier tests.
        const qsizetype before = m_server->received(QStringLiteral("requests")).size();
        {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_server->port());
            QVERIFY(socket.waitForConnected(5000));
            socket.write("GET " + target(QStringLiteral("banner")) + " HTTP/1.1\r\nHost: x\r\n\r\n");
            // The request must have left Qt's write buffer before the socket is destroyed at the
            // end of this block; that destruction is the client leaving.
            QVERIFY(socket.waitForBytesWritten(5000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_server->received(QStringLiteral("requests")).size(), before + 1, 5000);
        // The next delayed reply comes after the first one's time is up: the server lived through it.
        const Fetched f = fetch(m_server->actionUrl(QStringLiteral("banner")));
        QCOMPARE(f.status, 200);
        QVERIFY(f.body.contains("\"status\":true"));
    }

    // The server of a suite that crashes ends with it instead of living on.
    void serverEndsWithItsSuite()
    {
        QProcess suite;
        suite.start(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qor-abandoning-suite")));
        QVERIFY(suite.waitForStarted(5000));
        QVERIFY(suite.waitForFinished(20000));
        // A normal exit would let the suite stop its server in the ordinary way and prove nothing
        // here.
        QCOMPARE(suite.exitStatus(), QProcess::CrashExit);
        // The suite prints its server's port. Text that is not a number turns into 0, which the
        // next check catches.
        const quint16 port = quint16(suite.readAllStandardOutput().trimmed().toUInt());
        QVERIFY(port != 0);
        // Each call opens a new socket, so the retries below see the port's present state, not
        // that of an old connection.
        auto listening = [port] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(1000);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!listening(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestHttpWire)
#include "tst_httpwire.moc"
