/*
 * Runs the cached image loader end to end: two PNG files with one name but different byte sizes
 * are written to a folder, served over HTTP and loaded through one shared network manager. A case
 * gives the loader an address and an expected size, lets it finish, then checks the shown source,
 * the placeholder, the cacheDownloaded signal or the file on disk. Both images map to one cache
 * file, which is therefore state shared between cases, and init() deletes it before each of them.
 * The server and the sizes come from initTestCase(), so the other cases depend on it.
 */
#include "contentfixture.h"
#include "contentserver.h"
#include "controls/imageloaderwithcache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

// The cached image loader against real PNG files served by the content server.
class TestImageLoaderWithCache : public QObject
{
    Q_OBJECT
    IsolatedFolders m_folders;
    // Members are destroyed in reverse order: the network manager goes first, then the server, and
    // only then the fixture whose folder it serves.
    ContentFixture m_content;
    std::unique_ptr<ContentServer> m_server;
    QNetworkAccessManager m_network;
    QString m_small; // kapak.png in a/
    QString m_large; // kapak.png in b/: same name, other size
    qint64 m_smallSize = 0;
    qint64 m_largeSize = 0;
    const QUrl m_placeholder = QUrl(QStringLiteral("qrc:/placeholder.png"));

    // Puts the running server's host into an address from the fixture, so it must not be called
    // before initTestCase() has created m_server.
    QString url(const QString &address) const { return withHost(address, m_server->host()); }
    // Counts over the server's whole record, not just the current case. Callers take the count
    // before their action and compare the difference.
    int requestsFor(const QString &path) const
    {
        int n = 0;
        for (const QJsonObject &r : m_server->received(QStringLiteral("requests")))
            n += r.value(QStringLiteral("path")).toString() == path ? 1 : 0;
        return n;
    }
    // The host "x" is never contacted. The cases rely on this being the same file the loader uses
    // for kapak.png from a/ and from b/ on the real server.
    static QString cached() { return ImageLoaderWithCache::cacheFile(QStringLiteral("http://x/kapak.png")); }
    // Loads and waits until the control is done: a shown source, or a failed download.
    static void loadAndWait(ImageLoaderWithCache &loader, const QString &address, qint64 size)
    {
        loader.loadAndCheckCache(address, size);
        // Control has to return to the event loop for the reply to arrive, which this polling
        // does. A timeout here ends only this helper, and the calling case goes on to its own
        // checks.
        QTRY_VERIFY_WITH_TIMEOUT(!loader.downloading(), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_small = m_content.writeImage(QStringLiteral("a/kapak.png"), 20, 20, &m_smallSize);
        m_large = m_content.writeImage(QStringLiteral("b/kapak.png"), 120, 90, &m_largeSize);
        // The byte size is how the later cases tell which image is in the cache file, so equal
        // sizes would make their checks meaningless.
        QVERIFY(m_smallSize != m_largeSize);
        m_server = std::make_unique<ContentServer>(m_content.dir());
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // Checked up front because init() deletes a file in this folder before each case: it has
        // to lie inside the isolated folders, not in the user's own cache.
        QVERIFY(ImageLoaderWithCache::cacheFolder().startsWith(m_folders.cache()));
        QVERIFY(ImageLoaderWithCache::cacheFolder().endsWith(QStringLiteral("/tamiro")));
    }

    // A missing file is fine here: remove() then just returns false, which is ignored.
    void init() { QFile::remove(cached()); }

    // Only web addresses are fetched: before, a local file was copied into the cache and shown.
    void addressesOtherThanWebShowThePlaceholderOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QUrl::fromLocalFile(m_small).toString();
        QTest::newRow("plain path") << m_small;
        QTest::newRow("qrc") << QStringLiteral("qrc:/qt/qml/QOR/kapak.png");
        QTest::newRow("custom scheme") << QStringLiteral("qor://kapak.png");
    }
    void addressesOtherThanWebShowThePlaceholderOnly()
    {
        QFETCH(QString, address);
        ImageLoaderWithCache loader(&m_network, m_placeholder);
        loader.loadAndCheckCache(address, -1);
        QVERIFY(!loader.downloading());
        QVERIFY(loader.source().isEmpty());
        QVERIFY(loader.showsPlaceholder());
        QVERIFY(!QFile::exists(ImageLoaderWithCache::cacheFile(QStringLiteral("http://x/kapak.png"))));
    }

    void emptyAddressShowsThePlaceholderOnly()
    {
        ImageLoaderWithCache loader(&m_network, m_placeholder);
        loader.loadAndCheckCache();
        QVERIFY(!loader.downloading());
        QVERIFY(loader.source().isEmpty());
        QVERIFY(loader.showsPlaceholder());
        QCOMPARE(loader.placeholder(), m_placeholder);
        // Unloading goes further than an empty address: the placeholder disappears too.
        loader.unload();
        QVERIFY(!loader.showsPlaceholder());
    }

    void downloadedOnceThenReadFromTheCache()
    {
        const int before = requestsFor(QStringLiteral("/files/a/kapak.png"));
        ImageLoaderWithCache first(&m_network, m_placeholder);
        QSignalSpy downloaded(&first, &ImageLoaderWithCache::cacheDownloaded);
        loadAndWait(first, url(m_small), m_smallSize);
        QCOMPARE(downloaded.count(), 1);
        QCOMPARE(first.source(), QUrl::fromLocalFile(cached()));
        QCOMPARE(QFileInfo(cached()).size(), m_smallSize);

        ImageLoaderWithCache second(&m_network);
        QSignalSpy again(&second, &ImageLoaderWithCache::cacheDownloaded);
        // Called without waiting, because a cache hit must be complete when the call returns. The
        // signal count of 0 and the single extra request below confirm that nothing was fetched.
        second.loadAndCheckCache(url(m_small), m_smallSize);
        QVERIFY(!second.downloading()); // straight from the file
        QCOMPARE(second.source(), QUrl::fromLocalFile(cached()));
        QCOMPARE(again.count(), 0);
        QCOMPARE(requestsFor(QStringLiteral("/files/a/kapak.png")), before + 1);
    }

    void staleCopyIsReplaced_data()
    {
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("size differs") << qint64(-2) << true; // -2: the real size
        QTest::newRow("no check uses any copy") << qint64(-1) << false;
    }
    void staleCopyIsReplaced()
    {
        QFETCH(qint64, expected);
        QFETCH(bool, downloads);
        // QFile::open() creates no folders, so the path is made first in case no earlier case has
        // stored anything there.
        QDir().mkpath(ImageLoaderWithCache::cacheFolder());
        QFile stale(cached());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("not the image");
        stale.close();
        ImageLoaderWithCache loader(&m_network);
        QSignalSpy downloaded(&loader, &ImageLoaderWithCache::cacheDownloaded);
        loadAndWait(loader, url(m_small), expected == -2 ? m_smallSize : expected);
        QCOMPARE(downloaded.count(), downloads ? 1 : 0);
        // "not the image" is 13 bytes. With an expected size of -1 those bytes stay and are shown,
        // while with the real size they mismatch and the download replaces them.
        QCOMPARE(QFileInfo(cached()).size(), downloads ? m_smallSize : qint64(13));
        QCOMPARE(loader.source(), QUrl::fromLocalFile(cached()));
    }

    void wrongLengthIsNotKept()
    {
        ImageLoaderWithCache loader(&m_network, m_placeholder);
        QSignalSpy downloaded(&loader, &ImageLoaderWithCache::cacheDownloaded);
        // One byte more than the server delivers, so the transfer itself succeeds and only the
        // size comparison can reject it.
        loadAndWait(loader, url(m_small), m_smallSize + 1);
        QCOMPARE(downloaded.count(), 0);
        QVERIFY(loader.source().isEmpty());
        QVERIFY(loader.showsPlaceholder());
        QVERIFY(!QFile::exists(cached()));
        // The next call downloads again.
        loadAndWait(loader, url(m_small), m_smallSize);
        // The spy covers both loads, so a count of 1 means the rejected download gave no signal
        // and the second one did.
        QCOMPARE(downloaded.count(), 1);
    }

    void serverFailureKeepsThePlaceholder()
    {
        QVERIFY(m_server->setFault(QStringLiteral("/files/a/"), ContentServer::Drop));
        ImageLoaderWithCache loader(&m_network, m_placeholder);
        QSignalSpy downloaded(&loader, &ImageLoaderWithCache::cacheDownloaded);
        loadAndWait(loader, url(m_small), -1);
        QCOMPARE(downloaded.count(), 0);
        QVERIFY(loader.source().isEmpty());
        QVERIFY(!QFile::exists(cached()));
        m_server->clearFaults();
    }

    void sameNameOtherSizeReplacesEachOther()
    {
        ImageLoaderWithCache loader(&m_network);
        loadAndWait(loader, url(m_small), m_smallSize);
        QCOMPARE(QFileInfo(cached()).size(), m_smallSize);
        // The address differs only in its folder, so the copy of a/kapak.png is found under the
        // same cache name. Its size does not match m_largeSize, which forces the download.
        loadAndWait(loader, url(m_large), m_largeSize);
        QCOMPARE(QFileInfo(cached()).size(), m_largeSize);
        loadAndWait(loader, url(m_small), m_smallSize);
        QCOMPARE(QFileInfo(cached()).size(), m_smallSize);
    }

    void aNewCallCancelsTheRunningDownload()
    {
        // The delay applies to b/ only: the large image is still on its way when the small one is
        // requested.
        QVERIFY(m_server->setFault(QStringLiteral("/files/b/"), ContentServer::Delay, 2000));
        ImageLoaderWithCache loader(&m_network);
        QSignalSpy downloaded(&loader, &ImageLoaderWithCache::cacheDownloaded);
        loader.loadAndCheckCache(url(m_large), m_largeSize);
        QVERIFY(loader.downloading());
        loader.loadAndCheckCache(url(m_small), m_smallSize); // the same cache file: cancels the first
        QTRY_VERIFY_WITH_TIMEOUT(downloaded.count() == 1 && !loader.downloading(), 10000);
        // The count alone would not show which download won; the size proves that it was the small
        // image.
        QCOMPARE(QFileInfo(cached()).size(), m_smallSize);
        loader.unload();
        QVERIFY(loader.source().isEmpty());
        m_server->clearFaults();
    }

    void expectedSizeOfARecordField_data()
    {
        QTest::addColumn<QVariant>("field");
        QTest::addColumn<qint64>("size");
        QTest::newRow("number") << QVariant(8016.0) << qint64(8016);
        QTest::newRow("text") << QVariant(QStringLiteral("8016")) << qint64(8016);
        QTest::newRow("missing") << QVariant() << qint64(-1);
        QTest::newRow("no number") << QVariant(QStringLiteral("büyük")) << qint64(-1);
        // QVariant would convert true to the number 1, so a flag needs its own refusal or it would
        // pass as a size of one byte.
        QTest::newRow("flag") << QVariant(true) << qint64(-1);
        QTest::newRow("negative") << QVariant(-5) << qint64(-1);
    }
    void expectedSizeOfARecordField()
    {
        QFETCH(QVariant, field);
        QFETCH(qint64, size);
        QCOMPARE(ImageLoaderWithCache::expectedSize(field), size);
    }
};

// No window is needed, so a QCoreApplication is enough. The include after it brings in the
// meta-object code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestImageLoaderWithCache)
#include "tst_imageloaderwithcache.moc"
