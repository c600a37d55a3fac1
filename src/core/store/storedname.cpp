#include "store/storedname.h"

QString storedFileName(const QString &address)
{
    const QString name = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    if (name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0')))
        return {};
    return name;
}
