#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

// The stored files of one drawn lesson, in their fixed order: the document (video), the narration
// (audio), then one movie per entry of swf split at ",". Each file lies directly in the storage
// folder under the sanitised last segment of its address.
struct LessonFile
{
    QString address;    // where it is fetched from
    QString storedName; // folder + file name, relative to the private storage; null when the
                        // address names no file (empty, ends in "/", or refused by the sanitiser)
};

namespace LessonFiles {
// The storage folder of downloaded lessons, relative to the private storage.
inline QString folder()
{
    return QStringLiteral("qor/");
}

QList<LessonFile> fileSet(const QString &video, const QString &audio, const QString &swf);
// The stored names of the set that name a file (null entries left out).
QStringList storedNames(const QString &video, const QString &audio, const QString &swf);
} // namespace LessonFiles

class QORDatabase;
class QObject;

namespace LessonFiles {
// The stored names of an offline row or question record (its video, audio and swf).
QStringList storedNamesOf(const QVariantMap &record);
// Whether every file of the record's set lies in the storage folder: a lesson with a missing file
// (or an entry that names none) is not stored, whatever its row says.
bool isComplete(const QVariantMap &record);
// Whether the record is a drawn lesson that can be downloaded: every file of its set (document,
// narration and each movie) is given and names a file. Anything else would fail for certain.
bool isDownloadable(const QVariantMap &record);
// Whether two offline rows agree in every column of the table (numbers compared by value).
bool sameRow(const QVariantMap &a, const QVariantMap &b);

// Deletes the given stored files, except those that a row of the offline table other than the rows
// of keepId still names: two lessons may share a file, and a stored lesson keeps its files. With a
// null keepId every row protects its files; keepId may also be one row itself (a QVariantMap). When the table
// cannot be read, nothing is deleted. The deletion belongs to the database, not to the caller: it happens
// also when the caller is gone.
void removeUnshared(QORDatabase *db, const QStringList &names, const QVariant &exceptRowsOf);
// The same, then done() once the files are gone (or kept for an unreadable table), unless owner is
// destroyed by then.
void removeUnshared(QORDatabase *db, const QStringList &names, const QVariant &exceptRowsOf,
                    const QObject *owner, std::function<void()> done);
} // namespace LessonFiles
