#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

// Ids arrive as numbers or texts; a number and its decimal text name the same record.
namespace RecordIds {
// The id as the text sent in a request: numbers in decimal without a fraction part when whole.
QString text(const QJsonValue &id);
QString text(const QVariant &id);
bool same(const QJsonValue &a, const QVariant &b);
} // namespace RecordIds
