/*
 * Turns the address fields of a lesson into file entries, each with a local name where the address
 * gives one. storedNames() filters the list that fileSet() builds, so both keep the same order.
 */
#include "store/lessonfiles.h"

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
    // Empty parts are kept: "a,,b" gives three entries, and an empty swf still gives one.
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
