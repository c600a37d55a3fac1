/*
 * Keeps an unfinished transfer as a pair of files in one folder: the bytes received and a small
 * JSON record that says what they belong to. StreamToFile gets the pair for an address, reads the
 * record to decide whether it can continue, and writes or removes it as the transfer goes. The
 * tidy walks the same folder and removes either half of a pair that has lost the other.
 */
#include "download/partialfiles.h"

#include "store/filemanager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
const QLatin1String DATA_SUFFIX(".part");
const QLatin1String META_SUFFIX(".json");
} // namespace

namespace PartialFiles {

QString folder()
{
    return QStringLiteral("qor-partial/");
}

Entry entryFor(const QString &address)
{
    // Named by a digest of the address: any address gives a plain, fixed-length file name.
    const QString key =
        QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QDir dir(QDir(FileManager::privateStorage()).filePath(folder()));
    return {dir.filePath(key + DATA_SUFFIX), dir.filePath(key + META_SUFFIX)};
}

Meta readMeta(const QString &metaPath)
{
    QFile file(metaPath);
    // A missing, unreadable or oversized record gives a default Meta with no validator and total
    // -1, so isValid() is false and the transfer starts from zero.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return {};
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    Meta meta;
    meta.address = o.value(QLatin1String("address")).toString();
    meta.validator = o.value(QLatin1String("validator")).toString();
    // JSON numbers are doubles, exact for whole numbers up to 2^53. A missing or non-numeric total
    // becomes -1, which isValid() rejects.
    meta.total = qint64(o.value(QLatin1String("total")).toDouble(-1));
    return meta;
}

bool writeMeta(const QString &metaPath, const Meta &meta)
{
    QDir().mkpath(QFileInfo(metaPath).path());
    // The record is written to a temporary file and takes its name only in commit(), so a crash
    // midway leaves no half-written record. A failed write also makes commit() return false.
    QSaveFile file(metaPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject o{{QStringLiteral("address"), meta.address},
                        {QStringLiteral("validator"), meta.validator},
                        {QStringLiteral("total"), double(meta.total)}};
    file.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    return file.commit();
}

void remove(const Entry &entry)
{
    QFile::remove(entry.dataPath);
    QFile::remove(entry.metaPath);
}

int tidy(const QDateTime &now, qint64 maxAgeMs)
{
    const QDir dir(QDir(FileManager::privateStorage()).filePath(folder()));
    int removed = 0;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString name = info.fileName();
        if (name.endsWith(DATA_SUFFIX)) {
            const QString meta = dir.filePath(name.chopped(DATA_SUFFIX.size()) + META_SUFFIX);
            // A file written eight days ago is 691200000 ms old, above the default limit of
            // 604800000. A modification time in the future gives a negative age and does not count
            // as old.
            const bool old = info.lastModified().msecsTo(now) > maxAgeMs;
            if (old || !readMeta(meta).isValid()) {
                removed += QFile::remove(info.filePath()) ? 1 : 0;
                removed += QFile::remove(meta) ? 1 : 0;
            }
        } else if (name.endsWith(META_SUFFIX)) {
            // The listing was taken before the loop, so this record may already have gone together
            // with its data. The removal then fails and adds nothing, and no file is counted
            // twice.
            if (!QFileInfo::exists(dir.filePath(name.chopped(META_SUFFIX.size()) + DATA_SUFFIX)))
                removed += QFile::remove(info.filePath()) ? 1 : 0;
        } else {
            // Nothing else belongs here.
            removed += QFile::remove(info.filePath()) ? 1 : 0;
        }
    }
    return removed;
}

} // namespace PartialFiles
