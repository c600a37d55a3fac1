#pragma once

#include <QList>
#include <QString>

// The stored files of one drawn lesson, in their fixed order: the document (video), the narration
// (audio), then one movie per entry of swf split at ",". Each file lies directly in the storage
// folder under the sanitised last segment of its address.
struct LessonFile
{
    QString address;     // where it is fetched from
    QString storedName;  // folder + file name, relative to the private storage; null when the
                         // address names no file (empty, ends in "/", or refused by the sanitiser)
};

namespace LessonFiles {
// The storage folder of downloaded lessons, relative to the private storage.
inline QString folder() { return QStringLiteral("qor/"); }

QList<LessonFile> fileSet(const QString &video, const QString &audio, const QString &swf);
// The stored names of the set that name a file (null entries left out).
QStringList storedNames(const QString &video, const QString &audio, const QString &swf);
} // namespace LessonFiles
