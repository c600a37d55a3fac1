// Peak resident memory while a lesson document is read, against the size of its transport text
// (the bytes the loader queue holds anyway), and what the parsed document keeps after the read.
// One read per run of the executable, so that nothing freed earlier in the process hides the peak.
//
// usage: bench_documentmemory [DOC --key KEY]   (the heavy lesson by default)
#include "lesson/lessondocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <ctime>

namespace {

// The kB of a field of /proc/self/status ("VmRSS", "VmHWM").
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// From here on VmHWM counts the peak afresh.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    QString path;
    QString key;
    if (args.size() >= 3 && args.at(1) == QLatin1String("--key")) {
        path = args.at(0);
        key = args.at(2);
    } else {
        const QString dir = QStringLiteral(QOR_BUILD_DIR "/heavy-lesson/");
        QFile json(dir + QStringLiteral("heavy.json"));
        if (!json.open(QIODevice::ReadOnly)) {
            err << "bench_documentmemory: no " << json.fileName() << " (scripts/make-heavy-lesson)\n";
            return 2;
        }
        const QJsonObject o = QJsonDocument::fromJson(json.readAll()).object();
        path = dir + o.value(QLatin1String("document")).toString();
        key = o.value(QLatin1String("key")).toString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "bench_documentmemory: cannot open " << path << '\n';
        return 2;
    }
    const QByteArray transport = file.readAll();
    // Code pages and the allocator's first arenas go into the baseline, not into the read.
    LessonDocument::fromTransport(QByteArray("x"), key);
    const qint64 before = statusKb("VmRSS");
    if (!resetPeak()) {
        err << "bench_documentmemory: cannot reset the peak (/proc/self/clear_refs)\n";
        return 2;
    }
    const double cpu0 = cpuSeconds();
    const LessonDocument doc = LessonDocument::fromTransport(transport, key);
    const double cpu = cpuSeconds() - cpu0;
    const qint64 peak = statusKb("VmHWM");
    const qint64 after = statusKb("VmRSS");
    if (!doc.isValid()) {
        err << "bench_documentmemory: " << doc.error << '\n';
        return 1;
    }
    const double mb = 1024.0 * 1024.0;
    const double size = double(transport.size());
    out << "document " << path << ": " << doc.actions.size() << " actions, transport "
        << QString::number(size / mb, 'f', 1) << " MiB, read in " << QString::number(cpu, 'f', 2)
        << " s CPU\n";
    out << "peak growth during the read " << QString::number((peak - before) * 1024 / mb, 'f', 1)
        << " MiB = " << QString::number((peak - before) * 1024 / size, 'f', 2) << " x transport\n";
    out << "held by the parsed document " << QString::number((after - before) * 1024 / mb, 'f', 1)
        << " MiB = " << QString::number((after - before) * 1024 / size, 'f', 2) << " x transport\n";
    return 0;
}
