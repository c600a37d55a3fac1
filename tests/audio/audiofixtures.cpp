/*
 * Finds the MP3 fixtures on disk, looks up their expected length and rate, and drains a decoded
 * source into memory for comparison. A fixture that cannot be opened or is not listed ends the
 * whole run through qFatal, so callers have no error value to check.
 */
#include "audiofixtures.h"

#include "audio/mp3source.h"

#include <QDir>
#include <QFile>

namespace AudioFixtures {
QString path(const QString &name)
{
    // From the source tree; compiled in, so that the suites also run outside ctest.
    return QDir(QStringLiteral(QOR_AUDIO_FIXTURES)).absoluteFilePath(name);
}

QByteArray bytes(const QString &name)
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Only lines of exactly three fields count: name, frames, rate. The first match wins and other
// lines are passed over.
static QStringList framesLine(const QString &name)
{
    QFile file(path(QStringLiteral("frames.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("missing frames.txt");
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).simplified().split(QLatin1Char(' '));
        if (fields.size() == 3 && fields[0] == name)
            return fields;
    }
    qFatal("no frame count for %s", qPrintable(name));
}

qint64 sourceFrames(const QString &name)
{
    return framesLine(name)[1].toLongLong();
}

int sourceRate(const QString &name)
{
    return framesLine(name)[2].toInt();
}

std::vector<float> decodeAll(Mp3Source &source, int block)
{
    std::vector<float> all(size_t(source.length()) * 2);
    qint64 at = 0;
    while (at < source.length()) {
        const int n = source.read(at, all.data() + at * 2, block);
        if (n <= 0)
            break;
        at += n;
    }
    // Drops what was not read, so an early stop gives a shorter vector instead of a silent tail.
    all.resize(size_t(at) * 2);
    return all;
}
} // namespace AudioFixtures
