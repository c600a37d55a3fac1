/*
 * Checks how addresses become local file names, how two downloaders finish or fail, and how stored
 * files and folders are deleted. Data tables pair an address, size or server fault with the
 * expected name or error, and the test bodies compare signals, error values and what is left on
 * disk. A local content server, started once before the tests, answers the transfers, and its
 * faults are cleared before each test function and data row. The private storage and the cache are
 * shared by the tests, so a test that depends on a file being absent or old sets up that state
 * first.
 */
#include "contentfixture.h"
#include "contentserver.h"
#include "controls/imageloaderwithcache.h"
#include "download/filedownloader.h"
#include "download/lessonfiles.h"
#include "download/qordownloader.h"
#include "store/filemanager.h"
#include "store/storedname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

// File names taken from addresses, the two downloaders against the content server with its fault
// switches, and the deletions of FileManager.
class TestFileTools : public QObject
{
    Q_OBJECT
    IsolatedFolders m_folders;
    // Members are destroyed in reverse order: the network manager goes first, then the server,
    // then the content directory it serves.
    ContentFixture m_content;
    QString m_exact; // 2048 bytes
    QString m_big;   // 3 MB, slow enough to cancel halfway
    std::unique_ptr<ContentServer> m_server;
    QNetworkAccessManager m_network;

    // The host is known only once the server exists, so addresses are kept without it and
    // completed at the point of use. The file: and qrc: rows of the failure table pass through
    // here too.
    QString url(const QString &address) const { return withHost(address, m_server->host()); }
    // A missing file reads as empty, so comparing the result with non-empty content also proves
    // that the file exists.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Maps a bare name to its path on disk. The downloader and FileManager are given the same file
    // as "qor/" plus the name, relative to private storage.
    static QString qor(const QString &name)
    {
        return QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor/") + name);
    }
    // The reasons of a single try; the tries and their pauses have a suite of their own.
    static DownloadPolicy oneTry()
    {
        DownloadPolicy policy;
        // The list of pauses governs the repeats: with none left, the first failure is final and
        // ioError follows without a wait.
        policy.pausesMs.clear();
        return policy;
    }
    static QStringList folderEntries(const QString &path)
    {
        // Hidden files are listed so that a leftover with a leading dot would show up as well.
        // Subfolders are left out, and a missing folder gives an empty list.
        return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_exact = m_content.writeFile(QStringLiteral("d/exact.bin"), ContentFixture::pattern(2048));
        m_big = m_content.writeFile(QStringLiteral("d/big.bin"), ContentFixture::pattern(3 * 1024 * 1024));
        m_server = std::make_unique<ContentServer>(m_content.dir());
        // If this fails, Qt Test runs none of the test functions, so they can use m_server without
        // checking it.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // Tests write files straight into this folder with QFile, which does not create missing
        // directories.
        QDir().mkpath(QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor")));
    }

    // A fault stays set on the shared server. Without this, the one that the "dropped" row puts on
    // "/files/" would still be active in the rows and tests after it.
    void init() { m_server->clearFaults(); }

    void storedNames_data()
    {
        QTest::addColumn<QString>("address");
        // A null name means that the address is refused.
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "http://h/files/lessons/kisa.xml"
                               << "kisa.xml";
        // The query is part of the name, so the same file with v=2 and v=3 is stored under two
        // names.
        QTest::newRow("query kept") << "http://h/a/b.mp3?v=2"
                                    << "b.mp3?v=2";
        QTest::newRow("no slash") << "kisa.mp3"
                                  << "kisa.mp3";
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("trailing slash") << "http://h/files/" << QString();
        QTest::newRow("dot") << "http://h/." << QString();
        QTest::newRow("dotdot") << "http://h/.." << QString();
        QTest::newRow("backslash") << "http://h/..\\..\\x" << QString();
        // Put together from pieces because a plain C string literal would end at the NUL, leaving
        // the acceptable name "a".
        QTest::newRow("nul") << QStringLiteral("http://h/a") + QChar(u'\0') + QStringLiteral("b")
                             << QString();
        // Percent signs are not decoded: the name is these six characters, not the two dots that
        // the "dotdot" row refuses.
        QTest::newRow("encoded kept as text") << "http://h/%2e%2e"
                                              << "%2e%2e";
        // Names Qt's file layer would take as places of their own.
        QTest::newRow("resource") << "http://h/:x" << QString();
        QTest::newRow("resource, bare") << ":qor" << QString();
        QTest::newRow("drive") << "http://h/c:x.xml" << QString();
        QTest::newRow("android content") << "http://h/content:x" << QString();
        QTest::newRow("android assets") << "http://h/assets:x" << QString();
        // The same character that is refused in "c:x.xml" is accepted here, where it comes after
        // the question mark.
        QTest::newRow("colon in the query kept") << "http://h/a.mp3?t=12:30"
                                                 << "a.mp3?t=12:30";
    }
    void storedNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(storedFileName(address), name);
        // QString compares null and empty as equal, so the line above would accept an empty name
        // where a refusal is expected. This one tells them apart.
        QCOMPARE(storedFileName(address).isNull(), name.isNull());
        // Every accepted name is a plain file directly inside the storage folder and the cache.
        const QString folder = QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor"));
        const QString path = QDir(folder).filePath(storedFileName(address));
        if (!name.isNull()) {
            // For "b.mp3?v=2" the parent must be the qor folder itself and the last part the whole
            // name. A name with a separator or a step upwards would break one of the two.
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
            QCOMPARE(QFileInfo(path).fileName(), name);
            QCOMPARE(ImageLoaderWithCache::cacheFile(address),
                     QDir(ImageLoaderWithCache::cacheFolder()).filePath(name));
        } else {
            QVERIFY(ImageLoaderWithCache::cacheFile(address).isEmpty());
        }
    }

    void lessonFileSetOrderAndEmptyEntries()
    {
        // The movie list is split at commas and keeps its gaps: "1.swf,,2.png" gives three
        // entries, which with the lesson and its sound makes five. The gap at index 3 has a null
        // name, so 2.png stays at index 4.
        const auto set =
            LessonFiles::fileSet(QStringLiteral("http://h/l/a.xml"), QStringLiteral("http://h/l/a.mp3"),
                                 QStringLiteral("http://h/m/1.swf,,http://h/m/2.png"));
        QCOMPARE(set.size(), 5);
        QCOMPARE(set.at(0).storedName, QStringLiteral("qor/a.xml"));
        QCOMPARE(set.at(1).storedName, QStringLiteral("qor/a.mp3"));
        QCOMPARE(set.at(2).storedName, QStringLiteral("qor/1.swf"));
        QVERIFY(set.at(3).storedName.isNull());
        QCOMPARE(set.at(4).storedName, QStringLiteral("qor/2.png"));
        // An empty swf still has one (empty) movie entry.
        QCOMPARE(LessonFiles::fileSet(QStringLiteral("a"), QStringLiteral("b"), QString()).size(), 3);
        // Unlike fileSet, this leaves out entries without a name: the same kind of input gives
        // three entries there and two names here.
        QCOMPARE(LessonFiles::storedNames(QStringLiteral("x/a"), QStringLiteral("x/b"), QString()),
                 (QStringList{QStringLiteral("qor/a"), QStringLiteral("qor/b")}));
    }

    void fileDownloaderSizeCheck_data()
    {
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("no check") << qint64(-1) << true;
        QTest::newRow("exact") << qint64(2048) << true;
        QTest::newRow("one fewer expected") << qint64(2047) << false;
        QTest::newRow("one more expected") << qint64(2049) << false;
    }
    void fileDownloaderSizeCheck()
    {
        QFETCH(qint64, expected);
        QFETCH(bool, ok);
        const QString target = QDir(m_folders.cache()).filePath(QStringLiteral("exact.bin"));
        // The rows share one target, and a row that succeeds leaves its file behind. Without the
        // removal, a later failing row would find that file and break the check that nothing
        // exists.
        QFile::remove(target);
        FileDownloader download(&m_network, url(m_exact), target, expected);
        QSignalSpy complete(&download, &FileDownloader::complete);
        QSignalSpy failed(&download, &FileDownloader::ioError);
        download.startDownload();
        QVERIFY(download.isRunning());
        // Waits for whichever signal comes, so a wrong outcome shows up at once in the next check
        // instead of as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(complete.count() + failed.count() == 1, 10000);
        QCOMPARE(complete.count(), ok ? 1 : 0);
        QVERIFY(!download.isRunning());
        QCOMPARE(QFile::exists(target), ok);
        if (ok) {
            QCOMPARE(complete.at(0).at(0).toString(), target);
            QCOMPARE(read(target), ContentFixture::pattern(2048));
        } else {
            QCOMPARE(failed.at(0).at(0).toString(), target);
            QCOMPARE(failed.at(0).at(1).value<DownloadError>(), DownloadError::WrongSize);
            QCOMPARE(download.error(), DownloadError::WrongSize);
        }
        // The dot at the end of the filter skips the finished "exact.bin" and matches only names
        // that continue after it, such as a partial file beside the target.
        QVERIFY(folderEntries(m_folders.cache()).filter(QStringLiteral("exact.bin.")).isEmpty());
    }

    // A transfer that ends before its Content-Length is a failure for both downloaders, and an
    // earlier complete file of that name survives it.
    void shortBodyIsAFailure()
    {
        const QString cached = QDir(m_folders.cache()).filePath(QStringLiteral("exact.bin"));
        QFile::remove(cached);
        QVERIFY(m_server->setFault(QStringLiteral("/files/d/exact.bin"), ContentServer::Short));
        // With -1 there is no expected size to compare, so only the length announced by the server
        // can reveal the missing bytes.
        FileDownloader fd(&m_network, url(m_exact), cached, -1);
        QSignalSpy fdFailed(&fd, &FileDownloader::ioError);
        fd.startDownload();
        QVERIFY(fdFailed.wait(10000));
        QVERIFY(!QFile::exists(cached));
        QCOMPARE(fd.error(), DownloadError::Connection); // closed before its Content-Length

        // The old content differs from what the server sends, so the comparison below would notice
        // both a partial overwrite and a deletion.
        QFile old(qor(QStringLiteral("exact.bin")));
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("earlier copy");
        old.close();
        QORDownloader qd(&m_network, url(m_exact), QStringLiteral("qor/exact.bin"));
        qd.setPolicy(oneTry());
        QSignalSpy qdFailed(&qd, &QORDownloader::ioError);
        QSignalSpy qdComplete(&qd, &QORDownloader::complete);
        qd.startDownload();
        QVERIFY(qdFailed.wait(10000));
        QCOMPARE(qdComplete.count(), 0);
        QCOMPARE(qdFailed.at(0).at(0).value<DownloadError>(), DownloadError::Connection);
        QCOMPARE(read(qor(QStringLiteral("exact.bin"))), QByteArray("earlier copy"));
        QVERIFY(folderEntries(QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor")))
                    .filter(QStringLiteral("exact.bin."))
                    .isEmpty());
    }

    void qorDownloaderWritesTheStoredName()
    {
        QORDownloader qd(&m_network, url(m_exact), QStringLiteral("qor/exact.bin"));
        QCOMPARE(qd.fileName(), QStringLiteral("qor/exact.bin"));
        QSignalSpy complete(&qd, &QORDownloader::complete);
        qd.startDownload();
        QVERIFY(complete.wait(10000));
        QCOMPARE(read(qor(QStringLiteral("exact.bin"))), ContentFixture::pattern(2048));
        // Disposing after completion must keep the file, and a second call must do no harm.
        qd.dispose();
        qd.dispose();
        QVERIFY(QFile::exists(qor(QStringLiteral("exact.bin"))));
    }

    void qorDownloaderFailures_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fault");
        QTest::addColumn<DownloadError>("reason");
        QTest::newRow("missing file")
            << "{HOST}/files/d/none.bin"
            << "qor/none.bin" << int(ContentServer::NoFault) << DownloadError::ServerStatus;
        // The address is good in this row and the next, so the failure comes from the target name
        // alone.
        QTest::newRow("empty name") << m_exact << "qor/" << int(ContentServer::NoFault)
                                    << DownloadError::NoFileName;
        // From the qor folder, the first ".." leads to private storage and the second to its
        // parent, so x.bin would land beside the storage folder. The last check of the test looks
        // there.
        QTest::newRow("climbing name")
            << m_exact << "qor/../../x.bin" << int(ContentServer::NoFault) << DownloadError::NoFileName;
        QTest::newRow("dropped") << m_exact << "qor/dropped.bin" << int(ContentServer::Drop)
                                 << DownloadError::Connection;
        // Only web addresses: before, a file: address copied a local file into storage.
        QTest::newRow("local file")
            << QUrl::fromLocalFile(QDir(m_content.dir()).filePath(QStringLiteral("files/d/exact.bin")))
                   .toString()
            << "qor/local.bin" << int(ContentServer::NoFault) << DownloadError::NoFileName;
        // The target name is acceptable here; NoFileName is also the reason given for an address
        // that is not a web address.
        QTest::newRow("resource") << "qrc:/qor/config/defaults.json"
                                  << "qor/local.bin" << int(ContentServer::NoFault)
                                  << DownloadError::NoFileName;
    }
    void qorDownloaderFailures()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QFETCH(int, fault);
        QFETCH(DownloadError, reason);
        if (fault != ContentServer::NoFault)
            QVERIFY(m_server->setFault(QStringLiteral("/files/"), ContentServer::Fault(fault)));
        QORDownloader qd(&m_network, url(address), name);
        qd.setPolicy(oneTry());
        QSignalSpy failed(&qd, &QORDownloader::ioError);
        QSignalSpy complete(&qd, &QORDownloader::complete);
        qd.startDownload();
        QCOMPARE(failed.count(), 0); // reported from the event loop, not inside startDownload
        // wait() counts only signals that arrive after it is called, so it relies on the check
        // above that none has been emitted yet. That holds even for refusals that need no network.
        QVERIFY(failed.wait(10000));
        QCOMPARE(complete.count(), 0);
        QCOMPARE(failed.at(0).at(0).value<DownloadError>(), reason);
        QCOMPARE(qd.error(), reason);
        // These names are checked in every row, whichever one the row uses. exact.bin is not among
        // them, because other tests leave it in this folder.
        QVERIFY(!QFile::exists(qor(QStringLiteral("none.bin"))));
        QVERIFY(!QFile::exists(qor(QStringLiteral("dropped.bin"))));
        QVERIFY(!QFile::exists(qor(QStringLiteral("local.bin"))));
        QVERIFY(!QFile::exists(QDir(FileManager::privateStorage()).filePath(QStringLiteral("../x.bin"))));
    }

    void disposeOfARunningFileDownloaderLeavesNothing()
    {
        const QString target = QDir(m_folders.cache()).filePath(QStringLiteral("big.bin"));
        FileDownloader fd(&m_network, url(m_big), target, -1);
        QSignalSpy complete(&fd, &FileDownloader::complete);
        QSignalSpy failed(&fd, &FileDownloader::ioError);
        // The delay keeps the answer back so that the transfer is still under way when it is
        // disposed.
        QVERIFY(m_server->setFault(QStringLiteral("/files/d/big.bin"), ContentServer::Delay, 2000));
        fd.startDownload();
        QVERIFY(fd.isRunning());
        // No event loop runs between here and the checks below, so dispose itself must end the
        // transfer and clear its files before it returns, without emitting a signal.
        fd.dispose();
        QVERIFY(!fd.isRunning());
        QVERIFY(!QFile::exists(target));
        // Without a dot at the end, the filter covers the target as well as any partial file named
        // after it.
        QVERIFY(folderEntries(m_folders.cache()).filter(QStringLiteral("big.bin")).isEmpty());
        QCOMPARE(complete.count() + failed.count(), 0);

        // A finished one keeps its file.
        m_server->clearFaults();
        FileDownloader done(&m_network, url(m_big), target, -1);
        QSignalSpy doneSpy(&done, &FileDownloader::complete);
        done.startDownload();
        QVERIFY(doneSpy.wait(20000));
        done.dispose();
        QCOMPARE(QFileInfo(target).size(), qint64(3 * 1024 * 1024));
    }

    void deleteFile()
    {
        const QString path = qor(QStringLiteral("del.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        FileManager::deleteFile(QStringLiteral("qor/missing.bin"));    // no error
        FileManager::deleteFile(QStringLiteral("qor/"));               // a folder: nothing
        // This path leads to the very file created above, so its survival shows that the ".." is
        // refused rather than resolved.
        FileManager::deleteFile(QStringLiteral("qor/../qor/del.bin")); // refused
        QVERIFY(QFile::exists(path));
        QVERIFY(QDir(QFileInfo(path).path()).exists());
        FileManager::deleteFile(QStringLiteral("qor/del.bin"));
        QVERIFY(!QFile::exists(path));
        // An absolute path is refused with a null result instead of being placed under private
        // storage.
        QVERIFY(FileManager::resolve(QStringLiteral("/etc/passwd")).isNull());
    }

    void deleteDirectoryAsync()
    {
        bool called = false;
        FileManager::deleteDirectoryAsync(QStringLiteral("nothing-here"), [&] { called = true; });
        QVERIFY(called); // at once for a missing folder

        // The file lies two levels below "tree", so removing the top folder succeeds only if the
        // deletion goes down through its contents.
        const QString folder = QDir(FileManager::privateStorage()).filePath(QStringLiteral("tree/a/b"));
        QVERIFY(QDir().mkpath(folder));
        QFile f(QDir(folder).filePath(QStringLiteral("x")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        called = false;
        FileManager::deleteDirectoryAsync(QStringLiteral("tree"), [&] { called = true; });
        // The callback may come later when there is something to delete, so the event loop has to
        // run until it does. It writes to a local variable of this test, which must still exist
        // then.
        QTRY_VERIFY_WITH_TIMEOUT(called, 5000);
        QVERIFY(!QDir(QDir(FileManager::privateStorage()).filePath(QStringLiteral("tree"))).exists());
    }
};

// The tests need an event loop for network and callbacks but no windows, so a core application
// without a display is enough.
QTEST_GUILESS_MAIN(TestFileTools)
#include "tst_filetools.moc"
