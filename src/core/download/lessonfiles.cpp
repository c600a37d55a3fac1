/*
 * Works out which stored files belong to a lesson and deletes them without taking files from other
 * lessons. Everything rests on fileSet(), which turns the video, audio and swf addresses into
 * stored names. Deletion needs the offline table, so it happens in the callback of a query, once
 * the names still in use are known.
 */
#include "download/lessonfiles.h"

#include "store/storedname.h"

#include <QStringList>

namespace LessonFiles {

static LessonFile entry(const QString &address)
{
    // The name stays null instead of becoming the bare folder, which is what callers test for.
    const QString name = storedFileName(address);
    return {address, name.isNull() ? QString() : folder() + name};
}

QList<LessonFile> fileSet(const QString &video, const QString &audio, const QString &swf)
{
    QList<LessonFile> set{entry(video), entry(audio)};
    // Empty parts are kept: "a.swf,,b.swf" gives three movies, the middle one without a name, and
    // an empty swf gives one such entry. isComplete() and isDownloadable() are then false.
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

#include "net/jsonvalues.h"
#include "store/filemanager.h"
#include "store/qordatabase.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>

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
        // A single missing file makes the lesson incomplete, and a directory of the same name does
        // not count as the file.
        const QString path = file.storedName.isNull() ? QString() : FileManager::resolve(file.storedName);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return false;
    }
    return true;
}

bool sameRow(const QVariantMap &a, const QVariantMap &b)
{
    for (const QString &column : QORDatabase::columns()) {
        // Both sides go through JSON to text, so their QVariant types need not match. A column
        // absent from both maps counts as equal.
        if (JsonValues::text(QJsonValue::fromVariant(a.value(column))) !=
            JsonValues::text(QJsonValue::fromVariant(b.value(column))))
            return false;
    }
    return true;
}

bool isDownloadable(const QVariantMap &record)
{
    if (record.value(QStringLiteral("solved_type")).toString() != QLatin1String("tamiro"))
        return false;
    const QList<LessonFile> set = fileSet(record.value(QStringLiteral("video")).toString(),
                                          record.value(QStringLiteral("audio")).toString(),
                                          record.value(QStringLiteral("swf")).toString());
    return std::all_of(set.cbegin(), set.cend(), [](const LessonFile &f) { return !f.storedName.isNull(); });
}

void removeUnshared(QORDatabase *db, const QStringList &names, const QVariant &exceptRowsOf)
{
    removeUnshared(db, names, exceptRowsOf, nullptr, {});
}

void removeUnshared(QORDatabase *db, const QStringList &names, const QVariant &exceptRowsOf,
                    const QObject *owner, std::function<void()> done)
{
    // Null when no owner was given as well as when it has been destroyed; done() is not called in
    // either case.
    QPointer<const QObject> caller(owner);
    auto finish = [caller, done = std::move(done)] {
        if (done && caller)
            done();
    };
    if (names.isEmpty()) {
        // Posted instead of called, so done() does not run inside this call. With owner as its
        // context the timer is dropped if owner goes first.
        if (owner)
            QTimer::singleShot(0, owner, finish);
        return;
    }
    // Either an id, whose rows are left out, or one row itself (its every column).
    const bool exceptRow = exceptRowsOf.typeId() == QMetaType::QVariantMap;
    const QVariantMap row = exceptRow ? exceptRowsOf.toMap() : QVariantMap();
    const QJsonValue except = QJsonValue::fromVariant(QORDatabase::idValue(exceptRowsOf));
    // Lets a null argument leave out no row, without comparing ids against null.
    const bool hasExcept = !exceptRowsOf.isNull();
    db->select_data(db, [names, except, hasExcept, exceptRow, row,
                         finish](const QORDatabase::Result &result) {
        if (!result.failed()) {
            // The names used by the rows that are not left out. If "qor/a.swf" and "qor/b.swf" are
            // to go and another row lists b.swf, only "qor/a.swf" is deleted.
            QSet<QString> kept;
            for (const QVariant &stored : result.list()) {
                const QVariantMap map = stored.toMap();
                // A row given as a map is recognised by its content, so exact duplicates of it are
                // left out too and do not protect the files.
                if (exceptRow
                        ? sameRow(map, row)
                        : hasExcept && JsonValues::sameId(
                                           QJsonValue::fromVariant(map.value(QStringLiteral("id"))), except))
                    continue;
                for (const QString &name : storedNamesOf(map))
                    kept.insert(name);
            }
            for (const QString &name : names) {
                if (!kept.contains(name))
                    FileManager::deleteFile(name);
            }
        }
        // Reached after a failed read too, so a caller that waits for done() can go on.
        finish();
    });
}

} // namespace LessonFiles
