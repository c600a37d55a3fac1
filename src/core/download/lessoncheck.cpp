/*
 * Loads a stored document whole and returns the parser's error text, after a size test that keeps
 * an oversized file out of memory.
 */
#include "download/lessoncheck.h"

#include "lesson/lessondocument.h"

#include <QFile>

QString checkLessonDocument(const QString &path, const QString &documentKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read");
    if (file.size() > LessonDocument::maxTransportSize)
        return QStringLiteral("too large");
    const LessonDocument document =
        LessonDocument::fromTransport(QString::fromUtf8(file.readAll()), documentKey);
    return document.error;
}
