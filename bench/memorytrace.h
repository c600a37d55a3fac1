#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>
#include <malloc.h>

// With QOR_BENCH_VERBOSE set, a line per step of a benchmark with the process's resident memory
// now and at its highest, and what the allocator holds in use and free: so that a peak can be
// placed in time and told apart from memory freed but not given back.
namespace MemoryTrace {

inline double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024; // kB
    }
    return 0;
}

inline void note(QTextStream &out, const QString &tag, const char *step)
{
    if (!qEnvironmentVariableIsSet("QOR_BENCH_VERBOSE"))
        return;
    const struct mallinfo2 m = mallinfo2();
    const double mib = 1024.0 * 1024;
    out << tag << "memory after " << step << ": resident " << QString::number(statusMiB("VmRSS:"), 'f', 1)
        << " MiB, highest " << QString::number(statusMiB("VmHWM:"), 'f', 1) << " MiB; allocated "
        << QString::number(double(m.uordblks + m.hblkhd) / mib, 'f', 1) << " MiB, freed but held "
        << QString::number(double(m.fordblks) / mib, 'f', 1) << " MiB\n";
    out.flush();
}

} // namespace MemoryTrace
