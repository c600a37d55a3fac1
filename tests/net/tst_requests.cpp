/*
 * Builds requests with the Requests functions and checks the URL each one yields as the receiving
 * service would decode it. Before each test Server gets a fixed publisher configuration, because
 * the request URLs take their base, os and s from it. decoded() turns the query into ordered name
 * and value pairs, and values() picks those of one name, so the tests can check order, repetition
 * and absence. The last test hands requests to QORJSON and reads what reaches the log through a
 * sink of its own.
 */
#include "config/logger.h"
#include "config/server.h"
#include "net/qorjson.h"
#include "net/requests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QUrlQuery>

namespace {
// The base already has a query, so request parameters must be joined to it with "&" and ver stays
// the first item. It is both the configured BASE and the prefix that ownParameters() expects.
const QString kBase = QStringLiteral("http://127.0.0.1:18480/mobile_solved/mobile_watch.php?ver=3");

QJsonObject config()
{
    return QJsonObject{{QStringLiteral("BASE"), kBase},
                       {QStringLiteral("APP"), QStringLiteral("com.mavikus.cozum")},
                       {QStringLiteral("PUBLISHER"), QStringLiteral("Mavikuş")},
                       {QStringLiteral("SHARE_PREFIX"), QStringLiteral("mavikus")}};
}

// The query as a standard decoder at the service reads it ("+" is a space there).
QList<QPair<QString, QString>> decoded(const QUrl &url)
{
    // Splitting happens on the encoded query, before decoding, so an "&" that belongs to a value,
    // written as %26, stays inside that value.
    QList<QPair<QString, QString>> out;
    for (const QString &item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        // Only the first "=" separates name from value; later ones belong to the value. Without
        // any "=", eq is -1, left(-1) gives the whole item as the name and the value stays empty.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // The "+" must become a space before percent decoding. The other way round, a real plus
        // sent as %2B would turn into a space too: "en%2B1" has to read as "en+1".
        auto part = [](QString s) {
            return QUrl::fromPercentEncoding(s.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        };
        out.append({part(item.left(eq)), eq < 0 ? QString() : part(item.mid(eq + 1))});
    }
    return out;
}

// Keeps every occurrence in query order. An empty list means the name is absent, a list with one
// empty string means it is there without a value, and a match with a one-item list also proves
// that the name is not repeated.
QStringList values(const QUrl &url, const QString &name)
{
    QStringList out;
    for (const auto &p : decoded(url)) {
        if (p.first == name)
            out << p.second;
    }
    return out;
}
} // namespace

class TestRequests : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tables below build their requests before init() runs.
    void initTestCase() { init(); }

    // Runs before each test row and puts the common configuration back, since
    // sourceListSendsTheCodeOnlyInACodeMode() replaces it with another os, another s and an extra
    // key. Without this, later tests would depend on the order in which they run.
    void init()
    {
        Server::resetDefaults();
        Server::setPublisher(config(), QStringLiteral("android"), QStringLiteral("2"));
    }

    void ownParameters_data()
    {
        QTest::addColumn<QORRequest>("request");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("items"); // name=value as decoded
        QTest::newRow("content list") << Requests::contentList(QStringLiteral("123")) << "content_list"
                                      << QStringList{QStringLiteral("id=123")};
        // The address has its own "=" and "&". Unless the "&" is encoded, the decoder would end
        // the value at "a=1" and report "b=2" as a further item.
        QTest::newRow("qr read") << Requests::qrRead(QStringLiteral("https://k.example/q?a=1&b=2"))
                                 << "qr_read"
                                 << QStringList{QStringLiteral("qr=https://k.example/q?a=1&b=2")};
        QTest::newRow("one question") << Requests::getQuestion(QStringLiteral("77")) << "get_question"
                                      << QStringList{QStringLiteral("id=77")};
        // The plus in the token would reach the service as a space if it were sent as it is.
        QTest::newRow("push token") << Requests::updateFcm(QStringLiteral("tok:en+1"), QStringLiteral("dev"),
                                                           QStringLiteral("android"))
                                    << "update_fcm"
                                    << QStringList{QStringLiteral("fcm=tok:en+1"),
                                                   QStringLiteral("device_id=dev"),
                                                   QStringLiteral("os=android")};
        // Brings together the characters that can break a query: "&" would start a new item, "#"
        // would start the fragment and cut off the rest, "%" could be taken for an escape and "+"
        // for a space. The Turkish letters have to survive as UTF-8.
        QTest::newRow("comment in Turkish")
            << Requests::comment(QStringLiteral("12"), QStringLiteral("Ayşe Işık"),
                                 QStringLiteral("ayse+test@örnek.example"),
                                 QStringLiteral("Çok güzel & net; 100% = doğru #1"))
            << "comment"
            << QStringList{QStringLiteral("id=12"), QStringLiteral("name=Ayşe Işık"),
                           QStringLiteral("eposta=ayse+test@örnek.example"),
                           QStringLiteral("comment=Çok güzel & net; 100% = doğru #1")};
        // The empty list says that nothing may follow the four common items.
        QTest::newRow("start check") << Requests::checkAds() << "check_ads" << QStringList{};
        QTest::newRow("banner") << Requests::banner() << "banner" << QStringList{};
    }

    void ownParameters()
    {
        QFETCH(QORRequest, request);
        QFETCH(QString, action);
        QFETCH(QStringList, items);
        const QUrl url = request.url();
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        // Compares the encoded text, not the decoded pairs, so it fixes the order and spelling of
        // the common part: "?ver=3" from the base, then "&os=android&s=2&" from the values given
        // in init().
        QVERIFY(url.toString(QUrl::FullyEncoded).startsWith(kBase + QStringLiteral("&os=android&s=2&")));
        QCOMPARE(values(url, QStringLiteral("action")), QStringList{action});
        // ver, os, s and action come first; the request's own items follow.
        const auto all = decoded(url);
        // The comparison covers order and number as well as content. For the push token row there
        // are seven pairs, and those at index 4 to 6 must equal the three listed items.
        QStringList own;
        for (qsizetype i = 4; i < all.size(); ++i)
            own << all.at(i).first + QLatin1Char('=') + all.at(i).second;
        QCOMPARE(own, items);
    }

    void sourceListSendsTheCodeOnlyInACodeMode()
    {
        QCOMPARE(values(Requests::sourceList(QStringLiteral("-1"), QStringLiteral("ABC")).url(),
                        QStringLiteral("code")),
                 QStringList{});
        // With STATUS_CODE_APP set to "filter" the same call must now send the code. The first
        // check above ran without that key and expects no "code" item at all.
        QJsonObject c = config();
        c.insert(QStringLiteral("STATUS_CODE_APP"), QStringLiteral("filter"));
        Server::setPublisher(c, QString(), QStringLiteral("1"));
        const QUrl url = Requests::sourceList(QStringLiteral("-1"), QStringLiteral("ABÇ")).url();
        QCOMPARE(values(url, QStringLiteral("code")), QStringList{QStringLiteral("ABÇ")});
        QCOMPARE(values(url, QStringLiteral("id")), QStringList{QStringLiteral("-1")});
        // The os given here is a null string. The item must still be sent, with an empty value, so
        // the result is one empty string and not an empty list.
        QCOMPARE(values(url, QStringLiteral("os")), QStringList{QString()});
    }

    // The first os is the platform from the configuration, the second is the caller's text behind
    // "Mobil/". Both must arrive, in this order, so they can't be merged into one item or kept in
    // a map by name.
    void viewLogCarriesOsTwice()
    {
        const QUrl url = Requests::viewLog(QStringLiteral("12"), QStringLiteral("Android Linux")).url();
        QCOMPARE(values(url, QStringLiteral("os")),
                 (QStringList{QStringLiteral("android"), QStringLiteral("Mobil/Android Linux")}));
        QVERIFY(values(url, QStringLiteral("log")) == QStringList{QString()});
        QCOMPARE(values(url, QStringLiteral("id")), QStringList{QStringLiteral("12")});
    }

    void updateCheckPutsItsDataInTheQuery()
    {
        const QJsonArray rows{QJsonObject{{QStringLiteral("id"), 12},
                                          {QStringLiteral("swf"), QStringLiteral("http://h/a.swf")},
                                          {QStringLiteral("video"), QStringLiteral("http://h/a.xml")},
                                          {QStringLiteral("audio"), QStringLiteral("http://h/a.mp3")}}};
        // The stored row carries more fields than the request may send. The added pid, nm,
        // order_no and tree_path must be dropped again, which leaves exactly the four fields in
        // rows.
        QJsonArray stored = rows;
        QJsonObject row = stored.at(0).toObject();
        row.insert(QStringLiteral("pid"), 4);
        row.insert(QStringLiteral("nm"), QStringLiteral("Soru 12"));
        row.insert(QStringLiteral("order_no"), 2);
        row.insert(QStringLiteral("tree_path"), QStringLiteral("[{\"id\":1}]"));
        // toObject() returned a copy, so the changed row has to be put back into the array. rows
        // is a separate value and stays as the expected result.
        stored.replace(0, row);
        const QORRequest r = Requests::checkUpdate(stored);
        QCOMPARE(r.headers().size(), 1);
        QCOMPARE(r.headers().first().first, QByteArray("Content-type"));
        QCOMPARE(r.headers().first().second, QByteArray("application/json"));
        // The JSON text is the last query item and has no "=" after it, so decoded() returns it as
        // a name with an empty value. Parsing it before the comparison makes the order of the keys
        // irrelevant.
        const auto items = decoded(r.url());
        QCOMPARE(QJsonDocument::fromJson(items.last().first.toUtf8()).array(), rows);
        QVERIFY(items.last().second.isEmpty());
    }

    void privateValuesAreMaskedInTheLog()
    {
        QStringList lines;
        // The sink writes to a local list by reference, so it must be removed before this function
        // returns. No check stands between the two setSink() calls, because a failing one would
        // return early and leave the sink in place.
        Logger::setSink([&](const QString &l) { lines << l; });
        QNetworkAccessManager network;
        {
            // These objects end with the inner block, while the network manager they were given
            // and the sink both still exist.
            QORJSON push(&network,
                         Requests::updateFcm(QStringLiteral("SECRETTOKEN123456"),
                                             QStringLiteral("DEVICEIDENTITY99"), QStringLiteral("android")));
            QORJSON comment(&network, Requests::comment(QStringLiteral("5"), QStringLiteral("Ali"),
                                                        QStringLiteral("ali@example.org"),
                                                        QStringLiteral("gizli yorum metni")));
            // Short values are not shown whole either.
            QORJSON shortComment(&network, Requests::comment(QStringLiteral("6"), QStringLiteral("Su"),
                                                             QStringLiteral("s@t.r"), QStringLiteral("iyi")));
        }
        Logger::setSink({});
        QCOMPARE(lines.size(), 3);
        const QString all = lines.join(QLatin1Char('\n'));
        QVERIFY(all.startsWith(QStringLiteral("[QORJSON] GET ")));
        QVERIFY(all.contains(QLatin1String("action=update_fcm")));
        // Values are looked for both as typed and percent-encoded, since the log might show
        // either. The short ones "Su" and "iyi" are searched with a leading "=", so that the same
        // letters elsewhere in a line don't count.
        for (const char *secret : {"SECRETTOKEN123456", "DEVICEIDENTITY99", "ali@example.org",
                                   "gizli yorum metni", "gizli%20yorum", "=Su", "s@t.r", "s%40t.r", "=iyi"})
            QVERIFY2(!all.contains(QLatin1String(secret)), secret);
        // Masking must not go too far: the id is no private value and has to stay readable.
        QVERIFY(all.contains(QLatin1String("id=5")));
    }
};

QTEST_GUILESS_MAIN(TestRequests)
#include "tst_requests.moc"
