/*
 * Turns the XML into nested QVariant values by recursive descent over one QXmlStreamReader. Each
 * reading function starts on an opening tag and must finish on the matching closing tag, so that
 * its caller goes on with the next sibling. Errors of content are raised on the reader itself,
 * like those of XML syntax, which stops all the loops, and read() reports both kinds in one place.
 */
#include "plistreader.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// Declared ahead because readDict() and readValue() call each other for nested values.
QVariant readValue(QXmlStreamReader &xml);

QVariant readDict(QXmlStreamReader &xml)
{
    QVariantMap map;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("key")) {
            xml.raiseError(QStringLiteral("dict holds <%1> where a key belongs").arg(xml.name()));
            return {};
        }
        const QString key = xml.readElementText();
        // Refused because insert() would silently replace the first value.
        if (map.contains(key)) {
            xml.raiseError(QStringLiteral("key %1 twice").arg(key));
            return {};
        }
        if (!xml.readNextStartElement()) {
            xml.raiseError(QStringLiteral("key %1 without a value").arg(key));
            return {};
        }
        map.insert(key, readValue(xml));
    }
    return map;
}

QVariant readValue(QXmlStreamReader &xml)
{
    const QStringView name = xml.name();
    if (name == QLatin1String("dict"))
        return readDict(xml);
    if (name == QLatin1String("array")) {
        QVariantList list;
        while (xml.readNextStartElement())
            list << readValue(xml);
        return list;
    }
    if (name == QLatin1String("string"))
        return xml.readElementText();
    if (name == QLatin1String("integer") || name == QLatin1String("real")) {
        bool ok = false;
        const QString text = xml.readElementText();
        const double v = text.toDouble(&ok);
        // What is returned after this no longer matters, since read() discards the result on any
        // error.
        if (!ok)
            xml.raiseError(QStringLiteral("not a number: %1").arg(text));
        return name == QLatin1String("integer") ? QVariant(qint64(v)) : QVariant(v);
    }
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool v = name == QLatin1String("true");
        xml.skipCurrentElement();
        return v;
    }
    xml.raiseError(QStringLiteral("unknown element <%1>").arg(name));
    return {};
}

} // namespace

QVariant PlistReader::read(const QString &path)
{
    m_error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return {};
    }
    QXmlStreamReader xml(&file);
    QVariant top;
    if (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("plist") || !xml.readNextStartElement())
            xml.raiseError(QStringLiteral("no <plist> with a value"));
        else
            top = readValue(xml);
        if (!xml.hasError() && xml.readNextStartElement())
            xml.raiseError(QStringLiteral("more than one top value"));
    }
    // Reads to the end of the document, so that broken XML after the top value is also found.
    while (!xml.hasError() && !xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        m_error = QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
        return {};
    }
    return top;
}
