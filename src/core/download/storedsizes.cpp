/*
 * Works out the disk space of offline lessons in two steps. The rows are walked first, to measure
 * each distinct file once and to note which files lie under each node of a row's tree path; the
 * sums per node and the total come from those two tables.
 */
#include "download/storedsizes.h"

#include "download/lessonfiles.h"
#include "net/jsonvalues.h"
#include "store/filemanager.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStorageInfo>

StoredSizes StoredSizes::measure(const QJsonArray &rows)
{
    StoredSizes out;
    QHash<QString, qint64> fileSizes;
    QHash<QString, QSet<QString>> nodeFiles;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QStringList names = LessonFiles::storedNamesOf(row.toVariantMap());
        for (const QString &name : names) {
            if (!fileSizes.contains(name)) {
                const QFileInfo info(FileManager::resolve(name));
                // A missing file counts as 0 bytes and is remembered like the others, so it is not
                // looked up again.
                fileSizes.insert(name, info.isFile() ? info.size() : 0);
            }
        }
        const QJsonArray path =
            QJsonDocument::fromJson(row.value(QLatin1String("tree_path")).toString().toUtf8()).array();
        for (const QJsonValue &node : path) {
            // Each node on the path gets the row's files, so a parent includes its children. Two
            // lessons sharing a 3 MB file under one node add 3 MB, not 6; adding up the nodes can
            // therefore exceed the total.
            QSet<QString> &files = nodeFiles[JsonValues::text(node.toObject().value(QLatin1String("id")))];
            for (const QString &name : names)
                files.insert(name);
        }
    }
    for (auto it = fileSizes.cbegin(); it != fileSizes.cend(); ++it)
        out.total += it.value();
    for (auto it = nodeFiles.cbegin(); it != nodeFiles.cend(); ++it) {
        qint64 bytes = 0;
        for (const QString &name : it.value())
            bytes += fileSizes.value(name);
        out.byNode.insert(it.key(), bytes);
    }
    out.free = QStorageInfo(FileManager::privateStorage()).bytesAvailable();
    return out;
}
