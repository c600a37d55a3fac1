/*
 * Makes the test narration and offers the sources and helpers that the narration benchmarks share.
 * The ten-minute MP3 is built by a shell pipeline on first use and read from the temporary folder
 * afterwards; a failure returns empty bytes and leaves its message in a shared string, which
 * callers fetch with error(). The two sources cut each request to what is left of their length, so
 * a short count tells a reader that the end is reached. decode reads any source block by block
 * into one interleaved stereo buffer.
 */
#include "narrationworkload.h"

#include "config/logger.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace NarrationWorkload {
namespace {
// Holds the last failure; a later success does not clear it, so it means something only after an
// empty result.
QString g_error;

QString fixture(const QString &name)
{
    return QStringLiteral(QOR_SOURCE_TREE "/tests/data/audio/") + name;
}
} // namespace

QString error()
{
    return g_error;
}

QByteArray tenMinutes(bool mono22k)
{
    const QString dir = QDir::temp().absoluteFilePath(QStringLiteral("qor-bench"));
    QDir().mkpath(dir);
    const QString file = dir + (mono22k ? QStringLiteral("/narration-10min-22k-mono.mp3")
                                        : QStringLiteral("/narration-10min-44k-stereo.mp3"));
    if (!QFile::exists(file)) {
        // 7.4 s said 82 times: just over ten minutes, cut to exactly 600 s.
        const QString lame = mono22k ? QStringLiteral("lame --quiet --resample 22.05 -m m -b 64")
                                     : QStringLiteral("lame --quiet --resample 44.1 -b 64");
        // Written under a .part name and renamed at the end, because any file with the final name
        // is taken as finished by the next run.
        const QString script =
            QStringLiteral("set -e; sox '%1' -t wav - repeat 81 trim 0 600 | %2 - '%3.part'; "
                           "mv '%3.part' '%3'")
                .arg(fixture(QStringLiteral("sentence-44k-stereo.mp3")), lame, file);
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
        // Waits up to five minutes; a shell that could not start also ends up here.
        if (!p.waitForFinished(300000) || p.exitCode() != 0) {
            g_error =
                QStringLiteral("cannot make the narration: ") + QString::fromUtf8(p.readAllStandardError());
            return {};
        }
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        g_error = QStringLiteral("cannot read ") + file;
        return {};
    }
    return f.readAll();
}

void quietLog()
{
    Logger::setSink([](const QString &) {});
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field counts resident pages, hence the page size.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

int PcmSource::read(qint64 frame, float *out, int frames)
{
    const qint64 n = std::clamp<qint64>(length() - frame, 0, frames);
    std::memcpy(out, m_frames.data() + frame * 2, size_t(n) * 2 * sizeof(float));
    return int(n);
}

int LimitedSource::read(qint64 frame, float *out, int frames)
{
    // With a limit of 2,646,000 frames, a request for 8192 at 2,637,824 is cut to 8176; from the
    // limit on it gives 0.
    const qint64 n = std::clamp<qint64>(m_length - frame, 0, frames);
    return n > 0 ? m_source->read(frame, out, int(n)) : 0;
}

std::vector<float> decode(NarrationSource &source, qint64 frames)
{
    frames = std::min(frames, source.length());
    std::vector<float> all(size_t(frames) * 2);
    qint64 at = 0;
    while (at < frames) {
        const int n = source.read(at, all.data() + at * 2, int(std::min<qint64>(8192, frames - at)));
        if (n <= 0)
            break;
        at += n;
    }
    // Drops the unfilled tail when the source ended early.
    all.resize(size_t(at) * 2);
    return all;
}
} // namespace NarrationWorkload
