/*
 * Checks, without any network, how raw reply bytes become values, records and typed replies. JSON
 * text goes through JsonValues::parse, the value is read by a record's fromJson or a function of
 * Replies, and the cases look at what was kept, skipped or refused. The helper rules for truth
 * values and ids are tested on their own, since the service may send the same field as text,
 * number or flag. Two list models are fed as well, to confirm that rows show names the way the
 * records do. The cases share no state and can run in any order.
 */
#include "net/jsonvalues.h"
#include "net/records.h"
#include "net/replies.h"
#include "screens/questionlistmodel.h"
#include "screens/sourcelistmodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// JSON written with single quotes, which keeps the tables readable.
QByteArray q(const char *text)
{
    // Replaces each single quote, including one inside a text, so a table entry cannot contain an
    // apostrophe.
    return QByteArray(text).replace('\'', '"');
}

// For input that is meant to parse. Broken JSON becomes Undefined instead of stopping the case, so
// a typing error in a literal shows up as a failure of the check that follows.
QJsonValue json(const QByteArray &text)
{
    return JsonValues::parse(QByteArray(text).replace('\'', '"')).value_or(QJsonValue(QJsonValue::Undefined));
}
} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        // Rows that must fail carry 0 here. That is also the number of QJsonValue::Null, but the
        // type is compared only for rows that parse.
        QTest::addColumn<int>("type");
        QTest::newRow("object") << QByteArray("{\"a\":1}") << true << int(QJsonValue::Object);
        QTest::newRow("array") << QByteArray(" [1, 2] ") << true << int(QJsonValue::Array);
        // A body of null is a successful parse that holds a null value, which differs from having
        // no value at all.
        QTest::newRow("null") << QByteArray("null") << true << int(QJsonValue::Null);
        QTest::newRow("text") << QByteArray("\"ok\"") << true << int(QJsonValue::String);
        QTest::newRow("number") << QByteArray("12") << true << int(QJsonValue::Double);
        QTest::newRow("flag") << QByteArray("true") << true << int(QJsonValue::Bool);
        QTest::newRow("open brace") << QByteArray("{") << false << 0;
        QTest::newRow("empty") << QByteArray("") << false << 0;
        // Putting brackets around a body to allow plain values would turn this into [1, 2], a
        // valid array. It has to be refused all the same, as does the next row, which closes such
        // a bracket itself.
        QTest::newRow("two values") << QByteArray("1, 2") << false << 0;
        QTest::newRow("bracket trick") << QByteArray("1],[2") << false << 0;
        QTest::newRow("html error page") << QByteArray("<html>502</html>") << false << 0;
        QTest::newRow("trailing garbage") << QByteArray("{} x") << false << 0;
        // The hex escape ends at the brace, because { is no hex digit. A letter from a to f in its
        // place would be taken as part of the escape.
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF{\"a\":1}") << true << int(QJsonValue::Object);
        // Without the mark nothing is left, so this must fail just as the empty body does.
        QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << false << 0;
    }

    void parse()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(int, type);
        const auto v = JsonValues::parse(body);
        QCOMPARE(v.has_value(), ok);
        // The value may be read only if there is one, hence the check.
        if (ok)
            QCOMPARE(int(v->type()), type);
    }

    void truthy_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("truthy");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("-1") << QJsonValue(-1) << true;
        // Any non-empty text counts as true, whatever it says, even the word "false".
        QTest::newRow("text") << QJsonValue(QStringLiteral("false")) << true;
        QTest::newRow("empty text") << QJsonValue(QString()) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
        // An object is true even without members. The QR reader is stricter with an empty
        // qr_object, see qrOutcomeOrder_data().
        QTest::newRow("object") << QJsonValue(QJsonObject{}) << true;
    }

    void truthy()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, truthy);
        QCOMPARE(JsonValues::truthy(value), truthy);
    }

    void sameId_data()
    {
        QTest::addColumn<QJsonValue>("a");
        QTest::addColumn<QJsonValue>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("text and number") << QJsonValue(QStringLiteral("12")) << QJsonValue(12) << true;
        QTest::newRow("number and text") << QJsonValue(12) << QJsonValue(QStringLiteral("12")) << true;
        QTest::newRow("numbers") << QJsonValue(12) << QJsonValue(12.0) << true;
        QTest::newRow("texts") << QJsonValue(QStringLiteral("a7")) << QJsonValue(QStringLiteral("a7"))
                               << true;
        QTest::newRow("different") << QJsonValue(QStringLiteral("12")) << QJsonValue(13) << false;
        // Two texts are compared as texts, so "12" and "012" differ although both read as the
        // number 12.
        QTest::newRow("texts differ in form")
            << QJsonValue(QStringLiteral("12")) << QJsonValue(QStringLiteral("012")) << false;
        // As soon as one side is a number the values are compared, and "12.0" equals 12.
        QTest::newRow("text with a fraction") << QJsonValue(QStringLiteral("12.0")) << QJsonValue(12) << true;
        // Too large for 32 bits but well below 2^53, so a double still holds it exactly. Going
        // through an int would break this match.
        QTest::newRow("large id") << QJsonValue(QStringLiteral("1234567890123"))
                                  << QJsonValue(1234567890123.0) << true;
        // Two records without an id must not be taken for the same record.
        QTest::newRow("null never matches")
            << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("flag is no id") << QJsonValue(true) << QJsonValue(QStringLiteral("true")) << false;
    }

    void sameId()
    {
        QFETCH(QJsonValue, a);
        QFETCH(QJsonValue, b);
        QFETCH(bool, same);
        QCOMPARE(JsonValues::sameId(a, b), same);
    }

    void sourceRecord()
    {
        const auto s =
            SourceRecord::fromJson(json("{'id': 7, 'nm': 'Matematik 9', 'parent': 'true', 'cover': "
                                        "'http://h/c.png', 'cover_filesize': 2048, 'block_alert': ''}"));
        QVERIFY(s);
        // The id keeps its JSON type because it may be sent back or compared later; idText() gives
        // the text form for building requests.
        QVERIFY(s->id.isDouble()); // the form the service sent
        QCOMPARE(s->idText(), QStringLiteral("7"));
        QVERIFY(s->hasChildren());
        // An empty block_alert does not block. The leaf below has a text there and is blocked.
        QVERIFY(!s->blocked());
        QCOMPARE(*s->coverFilesize, 2048.0);

        const auto leaf = SourceRecord::fromJson(
            json("{'id': 'x-1', 'nm': 'Bölüm 1', 'parent': true, 'block_alert': 'Yakında'}"));
        QVERIFY(leaf);
        QVERIFY(leaf->id.isString());
        QVERIFY(!leaf->hasChildren()); // only the text "true" opens children
        QVERIFY(leaf->blocked());
        // A field that is absent stays unset, so callers can tell it from an empty address.
        QVERIFY(!leaf->cover);
        // Anything but an object gives no record at all, rather than one with empty fields.
        QVERIFY(!SourceRecord::fromJson(json("null")));
        QVERIFY(!SourceRecord::fromJson(json("[1]")));
    }

    void questionRecord()
    {
        // The id is text while solved_id is a number: each field keeps its own form, independent
        // of the other.
        const auto q = QuestionRecord::fromJson(
            json("{'id': '15', 'nm': 'Soru 1', 'solved_type': 'tamiro', 'video': 'http://h/a.xml', 'audio': "
                 "'http://h/a.mp3', 'swf': 'http://h/1.swf,http://h/2.png', 'order': 3, 'solved_id': 99, "
                 "'buttons': [{'icon': 'i.png', 'type': 'text', 'content': '<b>x</b>'}, 7]}"));
        QVERIFY(q);
        QVERIFY(q->id.isString());
        QVERIFY(q->solvedId.isDouble());
        QVERIFY(q->isDrawnLesson());
        QVERIFY(q->hasLessonFiles());
        // One swf field can name several files, separated by commas, and their order is kept.
        QCOMPARE(q->movieAddresses(),
                 (QStringList{QStringLiteral("http://h/1.swf"), QStringLiteral("http://h/2.png")}));
        QCOMPARE(q->order, 3.0);
        // The list holds an object and a 7. The number is no button and is dropped without failing
        // the record.
        QCOMPARE(q->buttons.size(), 1);
        QCOMPARE(q->buttons.first().content, QStringLiteral("<b>x</b>"));
        QVERIFY(!q->status && !q->local);

        // A null solved_type counts as no solution, and a null video as no file.
        const auto unsolved =
            QuestionRecord::fromJson(json("{'id': 16, 'nm': 'Soru 2', 'solved_type': null, 'video': null}"));
        QVERIFY(unsolved);
        QVERIFY(!unsolved->hasSolution());
        QVERIFY(!unsolved->hasLessonFiles());

        // A lesson without its narration is no lesson to play.
        const auto partial =
            QuestionRecord::fromJson(json("{'id': 17, 'nm': 'Soru 3', 'solved_type': 'tamiro', 'video': "
                                          "'a.xml', 'audio': null, 'swf': 'b.swf'}"));
        QVERIFY(partial && partial->isDrawnLesson() && !partial->hasLessonFiles());
    }

    void questionRecordRoundTrip()
    {
        auto q = QuestionRecord::fromJson(json("{'id': 12, 'nm': 'Soru 12', 'solved_type': 'tamiro', "
                                               "'video': 'v', 'audio': 'a', 'swf': 's', 'order': 4}"));
        QVERIFY(q);
        // These two fields belong to the app, not the service. toJson() writes them and
        // fromAppJson() reads them back.
        q->status = true;
        q->treePath = QStringLiteral("[]");
        const auto back = QuestionRecord::fromAppJson(q->toJson());
        QVERIFY(back);
        // The number 12 must not turn into text on the way through the stored form.
        QVERIFY(back->id.isDouble());
        QVERIFY(back->status);
        // The same object as a reply: only the offline index sets the app's flags.
        QJsonObject claimed = q->toJson();
        claimed.insert(QStringLiteral("local"), true);
        const auto wire = QuestionRecord::fromJson(claimed);
        QVERIFY(wire && !wire->status && !wire->local);
        QCOMPARE(*wire->swf, QStringLiteral("s"));
        QCOMPARE(back->treePath, QStringLiteral("[]"));
        QCOMPARE(*back->swf, QStringLiteral("s"));
    }

    void adAndBanner()
    {
        // Mixes two rules: status accepts any true value, so 1 is enough, but pass accepts only
        // the JSON value true, so the text 'true' leaves it off.
        const auto ad =
            AdRecord::fromJson(json("{'id': 5, 'type': 'video', 'url': 'u', 'image_size': 10, 'time': 4, "
                                    "'pass': 'true', 'status': 1, 'version_status': false}"));
        QVERIFY(ad);
        QVERIFY(ad->isVideo());
        QVERIFY(!ad->pass); // only exactly true shows the close button
        QVERIFY(ad->status);
        QCOMPARE(*ad->time, 4.0);
        QVERIFY(!ad->redirect);
        // An advertisement without an id, address or status is still a record; the fields it lacks
        // do not make it fail.
        const auto passing = AdRecord::fromJson(json("{'type': 'image', 'pass': true}"));
        QVERIFY(passing && passing->pass && !passing->isVideo());

        // The text '1' is not empty and so counts as true for status. The empty url stays empty
        // and does not make the record fail.
        const auto banner =
            BannerRecord::fromJson(json("{'status': '1', 'image': 'b.png', 'image_size': 300, 'url': ''}"));
        QVERIFY(banner && banner->status && banner->url.isEmpty());
        QVERIFY(!BannerRecord::fromJson(json("null")));
    }

    void replyShapes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        // True means only that a reply was recognised, not that it holds anything useful:
        // 'sources': 5 passes here, and listShapes() checks what it contains.
        QTest::addColumn<bool>("ok");
        QTest::newRow("sources") << "source_list" << q("{'sources': [{'id': 1}]}") << true;
        QTest::newRow("sources null body") << "source_list" << QByteArray("null") << false;
        QTest::newRow("sources array body") << "source_list" << QByteArray("[]") << false;
        QTest::newRow("sources not a list") << "source_list" << q("{'sources': 5}") << true;
        QTest::newRow("sources with hata") << "source_list" << q("{'hata': 'Yok'}") << true;
        QTest::newRow("contents") << "content_list" << q("{'contents': [], 'ads': null}") << true;
        QTest::newRow("contents missing") << "content_list" << QByteArray("{}") << true;
        QTest::newRow("ads not a list") << "content_list" << q("{'contents': [], 'ads': {}}") << true;
        QTest::newRow("contents null body") << "content_list" << QByteArray("null") << false;
        QTest::newRow("comment") << "comment" << QByteArray("{}") << true;
        QTest::newRow("comment null") << "comment" << QByteArray("null") << false;
        QTest::newRow("ads") << "check_ads" << q("{'status': false}") << true;
        QTest::newRow("ads text") << "check_ads" << QByteArray("\"x\"") << false;
        QTest::newRow("qr error") << "qr_read" << q("{'error': 'Geçersiz'}") << true;
        // An id alone does not make a leaf. With no error, link, node or name there is no outcome
        // to report, so the whole reply is refused.
        QTest::newRow("qr leaf without name") << "qr_read" << q("{'id': 3}") << false;
        QTest::newRow("qr node not an object") << "qr_read" << q("{'qr_object': 3}") << false;
        QTest::newRow("question") << "get_question" << q("{'id': 3}") << true;
        QTest::newRow("question null") << "get_question" << QByteArray("null") << false;
    }

    void replyShapes()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        // The result is dereferenced unchecked, so each body in the table has to be valid JSON.
        // Broken bodies belong in parse_data().
        const QJsonValue v = *JsonValues::parse(body);
        // A kind without a branch below leaves this false, so a new kind in the table needs its
        // own branch.
        bool got = false;
        if (kind == QLatin1String("source_list"))
            got = Replies::sourceList(v).has_value();
        else if (kind == QLatin1String("content_list"))
            got = Replies::contentList(v).has_value();
        else if (kind == QLatin1String("comment"))
            got = Replies::comment(v).has_value();
        else if (kind == QLatin1String("check_ads"))
            got = Replies::checkAds(v).has_value();
        else if (kind == QLatin1String("qr_read"))
            got = Replies::qrRead(v).has_value();
        else if (kind == QLatin1String("get_question"))
            got = Replies::getQuestion(v).has_value();
        QCOMPARE(got, ok);
    }

    void qrOutcomeOrder_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        using O = Replies::QrRead::Outcome;
        // The order of the tests is error, link, node, leaf, and the first one that is filled in
        // decides. Here an error, a link and a node are present, and the error wins.
        QTest::newRow("error before link")
            << q("{'error': 'Hata', 'browser_link': 'http://x', 'qr_object': {}}") << int(O::Error);
        QTest::newRow("empty error, link")
            << q("{'error': '', 'browser_link': 'http://x'}") << int(O::BrowserLink);
        QTest::newRow("node") << q("{'qr_object': {'id': 4, 'nm': 'Kitap'}}") << int(O::CatalogueNode);
        QTest::newRow("leaf") << q("{'id': 9, 'nm': 'Bölüm'}") << int(O::Leaf);
        // Only what is present and not empty decides.
        QTest::newRow("null node, leaf") << q("{'qr_object': null, 'id': 9, 'nm': 'Bölüm'}") << int(O::Leaf);
        QTest::newRow("empty node, leaf") << q("{'qr_object': '', 'id': 9, 'nm': 'Bölüm'}") << int(O::Leaf);
        // An object without members counts as no node, so the reader goes on to id and nm and
        // finds a leaf.
        QTest::newRow("empty object node, leaf")
            << q("{'qr_object': {}, 'id': 9, 'nm': 'B'}") << int(O::Leaf);
        QTest::newRow("false error, link")
            << q("{'error': false, 'browser_link': 'http://x'}") << int(O::BrowserLink);
        // A 0 is not an error message, so the search continues; there is no link, and the node
        // decides.
        QTest::newRow("zero error, node")
            << q("{'error': 0, 'qr_object': {'id': 4, 'nm': 'K'}}") << int(O::CatalogueNode);
        QTest::newRow("null link, leaf") << q("{'browser_link': null, 'id': 9, 'nm': 'B'}") << int(O::Leaf);
    }

    // A name given as a number is a name all the same: in the records and in the rows.
    void numericNames()
    {
        const auto source = SourceRecord::fromJson(json("{'id': 4, 'nm': 2026}"));
        QVERIFY(source);
        QCOMPARE(source->nm, u"2026"_s);
        SourceListModel sources;
        // The model receives the raw JSON object, not a SourceRecord, so its rows have to convert
        // the number to text on their own.
        sources.setNodes(QJsonArray{json("{'id': 4, 'nm': 2026}")});
        QCOMPARE(sources.data(sources.index(0), SourceListModel::NameRole).toString(), u"2026"_s);
        QCOMPARE(sources.names(), QStringList{u"2026"_s});
        QuestionListModel questions;
        // The question model takes raw objects too and must turn the 7 into "7" in the same way.
        questions.setRecords(QJsonArray{json("{'id': 5, 'nm': 7, 'solved_type': 'image'}")});
        QCOMPARE(questions.data(questions.index(0), QuestionListModel::NameRole).toString(), u"7"_s);
    }

    void qrOutcomeOrder()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        const auto r = Replies::qrRead(*JsonValues::parse(body));
        QVERIFY(r);
        QCOMPARE(int(r->outcome), outcome);
    }

    // The service's message is a non-empty text; false, 0, null or a list there is none.
    void serviceMessages_data()
    {
        // A piece of JSON in single quotes that is inserted into several replies below; json()
        // converts the quotes after the pieces are joined.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << QByteArray("'Kod bulunamadı'") << QStringLiteral("Kod bulunamadı");
        QTest::newRow("empty text") << QByteArray("''") << QString();
        QTest::newRow("false") << QByteArray("false") << QString();
        QTest::newRow("zero") << QByteArray("0") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
        // A list is a true value by the general rule, yet it is no message: only text is accepted
        // here.
        QTest::newRow("list") << QByteArray("['x']") << QString();
    }
    void serviceMessages()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, message);
        const auto sources = Replies::sourceList(json("{'hata': " + value + ", 'sources': []}"));
        QVERIFY(sources);
        QCOMPARE(sources->hata, message);
        // The reply contains a sources list in every row, but a message overrides it. 'Kod
        // bulunamadı' gives false, while '' or 0 gives true.
        QCOMPARE(sources->hasSources, message.isEmpty());
        const auto contents = Replies::contentList(json("{'hata': " + value + ", 'contents': []}"));
        QVERIFY(contents);
        QCOMPARE(contents->hata, message);
        const auto qr =
            Replies::qrRead(json("{'error': " + value + ", 'browser_link': 'https://a.example/'}"));
        QVERIFY(qr);
        QCOMPARE(qr->error, message);
        // Without a message the link next to it decides. With one, the link is ignored and the
        // outcome is Error.
        QCOMPARE(int(qr->outcome), int(message.isEmpty() ? Replies::QrRead::Outcome::BrowserLink
                                                         : Replies::QrRead::Outcome::Error));
        // The optional is set in every row: no message is an empty text inside it, not an empty
        // optional. An empty one would mean that the reply could not be read.
        QCOMPARE(Replies::comment(json("{'error': " + value + "}")), std::optional<QString>(message));
    }

    // A level whose "sources" is no list counts as shown, with its rows left as they are; an absent
    // "contents" or "ads" gives none.
    void listShapes()
    {
        // hasSources says that the field counts as present, while sources is set only for a real
        // list. nodes() must cope with the difference and return no rows.
        const auto level = Replies::sourceList(json("{'sources': 5}"));
        QVERIFY(level && level->hasSources && !level->sources);
        QVERIFY(level->nodes().isEmpty());
        const auto none = Replies::sourceList(json("{}"));
        QVERIFY(none && !none->hasSources);

        // Both the parsed contents and the raw objects are empty for a missing field, and a null
        // ads leaves adsJson unset.
        const auto empty = Replies::contentList(json("{'ads': null}"));
        QVERIFY(empty && empty->contents.isEmpty() && empty->contentObjects.isEmpty() && !empty->adsJson);
        const auto list = Replies::contentList(
            json("{'contents': [{'id': 1, 'nm': 'Soru 1', 'status': true, 'local': true}, 7],"
                 " 'ads': [{'id': 1, 'type': 'image', 'url': 'https://a.example/r.png'}]}"));
        QVERIFY(list);
        QCOMPARE(list->contents.size(), 1);
        // The app's own flags never come from a reply.
        const QJsonObject first{{QStringLiteral("id"), 1}, {QStringLiteral("nm"), QStringLiteral("Soru 1")}};
        // The whole array is compared, so three things are proved at once: the 7 is gone, status
        // and local are removed, and the id is still the number 1.
        QCOMPARE(list->contentObjects, QJsonArray{first});
        QVERIFY(list->adsJson && list->adsJson->size() == 1);
        QCOMPARE(list->ads.size(), 1);
    }

    void listsSkipEntriesThatAreNoRecords()
    {
        // Of four entries the null and the 3 are dropped and two remain, in their original order,
        // so B moves from position 3 to position 1.
        const auto r =
            Replies::sourceList(json("{'sources': [{'id': 1, 'nm': 'A'}, null, 3, {'id': '2', 'nm': 'B'}]}"));
        QVERIFY(r && r->sources);
        QCOMPARE(r->sources->size(), 2);
        QCOMPARE(r->sources->at(1).nm, QStringLiteral("B"));
        // nodes() holds the raw objects and must skip the same entries as sources, so that an
        // index means the same item in both.
        QCOMPARE(r->nodes().size(), 2);
        QCOMPARE(r->nodes().at(1).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("2"));
    }

    void updateCheckIds()
    {
        // Text and number are both accepted as ids; null and the object are skipped, which leaves
        // two of the four.
        const QList<QJsonValue> ids = Replies::checkUpdate(json("['12', 13, null, {}]"));
        QCOMPARE(ids.size(), 2);
        QVERIFY(JsonValues::sameId(ids.at(0), QJsonValue(12)));
        // Only a bare list is read. One wrapped in an object yields no ids, the same as a reply
        // with nothing outdated.
        QVERIFY(Replies::checkUpdate(json("{'outdated': [12]}")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
