/*
 * Starts a ContentServer and checks its JSON replies over HTTP: catalogue levels, question lists,
 * QR codes, update checks, single questions, advertisements and acknowledgements. Requests mostly
 * go from askObject() through ask() to fetch(), and ids are turned into text before comparison
 * because the data holds both numbers and strings. One server is made in initTestCase() and shared
 * by the protocol tests. The last two tests instead construct servers of their own with broken
 * content or bad options and expect them not to run. Table-driven tests take their rows from the
 * matching _data() slot.
 */
#include "contentserver.h"
#include "httpclient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QUrlQuery>

namespace {
// Encodes the UTF-8 bytes of a value so that "&", "=" or a space inside it cannot change the
// query. " mavi2026 " becomes "%20mavi2026%20", which keeps the outer spaces for the server to
// deal with.
QString enc(const QString &v)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}

// Brings both id forms to text: the number 11 gives "11" and the string "A-12" stays as it is. A
// missing or null id gives an empty string.
QString idText(const QJsonValue &v)
{
    return v.isDouble() ? QString::number(v.toInteger()) : v.toString();
}

// Keeps the order of the records, so comparing the result with a list checks the order as well as
// the members.
QStringList ids(const QJsonArray &records)
{
    QStringList out;
    for (const QJsonValue &r : records)
        out.append(idText(r.toObject().value(QStringLiteral("id"))));
    return out;
}
} // namespace

// The expected ids, counts and names are those of the content that a default-constructed
// ContentServer serves. A change to that content has to be matched in the tables here.
class TestServiceProtocol : public QObject
{
    Q_OBJECT

    ContentServer *m_server = nullptr;

    // Appends params as they stand, so they must begin with "&" and be encoded already. A failed
    // request only prints a warning with the action and the network error; the test goes on, and
    // the caller's comparisons have to notice the failure.
    QJsonDocument ask(const QString &action, const QString &params = QString())
    {
        const Fetched f = fetch(m_server->actionUrl(action) + params);
        if (!f.finished || f.error != QNetworkReply::NoError)
            qWarning("%s%s: no reply (%d)", qPrintable(action), qPrintable(params), int(f.error));
        return f.json();
    }
    // A reply that is an array or null becomes an empty object here. Tests that expect such
    // replies, updateCheck() and oneQuestion(), therefore call ask() directly.
    QJsonObject askObject(const QString &action, const QString &params = QString())
    {
        return ask(action, params).object();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = new ContentServer;
        // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
        // against a server that did not start.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    void cleanupTestCase() { delete m_server; }

    // The address the sample publisher's app sends for the top of the catalogue.
    void topOfTheCatalogue()
    {
        // Built from serviceBase() rather than actionUrl(), so that the empty "os" and the order
        // of the parameters stay exactly as written. The id -1 asks for the top level.
        const Fetched f =
            fetch(m_server->serviceBase() + QStringLiteral("&os=&s=1&action=source_list&id=-1"));
        QVERIFY(f.finished);
        QCOMPARE(f.status, 200);
        QVERIFY(f.header("Content-Type").startsWith("application/json"));
        const QJsonArray sources = f.json().object().value(QStringLiteral("sources")).toArray();
        QCOMPARE(ids(sources), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                            QStringLiteral("4")}));
        const QJsonObject first = sources.first().toObject();
        QCOMPARE(first.value(QStringLiteral("nm")).toString(), QStringLiteral("LGS Hazırlık Serisi"));
        // "parent" is the text "true" in this record. toString() gives an empty string for a JSON
        // boolean, so the comparison also checks the type.
        QCOMPARE(first.value(QStringLiteral("parent")).toString(), QStringLiteral("true"));
        QVERIFY(first.value(QStringLiteral("cover"))
                    .toString()
                    .startsWith(m_server->host() + QStringLiteral("/files/")));
        // No key of a source may begin with an underscore in the reply. The offending key is the
        // failure message.
        for (const QJsonValue &s : sources) {
            for (const QString &key : s.toObject().keys())
                QVERIFY2(!key.startsWith(QLatin1Char('_')), qPrintable(key));
        }
        // Ids keep the form of the data: numbers stay numbers.
        QVERIFY(first.value(QStringLiteral("id")).isDouble());
    }

    // An empty expected list stands for an error reply, so this table has no way to describe a
    // node that answers with an empty "sources" array.
    void sourceLevels_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected"); // ids, or empty for a "hata" reply
        const QStringList top{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4")};
        // The code adds the node "ogretmen" between 3 and 4, not at the end, and the comparison
        // holds the server to that place.
        const QStringList withTeacher{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("ogretmen"), QStringLiteral("4")};
        QTest::newRow("top") << "-1"
                             << "" << top;
        QTest::newRow("top, code of the teachers' series") << "-1"
                                                           << "MAVI2026" << withTeacher;
        // The same result as for "MAVI2026" shows that letter case and surrounding spaces do not
        // count in a code.
        QTest::newRow("code typed in lower case with spaces") << "-1"
                                                              << " mavi2026 " << withTeacher;
        // A code that matches nothing is not an error: the reply is the plain top level, the same
        // as without a code.
        QTest::newRow("unknown code") << "-1"
                                      << "YANLIS" << top;
        QTest::newRow("series") << "1"
                                << ""
                                << QStringList{QStringLiteral("11"), QStringLiteral("12"),
                                               QStringLiteral("13")};
        QTest::newRow("book") << "11"
                              << ""
                              << QStringList{QStringLiteral("111"), QStringLiteral("112"),
                                             QStringLiteral("113")};
        QTest::newRow("text id") << "ogretmen"
                                 << "" << QStringList{QStringLiteral("ogretmen-1")};
        QTest::newRow("unknown node") << "999"
                                      << "" << QStringList();
    }
    void sourceLevels()
    {
        QFETCH(QString, id);
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        QString params = QStringLiteral("&id=") + enc(id);
        // Rows with an empty code leave the parameter out altogether instead of sending an empty
        // one.
        if (!code.isEmpty())
            params += QStringLiteral("&code=") + enc(code);
        const QJsonObject reply = askObject(QStringLiteral("source_list"), params);
        // "hata" and "sources" exclude each other: an error reply must not carry a list, and a
        // list must not carry an error text.
        if (expected.isEmpty()) {
            QVERIFY(!reply.value(QStringLiteral("hata")).toString().isEmpty());
            QVERIFY(!reply.contains(QStringLiteral("sources")));
        } else {
            QVERIFY(!reply.contains(QStringLiteral("hata")));
            QCOMPARE(ids(reply.value(QStringLiteral("sources")).toArray()), expected);
        }
    }

    void catalogueIsThreeLevelsDeep()
    {
        // series 1 -> book 11 -> chapter 111, a leaf with questions
        const QJsonArray books = askObject(QStringLiteral("source_list"), QStringLiteral("&id=1"))
                                     .value(QStringLiteral("sources"))
                                     .toArray();
        QCOMPARE(books.first().toObject().value(QStringLiteral("parent")).toString(), QStringLiteral("true"));
        const QJsonArray chapters = askObject(QStringLiteral("source_list"), QStringLiteral("&id=11"))
                                        .value(QStringLiteral("sources"))
                                        .toArray();
        // A leaf is marked by having no "parent" key at all, so a "parent" of false would fail
        // here.
        for (const QJsonValue &c : chapters)
            QVERIFY(!c.toObject().contains(QStringLiteral("parent")));
        QVERIFY(!askObject(QStringLiteral("content_list"), QStringLiteral("&id=111"))
                     .value(QStringLiteral("contents"))
                     .toArray()
                     .isEmpty());
    }

    void blockedNodeAndBooleanParent()
    {
        const QJsonArray books = askObject(QStringLiteral("source_list"), QStringLiteral("&id=1"))
                                     .value(QStringLiteral("sources"))
                                     .toArray();
        // Collects the books with a non-empty "block_alert". Of 11, 12 and 13 only 13 may have
        // one; an absent key reads as empty text and counts as not blocked.
        QStringList blocked;
        for (const QJsonValue &b : books) {
            if (!b.toObject().value(QStringLiteral("block_alert")).toString().isEmpty())
                blocked << idText(b.toObject().value(QStringLiteral("id")));
        }
        QCOMPARE(blocked, QStringList{QStringLiteral("13")});
        const QJsonArray top = askObject(QStringLiteral("source_list"), QStringLiteral("&id=-1"))
                                   .value(QStringLiteral("sources"))
                                   .toArray();
        // The last top node, id 4, holds the JSON boolean true where node 1 holds the text "true".
        // QJsonValue compares type and value, so the two forms are kept apart. Node 4 also answers
        // content_list, as the row "leaf at the top" shows.
        QCOMPARE(top.last().toObject().value(QStringLiteral("parent")), QJsonValue(true));
    }

    // Goes through chapter 111 once, checking the fields that belong to each question's kind and
    // noting which kinds and button types occur. The totals are compared after the loop, so a kind
    // that vanishes from the sample fails the test even if the remaining questions are correct.
    void questionListHoldsEveryKind()
    {
        const QJsonObject reply = askObject(QStringLiteral("content_list"), QStringLiteral("&id=111"));
        const QJsonArray contents = reply.value(QStringLiteral("contents")).toArray();
        QSet<QString> kinds;
        int withoutSolution = 0;
        bool textButton = false;
        bool imageButton = false;
        const QString lessons = m_server->host() + QStringLiteral("/files/lessons/");
        for (const QJsonValue &v : contents) {
            const QJsonObject q = v.toObject();
            QVERIFY(q.contains(QStringLiteral("order")));
            QVERIFY(!q.value(QStringLiteral("nm")).toString().isEmpty());
            const QJsonValue kind = q.value(QStringLiteral("solved_type"));
            // A question without a solution has an explicit null. A missing "solved_type" is
            // undefined, not null, so it would go on as an empty kind and fail the set comparison
            // below.
            if (kind.isNull()) {
                ++withoutSolution;
                continue;
            }
            kinds.insert(kind.toString());
            if (kind.toString() == QLatin1String("tamiro")) {
                QVERIFY(q.value(QStringLiteral("video")).toString().startsWith(lessons));
                QVERIFY(q.value(QStringLiteral("video")).toString().endsWith(QLatin1String(".xml")));
                // "swf" is one string with comma-separated addresses. Each must be absolute
                // already, and their order counts: the .swf comes first, then the .png.
                const QStringList movies = q.value(QStringLiteral("swf")).toString().split(QLatin1Char(','));
                QCOMPARE(movies, (QStringList{lessons + QStringLiteral("arka-plan-1.swf"),
                                              lessons + QStringLiteral("arka-plan-2.png")}));
            } else {
                QVERIFY(q.value(QStringLiteral("url")).toString().startsWith(m_server->host()));
            }
            // A question without "buttons" gives an empty array, so the loop is simply skipped for
            // it.
            for (const QJsonValue &b : q.value(QStringLiteral("buttons")).toArray()) {
                const QJsonObject button = b.toObject();
                QVERIFY(button.value(QStringLiteral("icon")).toString().startsWith(m_server->host()));
                // The flags gather over all questions of the chapter; one button of each type
                // anywhere is enough.
                textButton =
                    textButton || button.value(QStringLiteral("type")).toString() == QLatin1String("text");
                imageButton =
                    imageButton || button.value(QStringLiteral("type")).toString() == QLatin1String("image");
            }
        }
        // Comparing whole sets fails on an unexpected new kind as well as on a missing one.
        QCOMPARE(kinds,
                 (QSet<QString>{QStringLiteral("tamiro"), QStringLiteral("video"), QStringLiteral("youtube"),
                                QStringLiteral("browser"), QStringLiteral("swf"), QStringLiteral("image")}));
        QCOMPARE(withoutSolution, 1);
        QVERIFY(textButton && imageButton);

        // Every advertisement stands before a question of the list; both kinds are there.
        const QStringList questionIds = ids(contents);
        QSet<QString> adKinds;
        for (const QJsonValue &v : reply.value(QStringLiteral("ads")).toArray()) {
            const QJsonObject ad = v.toObject();
            // Both sides are text by now, so an advertisement with id "1001" would match a
            // question with id 1001.
            QVERIFY(questionIds.contains(idText(ad.value(QStringLiteral("id")))));
            adKinds.insert(ad.value(QStringLiteral("type")).toString());
        }
        QCOMPARE(adKinds, (QSet<QString>{QStringLiteral("image"), QStringLiteral("video")}));
    }

    // 0 and -1 are different outcomes: chapter 113 exists and has an empty list, while 122 and 777
    // are answered with an error text.
    void questionListReplies_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("count"); // -1: a "hata" reply
        QTest::newRow("chapter") << "112" << 4;
        QTest::newRow("empty chapter") << "113" << 0;
        QTest::newRow("chapter in preparation") << "122" << -1;
        QTest::newRow("leaf at the top") << "4" << 2;
        QTest::newRow("text id") << "ogretmen-1" << 1;
        QTest::newRow("unknown source") << "777" << -1;
    }
    void questionListReplies()
    {
        QFETCH(QString, id);
        QFETCH(int, count);
        const QJsonObject reply = askObject(QStringLiteral("content_list"), QStringLiteral("&id=") + enc(id));
        if (count < 0) {
            QVERIFY(!reply.value(QStringLiteral("hata")).toString().isEmpty());
            return;
        }
        // toArray() turns a missing value into an empty array, so without this check an error
        // reply would pass as the empty chapter with count 0.
        QVERIFY(reply.value(QStringLiteral("contents")).isArray());
        QCOMPARE(reply.value(QStringLiteral("contents")).toArray().size(), count);
    }

    // The key lists must be in alphabetical order, because QJsonObject::keys() returns them
    // sorted. That is why "browser_link" stands before "error" in the row with both.
    void qrOutcomes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("keys"); // the reply's keys
        QTest::newRow("error") << "MVK-HATA" << QStringList{QStringLiteral("error")};
        QTest::newRow("browser link") << "MVK-WEB" << QStringList{QStringLiteral("browser_link")};
        QTest::newRow("catalogue node") << "MVK-SERI" << QStringList{QStringLiteral("qr_object")};
        QTest::newRow("leaf source") << "MVK-111" << QStringList{QStringLiteral("id"), QStringLiteral("nm")};
        QTest::newRow("error and link")
            << "MVK-CIFT" << QStringList{QStringLiteral("browser_link"), QStringLiteral("error")};
        QTest::newRow("unknown code") << "MVK-YOK" << QStringList{QStringLiteral("error")};
        QTest::newRow("typed in lower case")
            << " mvk-111 " << QStringList{QStringLiteral("id"), QStringLiteral("nm")};
        QTest::newRow("empty") << "" << QStringList{QStringLiteral("error")};
    }
    // Compares the complete key list, so an additional field fails too, and then follows the
    // result as far as it leads: a catalogue node must open with source_list and a leaf with
    // content_list.
    void qrOutcomes()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, keys);
        const QJsonObject reply = askObject(QStringLiteral("qr_read"), QStringLiteral("&qr=") + enc(code));
        QCOMPARE(reply.keys(), keys);
        if (reply.contains(QStringLiteral("qr_object"))) {
            const QJsonObject node = reply.value(QStringLiteral("qr_object")).toObject();
            // A scanned catalogue node has to be one with children; the request after this checks
            // that its level is not empty.
            QCOMPARE(node.value(QStringLiteral("parent")).toString(), QStringLiteral("true"));
            QVERIFY(!askObject(QStringLiteral("source_list"),
                               QStringLiteral("&id=") + idText(node.value(QStringLiteral("id"))))
                         .value(QStringLiteral("sources"))
                         .toArray()
                         .isEmpty());
        }
        if (reply.contains(QStringLiteral("nm"))) // a leaf: its question list opens
            QVERIFY(!askObject(QStringLiteral("content_list"),
                               QStringLiteral("&id=") + idText(reply.value(QStringLiteral("id"))))
                         .value(QStringLiteral("contents"))
                         .toArray()
                         .isEmpty());
    }

    // Each template row is {ID} with optional ",field=value" changes, and quotes around the ID
    // send it as text. The expected column is the JSON array of ids that the service reports as
    // out of date.
    void updateCheck_data()
    {
        QTest::addColumn<QString>("rowsTemplate"); // "{1001}" stands for the current record of 1001
        QTest::addColumn<QString>("expected");
        QTest::newRow("current copy") << "[{1001}]"
                                      << "[]";
        QTest::newRow("id sent as text") << "[{\"1001\"}]"
                                         << "[]";
        QTest::newRow("other document") << "[{1001,video=x.xml}]"
                                        << "[1001]";
        // The id goes out as the text "1002" but comes back as the number 1002: for a known
        // question the reply uses the id's form in the service's data.
        QTest::newRow("other narration, id as text") << "[{\"1002\",audio=y.mp3}]"
                                                     << "[1002]";
        // An empty value after "=" sets the field to an empty string, which differs from the movie
        // list of question 1003.
        QTest::newRow("other movie list") << "[{1003,swf=}]"
                                          << "[1003]";
        // The row repeats the current record unchanged and is still reported, so equal fields
        // alone do not make a copy current.
        QTest::newRow("renewed at the service") << "[{1103}]"
                                                << "[1103]";
        QTest::newRow("text id changed") << "[{\"A-12\",video=z.xml}]"
                                         << "[\"A-12\"]";
        // The service has no form of its own for these ids, so each returns as sent: 55555 as a
        // number, "x-1" as text.
        QTest::newRow("unknown ids keep their form") << "[{55555},{\"x-1\"}]"
                                                     << "[55555,\"x-1\"]";
        // Unchanged 1001 drops out, and the other two keep the order of the request, not numeric
        // order.
        QTest::newRow("several rows") << "[{1001},{1103},{1002,video=x.xml}]"
                                      << "[1103,1002]";
        // The row pattern does not match this text, because a colon follows the quoted word where
        // it wants a comma or a closing brace. It is therefore sent as it stands, and so is the
        // unfinished text in the next row.
        QTest::newRow("not an array") << "{\"id\":1001}"
                                      << "[]";
        QTest::newRow("no JSON") << "[{"
                                 << "[]";
    }
    // Builds the rows from the service's present records, then sends the same text in three ways
    // and expects the same array each time.
    void updateCheck()
    {
        QFETCH(QString, rowsTemplate);
        QFETCH(QString, expected);
        // Records of chapters 111 and 112 by id text. An id found in neither, such as 55555, later
        // gives an empty record.
        QHash<QString, QJsonObject> current;
        for (const QString &source : {QStringLiteral("111"), QStringLiteral("112")}) {
            for (const QJsonValue &v :
                 askObject(QStringLiteral("content_list"), QStringLiteral("&id=") + source)
                     .value(QStringLiteral("contents"))
                     .toArray())
                current.insert(idText(v.toObject().value(QStringLiteral("id"))), v.toObject());
        }
        // Expand {ID[,field=value]} into a stored row as the app sends it.
        QString rows = rowsTemplate;
        static const QRegularExpression rowPattern(
            QStringLiteral("\\{(\"?)([^,}\"]+)\"?((?:,[a-z]+=[^,}]*)*)\\}"));
        QRegularExpressionMatch m;
        // Searches from the start after each replacement. An expanded row begins with a quoted key
        // and a colon, which the pattern rejects, so the same row is not expanded twice and the
        // loop ends.
        while ((m = rowPattern.match(rows)).hasMatch()) {
            const bool asText = !m.captured(1).isEmpty();
            const QString id = m.captured(2);
            const QJsonObject record = current.value(id);
            // For an unknown id the three fields are undefined, and QJsonObject leaves such
            // members out, so {55555} becomes {"id":55555}.
            QJsonObject row{{QStringLiteral("id"), asText ? QJsonValue(id) : QJsonValue(id.toInt())},
                            {QStringLiteral("video"), record.value(QStringLiteral("video"))},
                            {QStringLiteral("audio"), record.value(QStringLiteral("audio"))},
                            {QStringLiteral("swf"), record.value(QStringLiteral("swf"))}};
            // The third capture starts with a comma, as in ",video=x.xml". Skipping empty parts
            // removes the piece before it and leaves "video=x.xml", which then overwrites the
            // current value.
            for (const QString &change : m.captured(3).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QStringList kv = change.split(QLatin1Char('='));
                row.insert(kv[0], kv[1]);
            }
            rows.replace(m.capturedStart(), m.capturedLength(),
                         QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)));
        }
        // Documents are compared as a whole, so the order of the ids and their type, number or
        // text, both matter.
        const QJsonDocument want = QJsonDocument::fromJson(expected.toUtf8());
        // The rows as one query item, as the app's loader adds them.
        QCOMPARE(ask(QStringLiteral("check_update"), QStringLiteral("&data=") + enc(rows)), want);
        // The rows as a bare query item, and as a request body.
        QCOMPARE(ask(QStringLiteral("check_update"), QLatin1Char('&') + enc(rows)), want);
        // Written by hand so that a GET request can carry a body. Removing scheme and authority
        // leaves the path and query that the request line needs. Content-Length counts UTF-8
        // bytes, not characters, or the body would be cut short as soon as a row held a non-ASCII
        // letter.
        const QByteArray request =
            "GET " +
            QUrl(m_server->actionUrl(QStringLiteral("check_update")))
                .toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
            " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nConnection: close\r\n"
            "Content-Length: " +
            QByteArray::number(rows.toUtf8().size()) + "\r\n\r\n" + rows.toUtf8();
        const QByteArray raw = rawExchange(m_server->port(), request);
        // The body starts four bytes after the beginning of the blank-line separator, "\r\n\r\n".
        QCOMPARE(QJsonDocument::fromJson(raw.mid(raw.indexOf("\r\n\r\n") + 4)), want);
    }

    void oneQuestion_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("kind"); // empty: the reply is null
        QTest::newRow("video") << "1005"
                               << "video";
        QTest::newRow("drawn lesson, text id") << "A-12"
                                               << "tamiro";
        QTest::newRow("other chapter") << "2301"
                                       << "swf";
        QTest::newRow("unknown") << "424242"
                                 << "";
    }
    // Looks questions up by id alone, without naming a chapter. Numeric and text ids are both
    // compared through idText().
    void oneQuestion()
    {
        QFETCH(QString, id);
        QFETCH(QString, kind);
        const QJsonDocument reply = ask(QStringLiteral("get_question"), QStringLiteral("&id=") + enc(id));
        if (kind.isEmpty()) {
            // An unknown id has to give a null document. An empty object or an object with an
            // error text would not be null and would fail.
            QVERIFY(reply.isNull() && !reply.isObject());
            return;
        }
        const QJsonObject q = reply.object();
        QCOMPARE(idText(q.value(QStringLiteral("id"))), id);
        QCOMPARE(q.value(QStringLiteral("solved_type")).toString(), kind);
        // These fields need only be present, whatever their value. The field name is the failure
        // message.
        for (const char *field : {"nm", "solved_id", "order"})
            QVERIFY2(q.contains(QLatin1String(field)), field);
    }

    // Follows the addresses in both replies and compares the announced image_size with the bytes
    // received. In check_ads "url" is the image itself; in banner the image is under "image" and
    // "url" is a page that must also load.
    void startReplyAndBanner()
    {
        const QJsonObject ads = askObject(QStringLiteral("check_ads"));
        // Only the JSON boolean passes; the number 1 or the text "true" would not.
        QCOMPARE(ads.value(QStringLiteral("status")), QJsonValue(true));
        QVERIFY(ads.contains(QStringLiteral("version_status")));
        QVERIFY(!ads.value(QStringLiteral("version_text")).toString().isEmpty());
        const Fetched adImage = fetch(ads.value(QStringLiteral("url")).toString());
        QCOMPARE(adImage.status, 200);
        QCOMPARE(adImage.body.size(), ads.value(QStringLiteral("image_size")).toInteger());

        const QJsonObject banner = askObject(QStringLiteral("banner"));
        QCOMPARE(banner.value(QStringLiteral("status")), QJsonValue(true));
        const Fetched image = fetch(banner.value(QStringLiteral("image")).toString());
        QCOMPARE(image.status, 200);
        QCOMPARE(image.body.size(), banner.value(QStringLiteral("image_size")).toInteger());
        QCOMPARE(fetch(banner.value(QStringLiteral("url")).toString()).status, 200);
    }

    // The params here are percent-encoded by hand, since ask() adds them unchanged. "%40" is the
    // "@" of an e-mail address and "%C5%9F" is the letter "ş".
    void acknowledgements_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("params");
        QTest::addColumn<bool>("accepted"); // status true, or else an "error" text
        QTest::newRow("push token") << "update_fcm"
                                    << "&fcm=tok-1&device_id=dev-1&os=" << true;
        QTest::newRow("push token without device") << "update_fcm"
                                                   << "&fcm=tok-1" << false;
        QTest::newRow("view log") << "log"
                                  << "&id=1001&os=Mobil%2FLinux" << true;
        QTest::newRow("view log without id") << "log"
                                             << "&os=Mobil%2FLinux" << false;
        QTest::newRow("comment")
            << "comment"
            << "&id=1001&name=Ay%C5%9Fe&eposta=ayse%40ornek.com.tr&comment=Te%C5%9Fekk%C3%BCrler" << true;
        QTest::newRow("comment on a text id")
            << "comment"
            << "&id=A-12&name=Ali&eposta=ali%40ornek.com&comment=Tamam" << true;
        QTest::newRow("comment, empty field") << "comment"
                                              << "&id=1001&name=&eposta=a%40b.com&comment=x" << false;
        // The "+" stands for a space in a query, so the name is not empty as sent but has nothing
        // in it except a blank.
        QTest::newRow("comment, blank name") << "comment"
                                             << "&id=1001&name=+&eposta=a%40b.com&comment=x" << false;
        QTest::newRow("comment, bad e-mail") << "comment"
                                             << "&id=1001&name=Ali&eposta=ali&comment=x" << false;
        QTest::newRow("comment, unknown question")
            << "comment"
            << "&id=99999&name=Ali&eposta=a%40b.com&comment=x" << false;
        QTest::newRow("unknown action") << "sil"
                                        << "" << false;
    }
    void acknowledgements()
    {
        QFETCH(QString, action);
        QFETCH(QString, params);
        QFETCH(bool, accepted);
        const QJsonObject reply = askObject(action, params);
        if (accepted) {
            QCOMPARE(reply.value(QStringLiteral("status")), QJsonValue(true));
            QVERIFY(!reply.contains(QStringLiteral("error")));
        } else {
            // A refusal is recognised by a non-empty "error" text alone; "status" is not examined
            // in this case.
            QVERIFY(!reply.value(QStringLiteral("error")).toString().isEmpty());
        }
    }

    // A request to the service without an action gets 400 and an error text. A different script
    // name gets 404 even with a valid action, so the path is judged first.
    void noActionIsRefused()
    {
        const Fetched f = fetch(m_server->serviceBase() + QStringLiteral("&os=&s=1"));
        QCOMPARE(f.status, 400);
        QVERIFY(!f.json().object().value(QStringLiteral("error")).toString().isEmpty());
        QCOMPARE(fetch(m_server->host() + QStringLiteral("/mobile_solved/other.php?action=banner")).status,
                 404);
    }

    void brokenContentIsRefusedAtStart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("sources no JSON") << "sources.json" << QByteArray("{");
        QTest::newRow("contents an array") << "contents.json" << QByteArray("[]");
        QTest::newRow("qr null") << "qr.json" << QByteArray("null");
        // The number 5 and the text "5" count as the same id, even though they stand in different
        // sources.
        QTest::newRow("question id twice")
            << "contents.json"
            << QByteArray(R"({"1":{"contents":[{"id":5}]},"2":{"contents":[{"id":"5"}]}})");
    }
    void brokenContentIsRefusedAtStart()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QTemporaryDir content;
        QVERIFY(QDir(content.path()).mkpath(QStringLiteral("data")));
        // QVERIFY returns only from the lambda, not from the test, though the failure is still
        // recorded. The file closes when the lambda ends, so its bytes are on disk before the
        // server is constructed.
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(content.filePath(QStringLiteral("data/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write(QStringLiteral("sources.json"), "{}");
        write(QStringLiteral("contents.json"), "{}");
        // Replaces the valid "{}" of the tested file, as WriteOnly truncates it, or adds qr.json.
        // The other files stay valid, so the error has to name the tested one.
        write(file, text);
        const ContentServer server(content.path());
        QVERIFY(!server.isRunning());
        QVERIFY2(server.errorString().contains(file), qPrintable(server.errorString()));
    }

    // Each row has one thing wrong: the sample content goes with a bad argument, or a missing
    // folder goes with no arguments. "message" is a fragment of the error text, not the whole of
    // it.
    void badOptionsAreRefused_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString sample = ContentServer::sampleContentDir();
        QTest::newRow("unknown fault kind")
            << sample << QStringList{QStringLiteral("--fault"), QStringLiteral("banner=explode")} << "fault";
        QTest::newRow("fault without kind")
            << sample << QStringList{QStringLiteral("--fault"), QStringLiteral("banner")} << "fault";
        QTest::newRow("delay no number")
            << sample << QStringList{QStringLiteral("--fault"), QStringLiteral("*=delay:soon")} << "fault";
        QTest::newRow("zero times") << sample
                                    << QStringList{QStringLiteral("--fault"),
                                                   QStringLiteral("banner=drop:0:0")}
                                    << "fault";
        QTest::newRow("too many parts")
            << sample << QStringList{QStringLiteral("--fault"), QStringLiteral("banner=drop:0:1:2:3")}
            << "fault";
        QTest::newRow("cut points no percentages")
            << sample << QStringList{QStringLiteral("--fault"), QStringLiteral("/files/=cut:0:1:30,x")}
            << "fault";
        QTest::newRow("cut point above 100")
            << sample << QStringList{QStringLiteral("--fault"), QStringLiteral("/files/=cut:0:1:130")}
            << "fault";
        // A TCP port ends at 65535, so 70000 is a number but not a port.
        QTest::newRow("port out of range")
            << sample << QStringList{QStringLiteral("--port"), QStringLiteral("70000")} << "--port";
        QTest::newRow("no content folder")
            << QStringLiteral("/nonexistent/qor-content") << QStringList() << "content";
        // Linux lets no process create folders in /proc, not even root, so the row does not depend
        // on the user running the test.
        QTest::newRow("log folder not writable")
            << sample << QStringList{QStringLiteral("--log-dir"), QStringLiteral("/proc/qor-received")}
            << "log folder";
    }
    void badOptionsAreRefused()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const ContentServer server(content, arguments);
        QVERIFY(!server.isRunning());
        QVERIFY2(server.errorString().contains(message), qPrintable(server.errorString()));
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestServiceProtocol)
#include "tst_serviceprotocol.moc"
