#pragma once

#include <QHash>
#include <QList>
#include <QString>

// An XML file as a tree of elements. Attributes in the Android namespace are keyed "android:name",
// whatever prefix the file gives that namespace.
struct XmlElement
{
    QString name;
    QHash<QString, QString> attributes;
    QList<XmlElement> children;
    QString text;

    QString attribute(const QString &key) const { return attributes.value(key); }
    // Direct children named name.
    QList<const XmlElement *> all(const QString &name) const;
    // Every element named name below this one, at any depth.
    QList<const XmlElement *> find(const QString &name) const;

    // The root element, or an empty name and error set.
    static XmlElement read(const QString &path, QString *error);
};
