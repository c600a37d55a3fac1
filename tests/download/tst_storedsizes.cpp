/*
 * Checks how a byte count is written for the reader and how the sizes of stored files add up per
 * catalogue node. The format test is a plain table and touches no files. The measuring test
 * creates files of known length in the private storage, builds rows that refer to them by URL and
 * tree path, and compares the sums per node and in total.
 */
#include "contentfixture.h"
#include "download/sizetext.h"
#include "download/storedsizes.h"
#include "store/filemanager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// Sizes as the student reads them, and what the stored lessons take per catalogue node.
class TestStoredSizes : public QObject
{
    Q_OBJECT
    IsolatedFolders m_folders;

    // A file of the given length; sparse, so large figures cost nothing.
    static bool stored(const QString &name, qint64 size)
    {
        // open() creates no folders, so this one has to exist first.
        QDir().mkpath(QDir(FileManager::privateStorage()).filePath(u"qor"_s));
        QFile f(QDir(FileManager::privateStorage()).filePath(u"qor/"_s + name));
        return f.open(QIODevice::WriteOnly) && f.resize(size);
    }
    // The movie is named apart from the stem so that two rows can share it. The tree path is
    // stored as JSON text, not as a nested array.
    static QJsonObject row(int id, const QString &stem, const QString &movie, const QJsonArray &path)
    {
        return {{u"id"_s, id},
                {u"video"_s, u"http://h/"_s + stem + u".xml"_s},
                {u"audio"_s, u"http://h/"_s + stem + u".mp3"_s},
                {u"swf"_s, u"http://h/"_s + movie},
                {u"tree_path"_s, QString::fromUtf8(QJsonDocument(path).toJson(QJsonDocument::Compact))}};
    }
    // Takes JSON values so that an id can be given as a number or as text.
    static QJsonObject node(const QJsonValue &id, const QJsonValue &pid)
    {
        return {{u"id"_s, id}, {u"pid"_s, pid}, {u"nm"_s, u"n"_s}};
    }

private Q_SLOTS:
    void turkishFormat_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << u"0 B"_s;
        QTest::newRow("bytes") << qint64(999) << u"999 B"_s;
        QTest::newRow("kilobyte") << qint64(1000) << u"1,0 KB"_s;
        // 999960 is 999.96 KB, which one decimal would turn into 1000,0 KB; the unit has to be
        // chosen after rounding.
        QTest::newRow("rounds up into the next unit") << qint64(999960) << u"1,0 MB"_s;
        QTest::newRow("megabytes") << qint64(48300000) << u"48,3 MB"_s;
        QTest::newRow("hundreds, no thousands separator") << qint64(512400000) << u"512,4 MB"_s;
        QTest::newRow("gigabytes") << qint64(2100000000) << u"2,1 GB"_s;
        QTest::newRow("terabytes") << qint64(1234567890123) << u"1,2 TB"_s;
        // There is no unit above TB, so the number simply grows.
        QTest::newRow("beyond the last unit") << qint64(4321000000000000) << u"4321,0 TB"_s;
    }
    void turkishFormat()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(sizeText(bytes), text);
    }

    // Two books of one series sharing a movie: each book counts its files, the series and the total
    // count the shared movie once; a missing file counts nothing; ids compare as text.
    void perNodeEveryFileOnce()
    {
        QVERIFY(stored(u"a.xml"_s, 1000000));
        QVERIFY(stored(u"a.mp3"_s, 20000000));
        QVERIFY(stored(u"b.xml"_s, 2000000));
        QVERIFY(stored(u"b.mp3"_s, 5000000));
        QVERIFY(stored(u"ortak.swf"_s, 300000));
        const QJsonObject seri = node(1, u"-1"_s);
        const QJsonArray bookA{seri, node(10, 1)};
        const QJsonArray bookB{seri, node(u"11"_s, 1)};
        // None of the third row's files was created, so its node must come to 0.
        const QJsonArray rows{row(1, u"a"_s, u"ortak.swf"_s, bookA), row(2, u"b"_s, u"ortak.swf"_s, bookB),
                              row(3, u"c"_s, u"yok.swf"_s, QJsonArray{node(20, u"-1"_s)})};
        const StoredSizes sizes = StoredSizes::measure(rows);
        // Book 10: 1000000 + 20000000 + 300000. Book 11: 2000000 + 5000000 + 300000. Their sum is
        // 28600000, and the series is 300000 less because the shared movie counts once there.
        QCOMPARE(sizes.byNode.value(u"10"_s), qint64(21300000));
        QCOMPARE(sizes.byNode.value(u"11"_s), qint64(7300000));
        QCOMPARE(sizes.byNode.value(u"1"_s), qint64(28300000));
        QCOMPARE(sizes.byNode.value(u"20"_s), qint64(0));
        QCOMPARE(sizes.total, qint64(28300000));
        QVERIFY(sizes.free > 0);
    }
};

QTEST_GUILESS_MAIN(TestStoredSizes)
#include "tst_storedsizes.moc"
