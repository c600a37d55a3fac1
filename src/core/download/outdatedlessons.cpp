#include "download/outdatedlessons.h"

#include "config/logger.h"
#include "download/lessonfiles.h"
#include "screens/recordids.h"
#include "store/qordatabase.h"

#include <QJsonObject>
#include <QVariantMap>

namespace OutdatedLessons {

QJsonArray checkRows(const QVariantList &rows)
{
    QJsonArray body;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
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
    if (!reply.isArray())
        return;
    QVariantList remaining = rows;
    for (const QJsonValue &id : reply.toArray()) {
        for (qsizetype i = 0; i < remaining.size(); ++i) {
            const QVariantMap row = remaining.at(i).toMap();
            if (!RecordIds::same(id, row.value(QStringLiteral("id"))))
                continue;
            const QVariant rowId = row.value(QStringLiteral("id"));
            Logger::log("OutdatedLessons", "outdated", RecordIds::text(rowId));
            // The statements run in order, so each file check sees the rows removed before it.
            LessonFiles::removeUnshared(db, LessonFiles::storedNamesOf(row), rowId);
            db->delete_data(rowId);
            remaining.removeAt(i);
            break;
        }
    }
}

} // namespace OutdatedLessons
