// Freed memory given back: blocks freed between live ones (as a warm-up's states and snapshots
// are) leave the process's resident memory once released, on the main heap and a thread's own.
#include "lesson/freedmemory.h"

#include <QFile>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

constexpr size_t kBlock = 4000; // past the allocator's per-thread caches, under its mmap threshold
constexpr size_t kBlocks = 16384;
constexpr size_t kKeptEvery = 64;

// 64 MB in small blocks, written, then all freed but every 64th: none of it is at the heap's top.
std::vector<void *> fragment()
{
    std::vector<void *> blocks(kBlocks);
    for (void *&b : blocks) {
        b = std::malloc(kBlock);
        std::memset(b, 0x5a, kBlock);
    }
    std::vector<void *> kept;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i % kKeptEvery == 0)
            kept.push_back(blocks[i]);
        else
            std::free(blocks[i]);
    }
    return kept;
}

} // namespace

class TestFreedMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void releasedLeavesResidentMemory_data()
    {
        QTest::addColumn<bool>("onAThread");
        QTest::newRow("main heap") << false;
        QTest::newRow("a thread's heap") << true;
    }

    void releasedLeavesResidentMemory()
    {
#if !defined(__GLIBC__)
        QSKIP("only the GNU C library keeps freed blocks resident");
#endif
        QFETCH(bool, onAThread);
        if (residentBytes() < 0)
            QSKIP("no /proc/self/status");
        std::vector<void *> kept;
        if (onAThread)
            std::thread([&] { kept = fragment(); }).join();
        else
            kept = fragment();
        const qint64 before = residentBytes();
        FreedMemory::release();
        const qint64 after = residentBytes();
        for (void *b : kept)
            std::free(b);
        const qint64 freed = qint64(kBlock * (kBlocks - kBlocks / kKeptEvery));
        QVERIFY2(before - after >= freed / 2, qPrintable(QStringLiteral("%1 MB freed, resident %2 -> %3 MB")
                                                             .arg(double(freed) / 1e6)
                                                             .arg(double(before) / 1e6)
                                                             .arg(double(after) / 1e6)));
    }
};

QTEST_GUILESS_MAIN(TestFreedMemory)
#include "tst_freedmemory.moc"
