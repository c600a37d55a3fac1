/*
 * Turns a lesson's transport text into a canvas description and a list of timed actions, and
 * converts between that text and plain XML. The fromTransport overloads check size and key, then
 * let parseXml pull decoded text through a TransportDevice; fromXml feeds the same parser from a
 * string. parseXml hands each action element to readObj and sorts the actions at the end. Failures
 * are reported in the error field or through an error pointer, and a failed read carries no partly
 * read actions. base64ToString and stringToBase64 do the whole conversion in memory and must
 * mirror each other's order of steps.
 */
#include "lessondocument.h"

#include "lessonnumber.h"
#include "transportdevice.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kTrue = QStringLiteral("true");

double attributeNumber(const QXmlStreamAttributes &attrs, QLatin1StringView name)
{
    return LessonNumber::real(attrs.value(name));
}

double fieldNumber(const QList<QStringView> &fields, int i)
{
    // A field that is absent gives NaN, while one that is present but blank reads as 0: "10|20||5"
    // has a width of 0, and "10|20" has a width of NaN.
    if (i >= fields.size())
        return std::numeric_limits<double>::quiet_NaN();
    return LessonNumber::real(fields.at(i));
}

// The text of the current element (child elements skipped), into a reused buffer.
QStringView elementText(QXmlStreamReader &xml, QString &buffer)
{
    // Resizing to 0 instead of assigning a new string lets the buffer's memory serve the next
    // element. The returned view points into the buffer, so it must be used up before the next
    // call.
    buffer.resize(0);
    for (;;) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            buffer.append(xml.text());
            break;
        case QXmlStreamReader::StartElement:
            xml.skipCurrentElement();
            break;
        case QXmlStreamReader::EndElement:
        // Broken or truncated XML must end the loop as well, as no end element would come;
        // parseXml later finds the error on the reader.
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EndDocument:
            return buffer;
        default:
            break;
        }
    }
}

// Takes the first two fields and ignores the rest, so "12.5|40|9" is (12.5, 40). Without a bar, y
// is NaN rather than 0, which keeps a missing coordinate apart from a real one. Searching for the
// bars avoids building a list for each point.
QPointF readPoint(QStringView text)
{
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0)
        return {LessonNumber::real(text), std::numeric_limits<double>::quiet_NaN()};
    QStringView second = text.mid(bar + 1);
    const qsizetype next = second.indexOf(u'|');
    if (next >= 0)
        second = second.left(next);
    return {LessonNumber::real(text.left(bar)), LessonNumber::real(second)};
}

// The reader must stand on the action's start element and is left on its end element. Attributes
// are taken first, since moving on to the children replaces them. A missing number attribute reads
// as 0.
LessonAction readObj(QXmlStreamReader &xml, double speed, QString &buffer)
{
    LessonAction a;
    const QXmlStreamAttributes attrs = xml.attributes();
    a.startTime = attributeNumber(attrs, QLatin1StringView("t1")) / 1000;
    // Only the duration is scaled by speed: 3000 ms at speed 1.5 lasts 2 seconds. The start time
    // stays on the narration's time line.
    a.duration = attributeNumber(attrs, QLatin1StringView("t2")) / 1000 / speed;
    a.setType(attrs.value(QLatin1StringView("act")).toString());
    a.id = attrs.value(QLatin1StringView("name")).toString();
    a.dashed = attrs.value(QLatin1StringView("dashed")).toString();
    a.fill = attrs.value(QLatin1StringView("fill")).toString();
    a.highlight = attrs.value(QLatin1StringView("hl")).toString();
    a.color = LessonNumber::color(attrs.value(QLatin1StringView("color")));
    a.size = attributeNumber(attrs, QLatin1StringView("thc"));

    using Kind = LessonAction::Kind;
    // These ranges rest on the order of the Kind enumerators: Line to Rectangle take points,
    // Circle takes a box, and Delete onwards takes a target. Other matches none, so its children
    // are skipped. A new enumerator must be placed with this in mind.
    const bool points = a.kind >= Kind::Line && a.kind <= Kind::Rectangle;
    const bool circle = a.kind == Kind::Circle;
    const bool target = a.kind >= Kind::Delete;
    bool haveRect = false;
    bool haveId = false;
    // Each branch has to consume its child up to the end element; otherwise the next call would
    // descend into that child instead of reaching its sibling. For the box and the target the
    // first child counts and later ones are skipped.
    while (xml.readNextStartElement()) {
        const QStringView child = xml.name();
        if (points && child == QLatin1String("po")) {
            a.points.append(readPoint(elementText(xml, buffer)));
        } else if (circle && !haveRect && child == QLatin1String("rect")) {
            // The fields are views into this string, so it has to outlive them; a temporary would
            // leave them dangling.
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            const QList<QStringView> f = QStringView(text).split(u'|');
            a.rectangle = QRectF(fieldNumber(f, 0), fieldNumber(f, 1), fieldNumber(f, 2), fieldNumber(f, 3));
            haveRect = true;
        } else if (target && !haveId && child == QLatin1String("id")) {
            a.objectID = xml.readElementText(QXmlStreamReader::SkipChildElements);
            haveId = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    if (circle && !haveRect) {
        // A default rectangle would be all zeros and look like a real, empty box; NaN marks it as
        // not given.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        a.rectangle = QRectF(nan, nan, nan, nan);
    }
    // The points stay for the whole lesson: the room their list grew by would be a third more.
    a.points.squeeze();
    return a;
}

// The parse proper, on a reader over the text with its commas already made points.
LessonDocument parseXml(QXmlStreamReader &xml, double speed, const std::stop_token &stop = {})
{
    LessonDocument doc;
    QString buffer;
    bool haveInfo = false;
    // The first call enters the root element, whatever its name, and the inner loop then walks its
    // direct children.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            // Checked once per child element, so a stop takes effect after the current action. A
            // fresh document is returned to leave out the actions read so far.
            if (stop.stop_requested()) {
                LessonDocument stopped;
                stopped.error = QStringLiteral("reading stopped");
                return stopped;
            }
            if (xml.name() == QLatin1String("obj")) {
                doc.actions.append(readObj(xml, speed, buffer));
            } else if (!haveInfo && xml.name() == QLatin1String("info")) {
                // The attribute has to be read before the text, because reading the text moves the
                // reader off the start element.
                doc.mobile = xml.attributes().value(QLatin1StringView("platform")) == QLatin1String("air");
                doc.info = CanvasInfo(xml.readElementText(QXmlStreamReader::SkipChildElements).split(u'|'));
                haveInfo = true;
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError()) {
        // An error may come after many good actions; resetting the document drops them, so that an
        // invalid document holds none.
        doc = LessonDocument();
        doc.error =
            QStringLiteral("document is no XML: %1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber());
        return doc;
    }
    if (!haveInfo || !doc.info.hasUsableSize()) {
        doc = LessonDocument();
        doc.error = haveInfo ? QStringLiteral("document's info has no usable canvas size")
                             : QStringLiteral("document has no info");
        return doc;
    }
    // NaN start times go last; equal times keep document order.
    std::stable_sort(doc.actions.begin(), doc.actions.end(),
                     [](const LessonAction &a, const LessonAction &b) {
                         // Ranks NaN above all numbers and equal to itself, which gives the
                         // consistent order the sort requires; a plain < would call NaN equal to
                         // every number.
                         if (std::isnan(a.startTime))
                             return false;
                         return std::isnan(b.startTime) || a.startTime < b.startTime;
                     });
    return doc;
}

} // namespace

std::optional<std::pair<int, int>> documentKeyPositions(const QString &key, QString *error)
{
    const QStringList fields = key.split(u'|');
    bool ok1 = false;
    bool ok2 = false;
    // value() gives an empty string for a missing field, which then fails to convert, so a short
    // key needs no earlier check. Fields after the second are ignored: "5|9|x|y" gives 5 and 9.
    const int p1 = fields.value(0).toInt(&ok1);
    const int p2 = fields.value(1).toInt(&ok2);
    if (fields.size() < 2 || !ok1 || !ok2 || p1 < 0 || p2 < 0) {
        if (error)
            *error = QStringLiteral("document key has no two positions");
        return std::nullopt;
    }
    return std::make_pair(p1, p2);
}

std::optional<QString> base64ToString(const QString &received, const QString &key, QString *error)
{
    const auto positions = documentKeyPositions(key, error);
    if (!positions)
        return std::nullopt;
    QString text = received.trimmed();
    const auto [p1, p2] = *positions;
    // The second position counts in the text after the first removal, so the order matters. With
    // positions 1 and 3, "QyUJxD" becomes "QUJxD" and then "QUJD". A position past the end removes
    // nothing.
    if (p1 < text.size())
        text.remove(p1, 1);
    if (p2 < text.size())
        text.remove(p2, 1);

    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    bool ascii = true;
    for (QChar c : std::as_const(text))
        ascii = ascii && c.unicode() < 0x80;
    if (!ascii || !decoded) {
        if (error)
            *error = QStringLiteral("document is no Base64 text");
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = utf8.decode(*decoded);
    if (utf8.hasError()) {
        if (error)
            *error = QStringLiteral("document is no UTF-8 text");
        return std::nullopt;
    }
    return result;
}

std::optional<QString> stringToBase64(const QString &text, const QString &key, QString *error)
{
    const auto positions = documentKeyPositions(key, error);
    if (!positions)
        return std::nullopt;
    const auto [p1, p2] = *positions;
    QString out = QString::fromLatin1(text.toUtf8().toBase64());
    // Inserting past the end would pad the text with blanks, so such keys are refused. The first
    // position may be one larger because it is used after the text has grown by one: 4 characters
    // allow p2 up to 4 and p1 up to 5.
    if (p2 > out.size() || p1 > out.size() + 1) {
        if (error)
            *error = QStringLiteral("document too short for the key");
        return std::nullopt;
    }
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Any character of the alphabet will do; vary it so the extra ones do not stand out.
    out.insert(p2, QLatin1Char(alphabet[(out.size() * 7 + p2) % 64]));
    // Goes in second, the reverse of the removal order in base64ToString, so that both positions
    // fall on the inserted characters again.
    out.insert(p1, QLatin1Char(alphabet[(out.size() * 11 + p1) % 64]));
    return out;
}

QList<MovieEntry> movieListFromField(const QString &swfField)
{
    QList<MovieEntry> list;
    // Empty parts are kept, so "a,,b" gives three entries and each keeps its place in the field.
    for (const QString &url : swfField.split(u','))
        list.append(MovieEntry{url, nullptr});
    return list;
}

LessonDocument LessonDocument::fromTransport(const QString &received, const QString &key, double speed)
{
    // Checked here as well as in the bytes form, so that an oversized text is refused before a
    // second buffer is allocated for it.
    if (received.size() > maxTransportSize) {
        LessonDocument doc;
        doc.error = QStringLiteral("document larger than %1 bytes").arg(maxTransportSize);
        return doc;
    }
    // Any character outside ASCII becomes a byte that is no Base64 either.
    QByteArray bytes(received.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < received.size(); ++i) {
        const char16_t c = received.at(i).unicode();
        bytes[i] = c < 0x80 ? char(c) : char(0x80);
    }
    return fromTransport(bytes, key, speed);
}

LessonDocument LessonDocument::fromTransport(const QByteArray &received, const QString &key, double speed,
                                             const std::stop_token &stop)
{
    LessonDocument doc;
    if (received.size() > maxTransportSize) {
        doc.error = QStringLiteral("document larger than %1 bytes").arg(maxTransportSize);
        return doc;
    }
    const auto positions = documentKeyPositions(key, &doc.error);
    if (!positions)
        return doc;
    // Decoded piece by piece as the reader asks: the whole XML text never exists at once.
    TransportDevice text(QByteArrayView(received).trimmed(), *positions);
    QXmlStreamReader reader(&text);
    doc = parseXml(reader, speed, stop);
    // The device's error replaces the parser's outcome: text that stops decoding midway can also
    // look like broken XML, and the decoding error names the actual cause.
    switch (text.error()) {
    case TransportDevice::Error::NotBase64:
        doc = LessonDocument();
        doc.error = QStringLiteral("document is no Base64 text");
        break;
    case TransportDevice::Error::NotUtf8:
        doc = LessonDocument();
        doc.error = QStringLiteral("document is no UTF-8 text");
        break;
    case TransportDevice::Error::None:
        break;
    }
    return doc;
}

LessonDocument LessonDocument::fromXml(const QString &text, double speed)
{
    if (text.size() > maxTransportSize) {
        LessonDocument doc;
        doc.error = QStringLiteral("document larger than %1 bytes").arg(maxTransportSize);
        return doc;
    }
    QString source = text;
    // Numbers are read with a decimal point, so "12,5" has to become "12.5". The replacement
    // covers the whole text, names included, so an action's name and a reference to it change
    // alike and still match.
    source.replace(u',', u'.');
    QXmlStreamReader xml(source);
    return parseXml(xml, speed);
}
