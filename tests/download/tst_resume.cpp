#include "contentfixture.h"
#include "contentserver.h"
#include "download/partialfiles.h"
#include "download/qordownloader.h"
#include "steppedtimers.h"
#include "store/filemanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

// A lesson file whose transfer breaks: its bytes wait in the partial-files folder with the
// validator of the first reply, and the next try asks for the rest. Against the content server's
// cut, change and stall switches; the pauses and the stall timeout run on stepped timers.
class TestResume : public QObject
{
    Q_OBJECT
    IsolatedFolders m_folders;
    ContentFixture m_content;
    std::unique_ptr<ContentServer> m_server;
    QNetworkAccessManager m_network;
    static constexpr qint64 SIZE = 16 * 1024 * 1024 + 17;
    QByteArray m_bytes;

    // Bytes without a short period, so a resume at a wrong offset cannot go unnoticed.
    static QByteArray noise(qint64 size, quint32 seed)
    {
        QByteArray out(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i) {
            seed = seed * 1664525u + 1013904223u;
            out[i] = char(seed >> 24);
        }
        return out;
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString stored(const QString &name)
    {
        return QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor/") + name);
    }
    // A file of its own per case, so no case meets another's partial file.
    QString serve(const QString &name, const QByteArray &bytes)
    {
        return withHost(m_content.writeFile(QStringLiteral("r/") + name, bytes), m_server->host());
    }
    QList<QJsonObject> requestsFor(const QString &name) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &r : m_server->received(QStringLiteral("requests"))) {
            if (r.value(QStringLiteral("path")).toString() == QStringLiteral("/files/r/") + name)
                out.append(r);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_bytes = noise(SIZE, 7);
        m_server = std::make_unique<ContentServer>(m_content.dir());
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QDir().mkpath(QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor")));
    }
    void init() { m_server->clearFaults(); }

    // One drop at a point of the file: the second try fetches only the rest, with the validator
    // of the first reply, and the stored file is byte-equal to the source.
    void dropResumes_data()
    {
        QTest::addColumn<double>("at");
        QTest::newRow("30 %") << 30.0;
        QTest::newRow("60 %") << 60.0;
        QTest::newRow("90 %") << 90.0;
    }
    void dropResumes()
    {
        QFETCH(double, at);
        const QString name = QStringLiteral("drop-%1.mp3").arg(int(at));
        const QString address = serve(name, m_bytes);
        QVERIFY(m_server->setFault(QStringLiteral("/files/r/") + name, ContentServer::Cut, QList<double>{at},
                                   0, 1));
        SteppedTimers timers;
        DownloadPolicy policy;
        policy.timers = timers.factory();
        QORDownloader download(&m_network, address, QStringLiteral("qor/") + name);
        download.setPolicy(policy);
        QSignalSpy complete(&download, &QORDownloader::complete);
        QSignalSpy waiting(&download, &QORDownloader::waitingChanged);
        download.startDownload();
        QVERIFY(waiting.wait(10000));
        QVERIFY(download.waiting());
        // The bytes so far wait apart from the stored files; nothing under the stored name yet. The
        // network stack may drop what it still held when the connection broke: at most its read
        // buffer.
        const PartialFiles::Entry entry = PartialFiles::entryFor(address);
        const qint64 cut = qint64(double(SIZE) * at / 100.0);
        const qint64 kept = QFileInfo(entry.dataPath).size();
        QVERIFY2(kept <= cut && kept > cut - 1024 * 1024, qPrintable(QString::number(cut - kept)));
        QVERIFY(PartialFiles::readMeta(entry.metaPath).isValid());
        QVERIFY(!QFile::exists(stored(name)));
        const QString validator = PartialFiles::readMeta(entry.metaPath).validator;
        QVERIFY(validator.startsWith(QLatin1Char('"'))); // the ETag, before Last-Modified
        timers.advance(999);
        QCOMPARE(requestsFor(name).size(), 1); // the pause is not over
        timers.advance(1);
        QVERIFY(complete.wait(10000));
        QVERIFY(!download.waiting());
        QCOMPARE(download.tries(), 2);
        QVERIFY(read(stored(name)) == m_bytes);
        const QList<QJsonObject> requests = requestsFor(name);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(1).value(QStringLiteral("range")).toString(),
                 QStringLiteral("bytes=%1-").arg(kept));
        // What the server sent, by its own log: the first reply up to the cut, the second from the
        // kept bytes on.
        qint64 sent = 0;
        for (const QJsonObject &r : requests)
            sent += qint64(r.value(QStringLiteral("bytes")).toDouble());
        QCOMPARE(sent, cut + (SIZE - kept));
        QVERIFY2(sent <= SIZE * 105 / 100, qPrintable(QString::number(double(sent) / double(SIZE))));
        QCOMPARE(download.bytesFetched(), SIZE);
        QVERIFY(!requests.at(0).contains(QStringLiteral("range")));
        QCOMPARE(requests.at(1).value(QStringLiteral("ifRange")).toString(), validator);
        QVERIFY(!QFile::exists(entry.dataPath));
        QVERIFY(!QFile::exists(entry.metaPath));
    }

    // The file changes between the broken transfer and the next try: If-Range no longer matches,
    // the server sends the whole new file, and the stored file is the new one, not a splice.
    void changedFileStartsOver()
    {
        const QString name = QStringLiteral("changed.xml");
        const QString address = serve(name, m_bytes);
        QVERIFY(m_server->setFault(QStringLiteral("/files/r/") + name, ContentServer::Cut,
                                   QList<double>{50.0}, 0, 1));
        SteppedTimers timers;
        DownloadPolicy policy;
        policy.timers = timers.factory();
        QORDownloader download(&m_network, address, QStringLiteral("qor/") + name);
        download.setPolicy(policy);
        QSignalSpy complete(&download, &QORDownloader::complete);
        QSignalSpy waiting(&download, &QORDownloader::waitingChanged);
        download.startDownload();
        QVERIFY(waiting.wait(10000));
        QVERIFY(m_server->setFault(QStringLiteral("/files/r/") + name, ContentServer::Change, 0, 1));
        timers.advance(1000);
        QVERIFY(complete.wait(10000));
        QByteArray changed = m_bytes;
        for (char &c : changed)
            c = char(~c);
        QVERIFY(read(stored(name)) == changed);
        const PartialFiles::Entry entry = PartialFiles::entryFor(address);
        QVERIFY(!QFile::exists(entry.dataPath));
        QVERIFY(download.bytesFetched() > SIZE); // the whole new file after the first part
        const QList<QJsonObject> requests = requestsFor(name);
        QCOMPARE(requests.size(), 2);
        QVERIFY(!requests.at(1).value(QStringLiteral("ifRange")).toString().isEmpty());
    }

    // No byte for the stall timeout: the try fails as stalled, and after the third try the file
    // fails with that reason. Its bytes stay for a later download.
    void stallFailsAfterItsTimeout()
    {
        const QString name = QStringLiteral("stall.mp3");
        const QString address = serve(name, m_bytes);
        QVERIFY(m_server->setFault(QStringLiteral("/files/r/") + name, ContentServer::Stall,
                                   QList<double>{40.0}));
        SteppedTimers timers;
        DownloadPolicy policy;
        policy.timers = timers.factory();
        QORDownloader download(&m_network, address, QStringLiteral("qor/") + name);
        download.setPolicy(policy);
        QSignalSpy failed(&download, &QORDownloader::ioError);
        QSignalSpy waiting(&download, &QORDownloader::waitingChanged);
        const PartialFiles::Entry entry = PartialFiles::entryFor(address);
        const qint64 at = qint64(double(SIZE) * 0.4);
        download.startDownload();
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(entry.dataPath).size(), at, 10000);
        timers.advance(19999);
        QCOMPARE(waiting.count(), 0);
        timers.advance(1);
        QCOMPARE(waiting.count(), 1); // stalled: waiting for the second try
        QCOMPARE(download.error(), DownloadError::Stalled);
        // The later tries resume at 40 %, which lies before their part: the server stalls at half
        // of what it sends.
        timers.advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(name).size(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(entry.dataPath).size() > at, 10000);
        const qint64 second = at + (SIZE - at) / 2;
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(entry.dataPath).size(), second, 10000);
        timers.advance(20000);
        QCOMPARE(waiting.count(), 3);
        timers.advance(4000);
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(name).size(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(entry.dataPath).size() > second, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(entry.dataPath).size(), second + (SIZE - second) / 2, 10000);
        QCOMPARE(failed.count(), 0);
        timers.advance(20000);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).value<DownloadError>(), DownloadError::Stalled);
        QCOMPARE(download.tries(), 3);
        QVERIFY(!QFile::exists(stored(name)));
        QVERIFY(QFile::exists(entry.dataPath));
        QCOMPARE(timers.activeCount(), 0);
    }

    // A new downloader for the same address, as after a restart of the app, continues from the
    // partial file another one left.
    void nextDownloadResumesThePartialFile()
    {
        const QString name = QStringLiteral("later.swf");
        const QString address = serve(name, m_bytes);
        QVERIFY(m_server->setFault(QStringLiteral("/files/r/") + name, ContentServer::Cut,
                                   QList<double>{45.0}, 0, 1));
        DownloadPolicy oneTry;
        oneTry.pausesMs.clear();
        {
            QORDownloader first(&m_network, address, QStringLiteral("qor/") + name);
            first.setPolicy(oneTry);
            QSignalSpy failed(&first, &QORDownloader::ioError);
            first.startDownload();
            QVERIFY(failed.wait(10000));
            QCOMPARE(failed.at(0).at(0).value<DownloadError>(), DownloadError::Connection);
        }
        const qint64 kept = QFileInfo(PartialFiles::entryFor(address).dataPath).size();
        QVERIFY(kept > 0);
        QORDownloader next(&m_network, address, QStringLiteral("qor/") + name);
        QSignalSpy complete(&next, &QORDownloader::complete);
        next.startDownload();
        QVERIFY(complete.wait(10000));
        QVERIFY(read(stored(name)) == m_bytes);
        QCOMPARE(next.bytesFetched(), SIZE - kept);
    }

    // Bytes kept for another version of the file: the server answers the range with the whole
    // file, which replaces them.
    void partialOfAnotherVersionStartsOver()
    {
        const QString name = QStringLiteral("foreign.mp3");
        const QString address = serve(name, m_bytes);
        const PartialFiles::Entry entry = PartialFiles::entryFor(address);
        QDir().mkpath(QFileInfo(entry.dataPath).path());
        QFile part(entry.dataPath);
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(m_bytes.left(1000));
        part.close();
        QVERIFY(PartialFiles::writeMeta(entry.metaPath, {address, QStringLiteral("\"zz\""), SIZE + 5}));
        QORDownloader download(&m_network, address, QStringLiteral("qor/") + name);
        QSignalSpy complete(&download, &QORDownloader::complete);
        download.startDownload();
        QVERIFY(complete.wait(10000));
        QVERIFY(read(stored(name)) == m_bytes);
        QCOMPARE(requestsFor(name).first().value(QStringLiteral("range")).toString(),
                 QStringLiteral("bytes=1000-"));
    }
};

QTEST_GUILESS_MAIN(TestResume)
#include "tst_resume.moc"
