/*
 * Loads an XML file into a tree of elements and looks elements up by name. One stream reader is
 * passed down through the recursion, which builds a parent around its finished children. The
 * lookups return pointers into the tree, so they hold only while the tree lives unchanged.
 */
#include "xmltree.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

const QString kAndroidNamespace = QStringLiteral("http://schemas.android.com/apk/res/android");

// Expects the reader on a start tag and leaves it on the matching end tag, which lets the caller's
// loop go on with the next sibling.
XmlElement readElement(QXmlStreamReader &xml)
{
    XmlElement e;
    e.name = xml.name().toString();
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        const QString key = a.namespaceUri() == kAndroidNamespace
                                ? QStringLiteral("android:") + a.name().toString()
                                : a.qualifiedName().toString();
        e.attributes.insert(key, a.value().toString());
    }
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement())
            e.children << readElement(xml);
        else if (xml.isCharacters())
            e.text += xml.text();
        else if (xml.isEndElement())
            break;
    }
    // Drops the indentation around child elements, which the parser also reports as characters.
    e.text = e.text.trimmed();
    return e;
}

void collect(const XmlElement &e, const QString &name, QList<const XmlElement *> &out)
{
    for (const XmlElement &c : e.children) {
        if (c.name == name)
            out << &c;
        // Goes on below a match too, so nested elements of the same name are found, outer one
        // first.
        collect(c, name, out);
    }
}

} // namespace

QList<const XmlElement *> XmlElement::all(const QString &n) const
{
    QList<const XmlElement *> out;
    for (const XmlElement &c : children)
        if (c.name == n)
            out << &c;
    return out;
}

QList<const XmlElement *> XmlElement::find(const QString &n) const
{
    QList<const XmlElement *> out;
    collect(*this, n, out);
    return out;
}

XmlElement XmlElement::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QXmlStreamReader xml(&file);
    XmlElement root;
    if (xml.readNextStartElement())
        root = readElement(xml);
    // Reads past the root so that an error after it is noticed too.
    while (!xml.hasError() && !xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        *error = QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
        return {};
    }
    return root;
}
