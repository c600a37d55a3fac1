#include "download/lessonfiles.h"

#include "store/storedname.h"

#include <QStringList>

namespace LessonFiles {

static LessonFile entry(const QString &address)
{
    const QString name = storedFileName(address);
    return {address, name.isNull() ? QString() : folder() + name};
}

QList<LessonFile> fileSet(const QString &video, const QString &audio, const QString &swf)
{
    QList<LessonFile> set{entry(video), entry(audio)};
    for (const QString &movie : swf.split(QLatin1Char(',')))
        set.append(entry(movie));
    return set;
}

QStringList storedNames(const QString &video, const QString &audio, const QString &swf)
{
    QStringList names;
    for (const LessonFile &f : fileSet(video, audio, swf)) {
        if (!f.storedName.isNull())
            names.append(f.storedName);
    }
    return names;
}

} // namespace LessonFiles

#include "store/filemanager.h"
#include "store/qordatabase.h"

#include <QFileInfo>
#include <QSet>
#include <QVariantMap>

namespace LessonFiles {

QStringList storedNamesOf(const QVariantMap &record)
{
    return storedNames(record.value(QStringLiteral("video")).toString(),
                       record.value(QStringLiteral("audio")).toString(),
                       record.value(QStringLiteral("swf")).toString());
}

bool isComplete(const QVariantMap &record)
{
    const QList<LessonFile> set = fileSet(record.value(QStringLiteral("video")).toString(),
                                          record.value(QStringLiteral("audio")).toString(),
                                          record.value(QStringLiteral("swf")).toString());
    for (const LessonFile &file : set) {
        const QString path = file.storedName.isNull() ? QString() : FileManager::resolve(file.storedName);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return false;
    }
    return true;
}

void removeUnshared(QORDatabase *db, const QStringList &names, const QVariant &exceptRowsOf)
{
    if (names.isEmpty())
        return;
    const qint64 except = QORDatabase::wholeNumber(QJsonValue::fromVariant(exceptRowsOf));
    const bool hasExcept = !exceptRowsOf.isNull();
    db->select_data(db, [names, except, hasExcept](const QORDatabase::Result &result) {
        if (!result.failed()) {
            QSet<QString> kept;
            for (const QVariant &row : result.list()) {
                const QVariantMap map = row.toMap();
                if (hasExcept && map.value(QStringLiteral("id")).toLongLong() == except)
                    continue;
                for (const QString &name : storedNamesOf(map))
                    kept.insert(name);
            }
            for (const QString &name : names) {
                if (!kept.contains(name))
                    FileManager::deleteFile(name);
            }
        }
    });
}

} // namespace LessonFiles
