/*
 * Builds the update question for the stored lessons and acts on the reply. The rows that went into
 * checkRows() are matched in remove() against the reported ids; for each match a file removal is
 * requested and then the row is deleted.
 */
#include "download/outdatedlessons.h"

#include "config/logger.h"
#include "download/lessonfiles.h"
#include "net/jsonvalues.h"
#include "net/replies.h"
#include "store/qordatabase.h"

#include <QJsonObject>
#include <QVariantMap>

namespace OutdatedLessons {

QJsonArray checkRows(const QVariantList &rows)
{
    QJsonArray body;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        // The id goes through as a JSON value of its own type, while the addresses are sent as
        // text, empty if the row has none.
        body.append(
            QJsonObject{{QStringLiteral("id"), QJsonValue::fromVariant(map.value(QStringLiteral("id")))},
                        {QStringLiteral("swf"), map.value(QStringLiteral("swf")).toString()},
                        {QStringLiteral("video"), map.value(QStringLiteral("video")).toString()},
                        {QStringLiteral("audio"), map.value(QStringLiteral("audio")).toString()}});
    }
    return body;
}

void remove(QORDatabase *db, const QVariantList &rows, const QJsonValue &reply)
{
    // A working copy from which handled rows are taken, so a row is handled once even if the reply
    // repeats its id.
    QVariantList remaining = rows;
    for (const QJsonValue &id : Replies::checkUpdate(reply)) {
        for (qsizetype i = 0; i < remaining.size(); ++i) {
            const QVariantMap row = remaining.at(i).toMap();
            const QVariant rowId = row.value(QStringLiteral("id"));
            if (!JsonValues::sameId(id, QJsonValue::fromVariant(rowId)))
                continue;
            Logger::log("OutdatedLessons", "outdated", JsonValues::text(QJsonValue::fromVariant(rowId)));
            // The statements run in order, so each file check sees the rows removed before it.
            LessonFiles::removeUnshared(db, LessonFiles::storedNamesOf(row), rowId);
            // The file check requested above still finds this row in the table, which is why rowId
            // is passed to it as the exception.
            db->delete_data(rowId);
            remaining.removeAt(i);
            break;
        }
    }
}

} // namespace OutdatedLessons
