/*
 * Splits a raw query into decoded name and value pairs, kept in one list in the order sent, which
 * each lookup scans.
 */
#include "queryitems.h"

namespace {
QString decodePart(QByteArray part)
{
    // The '+' signs go first: after percent-decoding, the '+' from "a%2Bb" would wrongly become a
    // space too.
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}
} // namespace

QueryItems::QueryItems(const QByteArray &rawQuery)
{
    for (const QByteArray &item : rawQuery.split('&')) {
        if (item.isEmpty())
            continue;
        // Splitting comes before decoding, so an encoded "%3D" cannot split an item, and "a=b=c"
        // gives the value "b=c".
        const qsizetype eq = item.indexOf('=');
        if (eq < 0)
            m_items.append({decodePart(item), QString()});
        else
            m_items.append({decodePart(item.left(eq)), decodePart(item.mid(eq + 1))});
    }
}

bool QueryItems::has(const QString &name) const
{
    for (const auto &i : m_items) {
        if (i.first == name)
            return true;
    }
    return false;
}

QString QueryItems::value(const QString &name) const
{
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items[i].first == name)
            return m_items[i].second;
    }
    return {};
}

QStringList QueryItems::values(const QString &name) const
{
    QStringList out;
    for (const auto &i : m_items) {
        if (i.first == name)
            out.append(i.second);
    }
    return out;
}

QJsonArray QueryItems::toJson() const
{
    QJsonArray out;
    for (const auto &i : m_items)
        out.append(QJsonArray{i.first, i.second});
    return out;
}
