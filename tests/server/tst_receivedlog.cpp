/*
 * Sends requests to a content server and then compares the entries it logged under "comments",
 * "fcm", "views", "updates" and "requests" with what was sent. A new server is started before each
 * test and deleted after it, which is why the tests can expect exact entry counts. Each test first
 * waits for its replies through fetch() and reads the log with received() afterwards, so the order
 * of calls matters.
 */
#include "contentserver.h"
#include "httpclient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

class TestReceivedLog : public QObject
{
    Q_OBJECT

    ContentServer *m_server = nullptr;

private Q_SLOTS:
    void init()
    {
        m_server = new ContentServer;
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    void cleanup() { delete m_server; }

    // Turkish text comes back exactly, whether the client encodes a space as "+" or "%20".
    void commentsAreKept()
    {
        const QString name = QStringLiteral("Ayşe Çağlar");
        const QString comment = QStringLiteral("Çözüm çok açıklayıcı & anlaşılır; 2+2=4 İĞÜŞÖÇ ığüşöç");
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), QStringLiteral("1001"));
        query.addQueryItem(QStringLiteral("name"), name);
        query.addQueryItem(QStringLiteral("eposta"), QStringLiteral("ayse@ornek.com.tr"));
        query.addQueryItem(QStringLiteral("comment"), comment);
        // Form encoding: spaces as "+", everything else outside ASCII letters percent-encoded.
        QString form;
        // FullyDecoded hands back the plain text, with the "&", ";", "+" and "=" of the comment in
        // it, so each value has to be encoded before it is joined with separators of the same
        // kind.
        for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
            // The second argument leaves spaces alone for the next line to turn into "+". A real
            // plus is already "%2B" by then, so the two stay apart: "2+2 a" becomes "2%2B2+a".
            QByteArray v = QUrl::toPercentEncoding(item.second, " ");
            v.replace(' ', '+');
            form += QLatin1Char('&') + item.first + QLatin1Char('=') + QString::fromLatin1(v);
        }
        // The encoded fields begin with "&" because actionUrl() already ends in a query. An answer
        // without "status" gives an undefined value, which does not equal true.
        QCOMPARE(fetch(m_server->actionUrl(QStringLiteral("comment")) + form)
                     .json()
                     .object()
                     .value(QStringLiteral("status")),
                 QJsonValue(true));
        // The same fields with the default encoding, where a space becomes "%20": "Ayşe Çağlar" is
        // sent as "Ay%C5%9Fe%20%C3%87a%C4%9Flar".
        QString percent;
        for (const auto &item : query.queryItems(QUrl::FullyDecoded))
            percent += QLatin1Char('&') + item.first + QLatin1Char('=') +
                       QString::fromLatin1(QUrl::toPercentEncoding(item.second));
        QCOMPARE(fetch(m_server->actionUrl(QStringLiteral("comment")) + percent)
                     .json()
                     .object()
                     .value(QStringLiteral("status")),
                 QJsonValue(true));
        // A refused comment is not kept.
        QVERIFY(fetch(m_server->actionUrl(QStringLiteral("comment")) +
                      QStringLiteral("&id=1001&name=x&eposta=x&comment=x"))
                    .json()
                    .object()
                    .contains(QStringLiteral("error")));

        const QList<QJsonObject> comments = m_server->received(QStringLiteral("comments"));
        // Three comments were sent; the one answered with an error leaves two.
        QCOMPARE(comments.size(), 2);
        // Both entries must hold the same original text, so a difference in how "+" and "%20" are
        // decoded shows up here. The time varies from run to run and is only required to be there.
        for (const QJsonObject &c : comments) {
            QCOMPARE(c.value(QStringLiteral("id")).toString(), QStringLiteral("1001"));
            QCOMPARE(c.value(QStringLiteral("name")).toString(), name);
            QCOMPARE(c.value(QStringLiteral("eposta")).toString(), QStringLiteral("ayse@ornek.com.tr"));
            QCOMPARE(c.value(QStringLiteral("comment")).toString(), comment);
            QVERIFY(!c.value(QStringLiteral("time")).toString().isEmpty());
        }
    }

    // A parameter that occurs twice in an address is logged as an array of its values in order,
    // while one that occurs once is logged as plain text.
    void pushTokensAndViews()
    {
        // Both carry "os" twice: the base address's system name, then their own value.
        QVERIFY(fetch(m_server->actionUrl(QStringLiteral("update_fcm"), QStringLiteral("android"), 2) +
                      QStringLiteral("&fcm=abc%3A123&device_id=d41d8cd9&os=android"))
                    .status == 200);
        QVERIFY(
            fetch(m_server->actionUrl(QStringLiteral("log")) + QStringLiteral("&id=1005&os=Mobil%2FLinux"))
                .status == 200);
        QVERIFY(
            fetch(m_server->actionUrl(QStringLiteral("log")) + QStringLiteral("&id=A-12&os=Mobil%2FLinux"))
                .status == 200);

        const QList<QJsonObject> tokens = m_server->received(QStringLiteral("fcm"));
        QCOMPARE(tokens.size(), 1);
        // The log holds decoded values: "abc%3A123" was sent.
        QCOMPARE(tokens[0].value(QStringLiteral("fcm")).toString(), QStringLiteral("abc:123"));
        QCOMPARE(tokens[0].value(QStringLiteral("device_id")).toString(), QStringLiteral("d41d8cd9"));
        // The first "android" comes from the argument given to actionUrl(), the second from the
        // text appended to it.
        QCOMPARE(tokens[0].value(QStringLiteral("os")).toArray(),
                 (QJsonArray{QStringLiteral("android"), QStringLiteral("android")}));

        const QList<QJsonObject> views = m_server->received(QStringLiteral("views"));
        QCOMPARE(views.size(), 2);
        QCOMPARE(views[0].value(QStringLiteral("id")).toString(), QStringLiteral("1005"));
        QCOMPARE(views[1].value(QStringLiteral("id")).toString(), QStringLiteral("A-12"));
        // These addresses were built without a system name, so the first value is empty and the
        // appended one, with "%2F" decoded, comes second.
        QCOMPARE(views[0].value(QStringLiteral("os")).toArray(),
                 (QJsonArray{QString(), QStringLiteral("Mobil/Linux")}));
        QCOMPARE(views[0].value(QStringLiteral("known")), QJsonValue(true));
    }

    void updateChecks()
    {
        // The quotes, braces and brackets of this JSON cannot stand in a query as they are, so it
        // is percent-encoded before it is sent.
        const QByteArray rows = R"([{"id":55555,"video":"a","audio":"b","swf":"c"}])";
        fetch(m_server->actionUrl(QStringLiteral("check_update")) + QStringLiteral("&data=") +
              QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(rows))));
        const QList<QJsonObject> checks = m_server->received(QStringLiteral("updates"));
        QCOMPARE(checks.size(), 1);
        // Compares parsed arrays, so spacing and the order of keys in the log do not matter.
        QCOMPARE(checks[0].value(QStringLiteral("rows")).toArray(), QJsonDocument::fromJson(rows).array());
        QCOMPARE(checks[0].value(QStringLiteral("from")).toString(), QStringLiteral("query:data"));
        // The id is expected back as a number; the text "55555" would not compare equal.
        QCOMPARE(checks[0].value(QStringLiteral("outdated")).toArray(), QJsonArray{55555});
    }

    // Every request is in requests.jsonl, in order, files and ranges included, with the fault it met;
    // control requests are not.
    void everyRequest()
    {
        QVERIFY(m_server->setFault(QStringLiteral("banner"), ContentServer::Garbage, 0, 1));
        fetch(m_server->actionUrl(QStringLiteral("banner")));
        fetch(m_server->fileUrl(QStringLiteral("kapaklar/1.png")), {{"Range", "bytes=0-3"}});
        fetch(m_server->host() + QStringLiteral("/yok"));
        const QList<QJsonObject> requests = m_server->received(QStringLiteral("requests"));
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].value(QStringLiteral("action")).toString(), QStringLiteral("banner"));
        // The query is logged as a list of name and value pairs, which keeps order and repeated
        // names. The first pair is ver and 3.
        QCOMPARE(requests[0].value(QStringLiteral("query")).toArray().first().toArray(),
                 (QJsonArray{QStringLiteral("ver"), QStringLiteral("3")}));
        QCOMPARE(requests[1].value(QStringLiteral("path")).toString(),
                 QStringLiteral("/files/kapaklar/1.png"));
        QCOMPARE(requests[1].value(QStringLiteral("range")).toString(), QStringLiteral("bytes=0-3"));
        // A path that belongs to neither an action nor a file is logged as well.
        QCOMPARE(requests[2].value(QStringLiteral("path")).toString(), QStringLiteral("/yok"));
    }
};

QTEST_GUILESS_MAIN(TestReceivedLog)
#include "tst_receivedlog.moc"
