#include "store/storedname.h"

// Whether the name begins with "X:" where X is empty or scheme-like (letters, digits, "+", "-",
// "."): QDir::filePath() takes such a name as absolute and leaves the folder out.
static bool hasPlacePrefix(const QString &name)
{
    for (const QChar c : name) {
        if (c == u':')
            return true;
        const char16_t u = c.unicode();
        const bool schemeChar = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                                (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
        if (!schemeChar)
            return false;
    }
    return false;
}

QString storedFileName(const QString &address)
{
    const QString name = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    if (name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0')))
        return {};
    if (hasPlacePrefix(name))
        return {};
    return name;
}
