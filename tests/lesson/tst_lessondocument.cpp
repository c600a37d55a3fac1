/*
 * Checks how a lesson is read from its transport form (Base64 of UTF-8 XML with two extra
 * characters put in at places given by a key) into a sorted list of actions. The tests work
 * inward: first undoing the transport and refusing damaged input, then agreement between the byte
 * and text readers, then the XML fields, numbers, colours and the movie list. Small helpers build
 * the XML and scramble it, so most tests state only the part that matters to them. Each test
 * builds its own input and shares nothing but the constant key, so they can run in any order.
 */
#include "lesson/lessondocument.h"
#include "lesson/lessonnumber.h"

#include <QTest>
#include <cmath>

namespace {

// The first two fields are the positions of the extra characters. The second one counts in the
// text as it stands once the first character is gone, so here the extras sit at 13 and 30 of the
// received text.
const QString kKey = QStringLiteral("13|29|K|M");

// The body goes in as raw XML, so callers write their own tags and escape what needs it. The
// default info gives a size of 800 by 600 and a scale of 1, enough for the document to be valid.
QString doc(const QString &body, const QString &info = QStringLiteral("800|600|1||"))
{
    // Both arguments are filled in by one call, in a single pass, so a percent sign with a digit
    // inside the info text is not taken for a placeholder.
    return QStringLiteral("<lesson><info>%1</info>%2</lesson>").arg(info, body);
}

// The transport form of any bytes, with the two extra characters of kKey.
QString scrambled(const QByteArray &bytes)
{
    // Works on bytes rather than text, so a test can pack input that is not UTF-8. The Base64 must
    // reach position 29, which takes at least 22 bytes (32 characters); 21 bytes give only 28, and
    // the insert would pad the gap with a space.
    QString s = QString::fromLatin1(bytes.toBase64());
    // The order undoes the reader's removals backwards: 29 goes in first, then 13 pushes it to 30.
    // Swapped, the second character would end up at 29 and the reader would remove a real one
    // instead.
    s.insert(29, u'A');
    s.insert(13, u'A');
    return s;
}

// Goes straight to the XML reader, past Base64 and key, for tests that are about content only.
LessonDocument parse(const QString &body, double speed = 1)
{
    return LessonDocument::fromXml(doc(body), speed);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the test of
// the same name, which then runs once for each row and picks up the columns with QFETCH.
class TestLessonDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows cover the three ways two positions can relate. With 13 and 29 the second removal
    // falls after the first, so it hits 30 in the received text. With 20 and 5 it falls before and
    // stays at 5. With 7 twice, the character that was at 8 has moved down to 7.
    void descrambleRemovesP1ThenP2Plus1_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("first"); // positions, in the received text, of the extra characters
        QTest::addColumn<int>("second");
        QTest::newRow("P2 larger") << kKey << 13 << 30;
        QTest::newRow("P2 smaller") << QStringLiteral("20|05|a|b") << 20 << 5;
        QTest::newRow("equal") << QStringLiteral("07|07|x|y") << 7 << 8;
    }
    void descrambleRemovesP1ThenP2Plus1()
    {
        QFETCH(QString, key);
        QFETCH(int, first);
        QFETCH(int, second);
        const QString text = QStringLiteral("<r><info>10|10</info><obj act=\"line\"/>ğüşİ</r>");
        QString received = QString::fromLatin1(text.toUtf8().toBase64());
        // '#' and '%' are no Base64: removing any other character leaves them and fails.
        const int lo = std::min(first, second), hi = std::max(first, second);
        // Inserting the lower position first leaves both characters at their final places, since
        // the later insert cannot shift the earlier one. The hash sign always marks the first
        // position of the key and the percent sign the second.
        received.insert(lo, first < second ? u'#' : u'%');
        received.insert(hi, first < second ? u'%' : u'#');
        // The text is wrapped in blanks and line ends before decoding. They must be dropped before
        // positions are counted, otherwise the three leading ones would shift both removals.
        QString error;
        const auto plain =
            base64ToString(QStringLiteral("  \n") + received + QStringLiteral("\r\n "), key, &error);
        QVERIFY2(plain.has_value(), qPrintable(error));
        QCOMPARE(*plain, text);
        // And pack is its inverse.
        const auto packed = stringToBase64(text, key);
        QVERIFY(packed.has_value());
        QCOMPARE(*base64ToString(*packed, key), text);
    }

    // Each row breaks one layer: the Base64, the key, the UTF-8, the XML, or the info element the
    // size comes from. The texts that go through the key are long enough to hold both positions,
    // so the intended layer is what fails.
    void badTransport_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("key");
        const QString good = *stringToBase64(doc(QString()), kKey);
        QTest::newRow("no Base64") << QStringLiteral("this is <not> base64 at all, is it?") << kKey;
        // The positions are one lower than those the text was packed with, so real characters are
        // removed and the extra ones stay in.
        QTest::newRow("wrong key") << good << QStringLiteral("12|28|K|M");
        QTest::newRow("key without numbers") << good << QStringLiteral("K|M");
        QTest::newRow("empty") << QString() << kKey;
        QTest::newRow("not UTF-8") << scrambled(QByteArray("\xff\xfe\xfd\xfc", 4).repeated(20)) << kKey;
        QTest::newRow("no XML") << *stringToBase64(QStringLiteral("just some words, long enough for the key"),
                                                   kKey)
                                << kKey;
        QTest::newRow("no info") << *stringToBase64(QStringLiteral("<lesson><obj act=\"line\"/></lesson>"),
                                                    kKey)
                                 << kKey;
        QTest::newRow("info without size")
            << *stringToBase64(QStringLiteral("<lesson><info>wide|tall</info><obj act=\"line\"/></lesson>"),
                               kKey)
            << kKey;
    }
    void badTransport()
    {
        QFETCH(QString, received);
        QFETCH(QString, key);
        const LessonDocument d = LessonDocument::fromTransport(received, key);
        // A refusal shows in isValid, and the list must be empty as well, so a caller that looks
        // only at the actions gets nothing from a half-read document.
        QVERIFY(!d.isValid());
        QVERIFY(d.actions.isEmpty());
    }

    void hugeDocumentIsRefusedUnread()
    {
        // The letter A is valid Base64, so size is what should stop this input. The limit itself
        // is inclusive, which is why one byte more is used, and the error must name the size and
        // not a later decoding failure.
        const QByteArray received(LessonDocument::maxTransportSize + 1, 'A');
        const LessonDocument d = LessonDocument::fromTransport(received, kKey);
        QVERIFY(!d.isValid());
        QVERIFY(d.error.contains(QLatin1String("larger")));
    }

    void denseRecordedLessonOverThirtyTwoMebibytesParses()
    {
        // Strokes of 350 points at two decimals, as a dense recording has them: 40 MiB in transport.
        QByteArray obj = "<obj t1=\"5\" t2=\"300\" act=\"line\" name=\"s\" color=\"255\" thc=\"3\">";
        for (int i = 0; i < 350; ++i)
            obj += "<po>" + QByteArray::number(100 + i % 800) + ",25|" + QByteArray::number(50 + i % 500) +
                   ",75</po>";
        obj += "</obj>";
        // Adding one rounds up, so the objects alone pass 30 MiB. Base64 turns three bytes into
        // four characters, which brings the transport text past the 40 MiB checked below.
        const qsizetype count = 30 * 1024 * 1024 / obj.size() + 1;
        QByteArray xml = "<lesson><info>1024|576|1</info>";
        // The 64 spare bytes cover the opening and closing tags, 40 bytes together, so the loop
        // never has to move this large buffer.
        xml.reserve(count * obj.size() + 64);
        for (qsizetype i = 0; i < count; ++i)
            xml += obj;
        xml += "</lesson>";
        const std::optional<QString> packed = stringToBase64(QString::fromLatin1(xml), kKey);
        QVERIFY(packed);
        const QByteArray received = packed->toLatin1();
        QVERIFY(received.size() > 40 * 1024 * 1024);
        const LessonDocument d = LessonDocument::fromTransport(received, kKey);
        QVERIFY2(d.isValid(), qPrintable(d.error));
        QCOMPARE(d.actions.size(), count);
        QCOMPARE(d.actions.last().points.size(), qsizetype(350));
        // The second point is written as 101,25|51,75, so this also shows the decimal comma
        // surviving in a large document.
        QCOMPARE(d.actions.last().points.at(1), QPointF(101.25, 51.75));
    }

    void errorsNameTheirCause_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("reason");
        // Far into a long text, in a later piece of the decoding.
        const QByteArray xml = doc(QString(60000, u'ş')).toUtf8();
        QByteArray broken = xml;
        // The opening tags take 32 bytes and each letter two, so every letter starts at an even
        // offset. Byte 100000 is therefore the first byte of a letter, and 0xFF cannot occur
        // anywhere in UTF-8.
        broken[100000] = char(0xFF);
        QTest::newRow("no UTF-8 far in") << scrambled(broken) << QStringLiteral("UTF-8");
        // Keeping 100001 bytes leaves the first byte of a letter without its second. The XML is
        // unfinished too, but the encoding must be the cause that is reported.
        QTest::newRow("ends inside a letter") << scrambled(xml.left(100001)) << QStringLiteral("UTF-8");
        QString outside = scrambled(xml);
        outside[100000] = u'ş';
        QTest::newRow("outside ASCII far in") << outside << QStringLiteral("Base64");
        // Four characters are added so that the length stays a multiple of four. The padding in
        // the middle is then what is wrong, not the length.
        QTest::newRow("padding inside") << scrambled(xml).insert(100000, u"QQ==") << QStringLiteral("Base64");
        QByteArray unclosed = xml;
        // The closing tag becomes a second opening one, so nothing is wrong until the text runs
        // out with two elements still open.
        unclosed.replace("</lesson>", "<lesson>");
        QTest::newRow("no XML at the end") << scrambled(unclosed) << QStringLiteral("XML");
    }

    void errorsNameTheirCause()
    {
        QFETCH(QString, received);
        QFETCH(QString, reason);
        const LessonDocument d = LessonDocument::fromTransport(received, kKey);
        QVERIFY2(d.error.contains(reason), qPrintable(d.error));
        QVERIFY(d.actions.isEmpty());
    }

    void stopEndsTheRead()
    {
        // Asked from the owner's thread, the stop ends a read at its next action: nothing read
        // half is handed on as a lesson.
        const QString xml = QStringLiteral("<r><info>10|10</info><obj t1=\"1\" act=\"line\"/></r>");
        const QByteArray received = stringToBase64(xml, kKey)->toLatin1();
        // The same bytes must read well without a stop, or the refusal below would prove nothing
        // about stopping.
        QVERIFY(LessonDocument::fromTransport(received, kKey).isValid());
        std::stop_source stop;
        // The stop is requested before the read begins, so the result does not depend on timing
        // between threads.
        stop.request_stop();
        const LessonDocument d = LessonDocument::fromTransport(received, kKey, 1, stop.get_token());
        QVERIFY(!d.isValid());
        QVERIFY(d.actions.isEmpty());
    }

    void bytesAndTextReadTheSame_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("received");
        const QString xml = QStringLiteral("<r><info>10|10</info><obj t1=\"1,5\" act=\"line\"/>ğüş</r>");
        // The XML is 57 bytes, so this is 76 characters without padding. The short rows below
        // choose their positions against that length.
        const QString plain = QString::fromLatin1(xml.toUtf8().toBase64());
        QTest::newRow("packed") << kKey << *stringToBase64(xml, kKey);
        // Positions at or beyond the end remove nothing; what is left must still read.
        QTest::newRow("P1 beyond the end")
            << QStringLiteral("99|03|a|b") << plain.left(3) + u'*' + plain.mid(3);
        QTest::newRow("both beyond the end") << QStringLiteral("98|99|a|b") << plain;
        // Once the character at 0 is gone, 76 characters are left and position 76 is just past the
        // last one, so the second removal must do nothing.
        QTest::newRow("P2 at the end") << QStringLiteral("00|%1|a|b").arg(plain.size()) << u'*' + plain;
        QTest::newRow("an extra character outside ASCII")
            << QStringLiteral("02|42|a|b") << plain.left(2) + u'ş' + plain.mid(2, 40) + u'ğ' + plain.mid(42);
        QTest::newRow("outside ASCII left in") << kKey << *stringToBase64(xml, kKey) + u'ç';
        // Long texts are decoded in pieces: Turkish letters (two bytes each) cut by a piece's end
        // at every offset, the extra characters at a piece's end, padding, bytes that are no UTF-8
        // and characters outside ASCII far into the text.
        for (int shift = 0; shift < 3; ++shift) {
            // Each extra x moves all the two-byte letters by one byte. Three shifts cover every
            // place a letter can take within the three-byte groups of Base64.
            const QString filler = QString(shift, u'x') + QString(60000, u'ğ');
            const QString longXml = xml.left(xml.size() - 4) + filler + QStringLiteral("</r>");
            QTest::addRow("long, shifted by %d", shift) << kKey << *stringToBase64(longXml, kKey);
        }
        const QString longXml = xml.left(xml.size() - 4) + QString(60000, u'ş') + QStringLiteral("</r>");
        const QString longPlain = QString::fromLatin1(longXml.toUtf8().toBase64());
        QTest::newRow("long, extra characters at a piece's end")
            << QStringLiteral("65535|65535|a|b")
            << longPlain.left(65535) + u'*' + longPlain.mid(65535, 65535) + u'*' + longPlain.mid(131070);
        QTest::newRow("long, padding inside")
            << kKey << stringToBase64(longXml, kKey)->insert(90000, u"QQ==");
        // Without the x the text is 120057 bytes, which divides by three and needs no padding. One
        // byte more leaves a remainder of one, and the Base64 ends in two equals signs.
        QTest::newRow("long, padding at the end") << kKey << *stringToBase64(longXml + u'x', kKey);
        QByteArray broken = longXml.toUtf8();
        broken[100000] = char(0xFF);
        QTest::newRow("long, no UTF-8 far in") << kKey << scrambled(broken);
        QByteArray cut = longXml.toUtf8();
        cut.chop(5); // "</r>" and half a letter
        QTest::newRow("long, ends inside a letter") << kKey << scrambled(cut);
        QString outside = *stringToBase64(longXml, kKey);
        outside[100000] = u'ş';
        QTest::newRow("long, outside ASCII far in") << kKey << outside;
    }
    void bytesAndTextReadTheSame()
    {
        QFETCH(QString, key);
        QFETCH(QString, received);
        // The text form as the Part's steps read it, against the lean bytes form the player uses.
        const std::optional<QString> xml = base64ToString(received, key);
        // A text that could not be decoded gives an empty document here, so its failure can be
        // compared with that of the byte reader.
        const LessonDocument byText = xml ? LessonDocument::fromXml(*xml) : LessonDocument{};
        QByteArray bytes;
        // Every character becomes exactly one byte, so the key's positions mean the same in both
        // forms. UTF-8 would give two bytes for a letter such as ş and shift all that follows.
        for (QChar c : received)
            bytes += c.unicode() < 0x80 ? char(c.unicode()) : char(0xC3); // any byte outside ASCII
        const LessonDocument byBytes = LessonDocument::fromTransport(bytes, key);
        QCOMPARE(byBytes.isValid(), xml.has_value() && byText.isValid());
        QCOMPARE(LessonDocument::fromTransport(received, key).isValid(), byBytes.isValid());
        QCOMPARE(byBytes.actions.size(), byText.actions.size());
        // The t1 of 1,5 is in milliseconds and the start time in seconds, so 1.5 ms becomes
        // 0.0015.
        if (byBytes.isValid())
            QCOMPARE(byBytes.actions.first().startTime, 0.0015);
    }

    void largeValidDocumentParses()
    {
        // Just under the limit: every obj is read.
        QString body;
        const QString obj =
            QStringLiteral("<obj t1=\"5\" act=\"line\" name=\"a\"><po>1|2</po><po>3|4</po></obj>");
        const int n = 200000;
        body.reserve(obj.size() * n);
        for (int i = 0; i < n; ++i)
            body += obj;
        const LessonDocument d = parse(body);
        QVERIFY(d.isValid());
        QCOMPARE(d.actions.size(), qsizetype(n));
    }

    void fields()
    {
        // One document holds a line with every attribute and three sparser objects. Some children
        // do not belong to their action, such as the rect and id in the line or the po in the add,
        // and must be ignored. The third field of the first point is dropped as well.
        const LessonDocument d = parse(QStringLiteral(
            "<obj t1=\"250,5\" t2=\"800\" act=\"line\" name=\"n1\" color=\"16711680\" hl=\"true\" "
            "thc=\"2,5\" "
            "dashed=\"TRUE\" fill=\"true\"><po>1,5|2|99</po><po>3</po><rect>1|2|3|4</rect><id>x</id></obj>"
            "<obj act=\"circle\" color=\"red\"><rect>10|20|30,5|40</rect></obj>"
            "<obj act=\"add\" name=\"a\"><id>n1</id><po>5|5</po></obj>"
            "<obj act=\"circle\" thc=\"wide\"/>"));
        QVERIFY2(d.isValid(), qPrintable(d.error));
        QCOMPARE(d.actions.size(), qsizetype(4));
        const LessonAction &line = d.actions.at(3); // t1 0.2505 sorts after the three at 0
        QCOMPARE(line.startTime, 0.2505);
        QCOMPARE(line.duration, 0.8);
        QCOMPARE(line.type, QStringLiteral("line"));
        QCOMPARE(line.id, QStringLiteral("n1"));
        QCOMPARE(line.color, quint32(0xFF0000));
        QCOMPARE(line.highlight, QStringLiteral("true"));
        QCOMPARE(line.size, 2.5);
        QCOMPARE(line.dashed, QStringLiteral("TRUE"));
        QCOMPARE(line.points.size(), qsizetype(2));
        QCOMPARE(line.points.at(0), QPointF(1.5, 2));
        QCOMPARE(line.points.at(1).x(), 3.0);
        QVERIFY(std::isnan(line.points.at(1).y())); // a missing field is no number
        QVERIFY(line.objectID.isEmpty());           // a line carries no target
        QCOMPARE(line.rectangle, QRectF());

        // The three objects without t1 start at 0 and keep document order: the first circle, the
        // add, then the circle with the unreadable thickness.
        const LessonAction &circle = d.actions.at(0);
        QCOMPARE(circle.rectangle, QRectF(10, 20, 30.5, 40));
        QCOMPARE(circle.color, quint32(0));
        QVERIFY(circle.points.isEmpty());
        QCOMPARE(d.actions.at(1).objectID, QStringLiteral("n1"));
        QVERIFY(d.actions.at(1).points.isEmpty());
        // An unreadable thickness and a missing rectangle both give NaN, not 0, so they can be
        // told apart from values that were really given.
        QVERIFY(std::isnan(d.actions.at(2).size));
        QVERIFY(std::isnan(d.actions.at(2).rectangle.x()));
        QCOMPARE(d.actions.at(2).duration, 0.0); // no t2: drawn at once
    }

    void speedDividesDurationsOnly_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("duration");
        QTest::newRow("2") << 2.0 << 0.4;
        QTest::newRow("1") << 1.0 << 0.8;
        QTest::newRow("0.5") << 0.5 << 1.6;
    }
    void speedDividesDurationsOnly()
    {
        QFETCH(double, speed);
        QFETCH(double, duration);
        // The 800 ms are turned into seconds and then divided by the speed: 0.8 / 2 = 0.4, and 0.8
        // / 0.5 = 1.6. The start stays at 1.5 at every speed.
        const LessonDocument d = parse(QStringLiteral("<obj t1=\"1500\" t2=\"800\" act=\"line\"/>"), speed);
        QCOMPARE(d.actions.first().startTime, 1.5);
        QCOMPARE(d.actions.first().duration, duration);
    }

    void sortIsNumericAndStable()
    {
        // Sorted as text, 1000 would come before 20 and 900. The value 1e5 checks that exponents
        // count as numbers, and the two objects at 1000 show that ties are not reordered. None has
        // an act, yet all stay in the list.
        const LessonDocument d = parse(QStringLiteral(
            "<obj t1=\"1000\" name=\"c\"/><obj t1=\"900\" name=\"b\"/><obj t1=\"junk\" name=\"z\"/>"
            "<obj t1=\"1000\" name=\"d\"/><obj t1=\"20\" name=\"a\"/><obj t1=\"1e5\" name=\"e\"/>"));
        QStringList order;
        for (const LessonAction &a : d.actions)
            order << a.id;
        // Numbers, not texts; equal times keep document order; an unreadable time goes last.
        QCOMPARE(order, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                     QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("z")}));
        QVERIFY(std::isnan(d.actions.last().startTime));
    }

    // An action of unknown type keeps its place and its type name, but its points are not read.
    void unknownActionStaysInTheList()
    {
        const LessonDocument d =
            parse(QStringLiteral("<obj t1=\"5\" act=\"spiral\" name=\"s\"><po>1|1</po></obj>"));
        QCOMPARE(d.actions.size(), qsizetype(1));
        QCOMPARE(d.actions.first().type, QStringLiteral("spiral"));
        QVERIFY(d.actions.first().points.isEmpty());
    }

    void infoAndPlatform_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<int>("first"); // with three movies
        QTest::addColumn<bool>("mobile");
        // Fields after the size may be missing or unreadable and fall back one by one: scale to 1,
        // offset to the origin, first movie to 0. An offset needs both halves, so 10 with an empty
        // partner gives no offset. The platform is matched by exact case, so AIR is not mobile.
        QTest::newRow("full") << QStringLiteral("800|600|0,5|10|20|2") << QStringLiteral("air") << 0.5
                              << QPointF(10, 20) << 2 << true;
        QTest::newRow("three fields")
            << QStringLiteral("800|600|2") << QStringLiteral("web") << 2.0 << QPointF() << 0 << false;
        QTest::newRow("fifth empty") << QStringLiteral("800|600|1|10||1") << QStringLiteral("AIR") << 1.0
                                     << QPointF() << 1 << false;
        QTest::newRow("movie outside list")
            << QStringLiteral("800|600|1|||7") << QString() << 1.0 << QPointF() << 0 << false;
        QTest::newRow("unreadable scale")
            << QStringLiteral("800|600|big") << QStringLiteral("air") << 1.0 << QPointF() << 0 << true;
    }
    void infoAndPlatform()
    {
        QFETCH(QString, info);
        QFETCH(QString, platform);
        QFETCH(double, scale);
        QFETCH(QPointF, offset);
        QFETCH(int, first);
        QFETCH(bool, mobile);
        // A null platform leaves the attribute out altogether, which is a different input from an
        // attribute with an empty value.
        const QString attr = platform.isNull() ? QString() : QStringLiteral(" platform=\"%1\"").arg(platform);
        const LessonDocument d =
            LessonDocument::fromXml(QStringLiteral("<x><info%1>%2</info></x>").arg(attr, info));
        QVERIFY2(d.isValid(), qPrintable(d.error));
        QCOMPARE(d.info.width(), 800.0);
        QCOMPARE(d.info.height(), 600.0);
        QCOMPARE(d.info.movieScale(), scale);
        QCOMPARE(d.info.movieOffset(), offset);
        QCOMPARE(d.info.firstMovie(3), first);
        QCOMPARE(d.mobile, mobile);
    }

    // The forms include signs, leading zeros, bare points, exponents and surrounding blanks, and
    // digits beyond what a double holds exactly (whole numbers are exact up to 2^53, about
    // 9.007e15). A shortcut for simple numbers must not round differently there.
    void numbersReadAsTheFullConversionDoes_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *t : {"0",
                              "0.1",
                              "-0.5",
                              "+3",
                              "007",
                              "1.",
                              ".5",
                              "250.5",
                              "123456789012345",
                              "1234567890123456789",
                              "0.0000000000000000000001234",
                              "1e3",
                              "-2.5E-3",
                              "12a",
                              "-",
                              ".",
                              "1.2.3",
                              " 42 ",
                              "0x10",
                              "inf"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void numbersReadAsTheFullConversionDoes()
    {
        QFETCH(QString, text);
        bool ok = false;
        const double expected = text.trimmed().toDouble(&ok);
        const double got = LessonNumber::real(text);
        // Seventeen significant digits identify a double uniquely, so comparing the texts is an
        // exact test. QCOMPARE on the doubles themselves would let small differences through.
        if (ok)
            QCOMPARE(QByteArray::number(got, 'g', 17), QByteArray::number(expected, 'g', 17)); // exactly
        else
            QVERIFY(std::isnan(got));
    }

    // A colour that reads as a number gives that number as a 32-bit unsigned; only no number is
    // black. The comma of "255,0" is a decimal comma like any other.
    void colourReadsAsAnUnsignedNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("color");
        QTest::newRow("decimal digits") << QStringLiteral("16711680") << quint32(0xFF0000);
        QTest::newRow("decimal comma") << QStringLiteral("255,0") << quint32(255);
        // The fraction is cut off, not rounded: 65280,9 gives 65280, which is 0xFF00.
        QTest::newRow("fraction") << QStringLiteral("65280,9") << quint32(0xFF00);
        QTest::newRow("exponent") << QStringLiteral("1e3") << quint32(1000);
        // Values outside the range wrap modulo 2^32. So -1 becomes 4294967295, and 4294967551,
        // which is 2^32 + 255, becomes 255.
        QTest::newRow("negative") << QStringLiteral("-1") << quint32(0xFFFFFFFF);
        QTest::newRow("past 32 bits") << QStringLiteral("4294967551") << quint32(255);
        QTest::newRow("word") << QStringLiteral("red") << quint32(0);
        QTest::newRow("empty") << QString() << quint32(0);
    }
    void colourReadsAsAnUnsignedNumber()
    {
        QFETCH(QString, text);
        QFETCH(quint32, color);
        const LessonDocument d =
            parse(QStringLiteral("<obj t1=\"5\" act=\"line\" color=\"%1\"><po>1|1</po></obj>").arg(text));
        QVERIFY2(d.isValid(), qPrintable(d.error));
        QCOMPARE(d.actions.first().color, color);
    }

    void movieList()
    {
        // An empty field still gives one entry, with an empty address, so callers can take the
        // first entry without checking the size.
        QCOMPARE(movieListFromField(QString()).size(), qsizetype(1));
        QVERIFY(movieListFromField(QString()).first().url.isEmpty());
        const QList<MovieEntry> three =
            movieListFromField(QStringLiteral("http://h/a.swf,http://h/b.png,c.swf"));
        QCOMPARE(three.size(), qsizetype(3));
        QCOMPARE(three.at(1).url, QStringLiteral("http://h/b.png"));
    }
};

// Supplies main with a core application only, so the tests run without a display. The moc output
// is included after it because the class with Q_OBJECT is defined in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestLessonDocument)
#include "tst_lessondocument.moc"
