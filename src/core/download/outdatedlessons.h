#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QVariantList>

class QORDatabase;

// The update check of downloaded lessons: what the content service is told about each stored
// lesson, and the removal of the lessons it reports as outdated.
namespace OutdatedLessons {
// One entry per offline row: its id and the addresses of its files.
QJsonArray checkRows(const QVariantList &rows);
// Removes every row whose id the reply lists, with the files of its set that no other row names.
// A reply that is no array removes nothing.
void remove(QORDatabase *db, const QVariantList &rows, const QJsonValue &reply);
} // namespace OutdatedLessons
