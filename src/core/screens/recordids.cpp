/*
 * Brings ids from JSON or variants to one text form and compares them first as text, then as
 * numbers, so 12 and "12" match.
 */
#include "screens/recordids.h"

#include <cmath>

namespace RecordIds {

static QString numberText(double d)
{
    // Whole values below 9e15 fit both a double and qint64 exactly: 12.0 gives "12", while 1.5
    // goes on to the general form.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 17);
}

QString text(const QJsonValue &id)
{
    if (id.isDouble())
        return numberText(id.toDouble());
    if (id.isString())
        return id.toString();
    if (id.isBool())
        return id.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

QString text(const QVariant &id)
{
    return text(QJsonValue::fromVariant(id));
}

bool same(const QJsonValue &a, const QVariant &b)
{
    // A null id matches nothing, not even another null one, though both would read as empty text.
    if (a.isNull() || a.isUndefined() || b.isNull())
        return false;
    const QString left = text(a).trimmed();
    const QString right = text(b).trimmed();
    if (left == right)
        return true;
    // "12" and 12.0 and "12.0": compare as numbers when both read as numbers.
    bool okLeft = false;
    bool okRight = false;
    const double l = left.toDouble(&okLeft);
    const double r = right.toDouble(&okRight);
    return okLeft && okRight && l == r;
}

} // namespace RecordIds
