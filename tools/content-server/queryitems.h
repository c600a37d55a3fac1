#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>

// The items of a form-encoded query ("a=1&b=%C3%A7+x&log"), decoded as UTF-8 with '+' read as a
// space, in the order sent. Names may repeat: the view log carries "os" twice.
class QueryItems
{
public:
    QueryItems() = default;
    explicit QueryItems(const QByteArray &rawQuery);

    bool has(const QString &name) const;
    // The last value of the name (a later "os" overrides the base address's one), or empty.
    QString value(const QString &name) const;
    QStringList values(const QString &name) const;
    const QList<QPair<QString, QString>> &items() const { return m_items; }
    // [[name, value], ...] for the received log.
    QJsonArray toJson() const;

private:
    QList<QPair<QString, QString>> m_items;
};
