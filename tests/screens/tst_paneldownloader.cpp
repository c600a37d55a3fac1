#include "config/server.h"
#include "config/texts.h"
#include "download/paneldownloader.h"
#include "download/partialfiles.h"
#include "lesson/lessondocument.h"
#include "screenenv.h"
#include "steppedtimers.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The download panel on its own: progress in whole files, labels, closing, and a database that
// refuses the rows.
class TestPanelDownloader : public QObject
{
    Q_OBJECT
    ScreenEnv m_env;
    QJsonObject m_lesson; // four files
    QJsonObject m_other;
    const QJsonArray m_tree{QJsonObject{{QStringLiteral("id"), QStringLiteral("34")},
                                        {QStringLiteral("pid"), QStringLiteral("-1")},
                                        {QStringLiteral("nm"), QStringLiteral("Kitap")},
                                        {QStringLiteral("status"), true}}};

    QJsonObject lesson(int id, const QString &prefix)
    {
        ContentFixture &c = m_env.content;
        return QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("nm"), QStringLiteral("Soru %1").arg(id)},
            {QStringLiteral("solved_type"), QStringLiteral("tamiro")},
            {QStringLiteral("order"), QStringLiteral("7")},
            {QStringLiteral("video"),
             c.writeFile(prefix + QStringLiteral(".xml"), ContentFixture::lessonDocument(4000))},
            {QStringLiteral("audio"),
             c.writeFile(prefix + QStringLiteral(".mp3"), ContentFixture::pattern(9000))},
            {QStringLiteral("swf"),
             c.writeFile(prefix + QStringLiteral("-1.swf"), ContentFixture::pattern(100)) + QLatin1Char(',') +
                 c.writeFile(prefix + QStringLiteral("-2.png"), ContentFixture::pattern(100))}};
    }
    QJsonObject served(QJsonObject q) const
    {
        for (const char *k : {"video", "audio", "swf"})
            q.insert(QLatin1String(k), m_env.url(q.value(QLatin1String(k)).toString()));
        return q;
    }

    int requestsOf(const QString &path) const
    {
        int n = 0;
        for (const QJsonObject &r : m_env.server->received(QStringLiteral("requests")))
            n += r.value(QStringLiteral("path")).toString() == path ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_lesson = lesson(41, QStringLiteral("p/dort"));
        m_other = lesson(42, QStringLiteral("p/diger"));
        QString error;
        QVERIFY2(m_env.start(&error), qPrintable(error));
    }

    void init()
    {
        m_env.server->clearFaults();
        bool done = false;
        m_env.db->truncate_data(this, [&](const QORDatabase::Result &) { done = true; });
        QTRY_VERIFY(done);
    }

    void progressInWholeFiles()
    {
        const QJsonObject video{{QStringLiteral("id"), 9},
                                {QStringLiteral("nm"), QStringLiteral("Video")},
                                {QStringLiteral("solved_type"), QStringLiteral("video")}};
        PanelDownloader panel(&m_env.network, m_env.db.get(), QJsonArray{video, served(m_lesson)}, m_tree,
                              [] { return qint64(200000000); });
        QCOMPARE(panel.title(), Texts::DOWNLOAD_PANEL_TITLE);
        QCOMPARE(panel.name(), QStringLiteral("Video"));
        QCOMPARE(panel.detail(), QStringLiteral("Kalan soru : 1"));
        QList<int> steps;
        connect(&panel, &PanelDownloader::progressChanged, this, [&] { steps.append(panel.progress()); });
        QSignalSpy complete(&panel, &PanelDownloader::complete);
        panel.start();
        QCOMPARE(panel.name(), QStringLiteral("Soru 41"));
        QCOMPARE(panel.detail(), QStringLiteral("Kalan soru : 0"));
        QVERIFY(complete.wait(10000));
        QCOMPARE(complete.at(0).at(0).toBool(), true); // the video was skipped
        QCOMPARE(steps, (QList<int>{25, 50, 75, 100}));
        const QVariantList rows = m_env.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toMap().value(QStringLiteral("pid")).toInt(), 34);
        QCOMPARE(rows.at(0).toMap().value(QStringLiteral("order_no")).toInt(), 7);
        for (const char *f : {"dort.xml", "dort.mp3", "dort-1.swf", "dort-2.png"})
            QVERIFY2(m_env.stored(QString::fromLatin1(f)), f);
    }

    void closingMidwayLeavesNoFilesOfThatLesson()
    {
        QVERIFY(m_env.server->setFault(QStringLiteral("/files/p/diger.mp3"), ContentServer::Delay, 3000));
        PanelDownloader panel(&m_env.network, m_env.db.get(), QJsonArray{served(m_other)}, m_tree,
                              [] { return qint64(200000000); });
        QSignalSpy closed(&panel, &PanelDownloader::close);
        QSignalSpy alerts(&panel, &PanelDownloader::alertRequested);
        panel.start();
        QTRY_VERIFY(m_env.stored(QStringLiteral("diger.xml")));
        QTRY_COMPARE(panel.progress(), 25); // once the document has read as a lesson
        panel.closeButton();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(alerts.count(), 0);
        QTRY_VERIFY(!m_env.stored(QStringLiteral("diger.xml")));
        QVERIFY(!m_env.stored(QStringLiteral("diger.mp3")));
        QVERIFY(m_env.rows().isEmpty());
    }

    // A lesson that fails (here on its empty movie entry) leaves no files; the batch goes on with
    // the next lesson and ends complete, naming the failed one, without an alert of its own.
    void emptyMovieEntryFailsTheLesson()
    {
        QJsonObject noMovies = served(m_other);
        noMovies.insert(QStringLiteral("swf"), QString());
        PanelDownloader panel(&m_env.network, m_env.db.get(), QJsonArray{noMovies, served(m_lesson)}, m_tree,
                              [] { return qint64(200000000); });
        QSignalSpy complete(&panel, &PanelDownloader::complete);
        QSignalSpy closed(&panel, &PanelDownloader::close);
        QSignalSpy alerts(&panel, &PanelDownloader::alertRequested);
        panel.start();
        QVERIFY(complete.wait(10000));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(alerts.count(), 0);
        QCOMPARE(panel.failedNames(), QStringList{QStringLiteral("Soru 42")});
        QCOMPARE(panel.storedCount(), 1);
        QVERIFY(!m_env.stored(QStringLiteral("diger.xml")));
        QVERIFY(m_env.stored(QStringLiteral("dort.xml")));
        QCOMPARE(m_env.rows().size(), 1);
        QCOMPARE(m_env.rows().at(0).toMap().value(QStringLiteral("id")).toInt(), 41);
    }

    // A file lost with the connection: with the device offline the batch stops with the connection
    // alert (every later lesson would fail alike); with the device online it goes on to the next.
    void lostConnection_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("device offline") << false;
        QTest::newRow("device online") << true;
    }
    void lostConnection()
    {
        QFETCH(bool, online);
        QVERIFY(m_env.server->setFault(QStringLiteral("/files/p/diger.mp3"), ContentServer::Drop));
        PanelDownloader panel(&m_env.network, m_env.db.get(), QJsonArray{served(m_other), served(m_lesson)},
                              m_tree, [] { return qint64(200000000); });
        DownloadPolicy once;
        once.pausesMs = {};
        panel.setPolicy(once);
        panel.setConnected([online] { return online; });
        const int before = requestsOf(QStringLiteral("/files/p/dort.xml"));
        QSignalSpy complete(&panel, &PanelDownloader::complete);
        QSignalSpy closed(&panel, &PanelDownloader::close);
        QSignalSpy alerts(&panel, &PanelDownloader::alertRequested);
        panel.start();
        QTRY_VERIFY_WITH_TIMEOUT(complete.count() + closed.count() == 1, 10000);
        QCOMPARE(closed.count(), online ? 0 : 1);
        QCOMPARE(alerts.count(), online ? 0 : 1);
        if (!online)
            QCOMPARE(alerts.at(0).at(0).toString(), Texts::ALERT_CONNECTION);
        QCOMPARE(panel.failedNames(), online ? QStringList{QStringLiteral("Soru 42")} : QStringList());
        QTRY_VERIFY(!m_env.stored(QStringLiteral("diger.xml")));
        QCOMPARE(requestsOf(QStringLiteral("/files/p/dort.xml")), before + (online ? 1 : 0));
        QCOMPARE(m_env.rows().size(), online ? 1 : 0);
    }

    // The table refuses the row: the lesson's files go, except those a stored lesson names, and the
    // student is told it failed, not that it completed.
    void refusedInsertFailsAndRemovesTheFiles()
    {
        QVERIFY(m_env.insertRow(served(m_other), m_tree)); // stored before: keeps its files
        const QString trigger = QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON question BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        bool done = false;
        m_env.db->runQuery(trigger, {}, this, [&](const QORDatabase::Result &r) { done = !r.failed(); });
        QTRY_VERIFY(done);
        QJsonObject sharing = served(m_lesson);
        sharing.insert(QStringLiteral("audio"), served(m_other).value(QStringLiteral("audio")));
        PanelDownloader panel(&m_env.network, m_env.db.get(), QJsonArray{sharing}, m_tree,
                              [] { return qint64(200000000); });
        QSignalSpy complete(&panel, &PanelDownloader::complete);
        QSignalSpy closed(&panel, &PanelDownloader::close);
        QSignalSpy alerts(&panel, &PanelDownloader::alertRequested);
        panel.start();
        QVERIFY(closed.wait(15000));
        QCOMPARE(complete.count(), 0);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.at(0).at(0).toString(), Texts::ALERT_ERROR); // refused, not for want of space
        QTRY_VERIFY(!m_env.stored(QStringLiteral("dort.xml")));
        QVERIFY(!m_env.stored(QStringLiteral("dort-1.swf")));
        QVERIFY(m_env.stored(QStringLiteral("diger.mp3"))); // named by the stored lesson
        QCOMPARE(m_env.rows().size(), 1);
        done = false;
        m_env.db->runQuery(QStringLiteral("DROP TRIGGER refuse"), {}, this,
                           [&](const QORDatabase::Result &) { done = true; });
        QTRY_VERIFY(done);
    }

    // A file whose connection breaks waits for its next try: the panel says so, shows the bytes left
    // of the file, and the lesson completes from the kept bytes.
    void waitingForTheNextTry()
    {
        QVERIFY(m_env.server->setFault(QStringLiteral("/files/p/diger.mp3"), ContentServer::Cut,
                                       QList<double>{50.0}, 0, 1));
        SteppedTimers timers;
        DownloadPolicy policy;
        policy.timers = timers.factory();
        PanelDownloader panel(&m_env.network, m_env.db.get(), QJsonArray{served(m_other)}, m_tree,
                              [] { return qint64(200000000); });
        panel.setPolicy(policy);
        QSignalSpy complete(&panel, &PanelDownloader::complete);
        QStringList left;
        connect(&panel, &PanelDownloader::bytesLeftChanged, this, [&] { left.append(panel.bytesLeft()); });
        panel.start();
        QTRY_COMPARE_WITH_TIMEOUT(panel.status(), Texts::DOWNLOAD_WAITING, 10000);
        QCOMPARE(panel.progress(), 25); // the document is stored, the narration waits
        QVERIFY(panel.working());
        QVERIFY2(left.contains(Texts::DOWNLOAD_BYTES_LEFT + QStringLiteral("4,5 KB")),
                 qPrintable(left.join(u'|')));
        timers.advance(1000);
        QVERIFY(complete.wait(10000));
        QVERIFY(panel.status().isEmpty());
        QVERIFY(left.contains(Texts::DOWNLOAD_BYTES_LEFT + QStringLiteral("0 B")));
        QVERIFY(m_env.stored(QStringLiteral("diger.mp3")));
        QCOMPARE(m_env.rows().size(), 1);
    }

    // The offline index is full when the row is written (a real SQLite "database or disk is full"):
    // no row, the lesson's files go, and the space alert is shown, not "İçerik indirme işlemi
    // tamamlandı.". The lesson stored before in the same batch stays.
    void indexFullWhenTheRowIsWritten()
    {
        QTemporaryDir temp;
        QORDatabase db(temp.path());
        QSignalSpy ready(&db, &QORDatabase::complete);
        db.initialize();
        db.connectDB();
        QVERIFY(ready.wait(5000));
        auto run = [&](const QString &sql) {
            QORDatabase::Result out;
            bool done = false;
            db.runQuery(sql, {}, this, [&](const QORDatabase::Result &r) {
                out = r;
                done = true;
            });
            return QTest::qWaitFor([&] { return done; }, 5000) ? out : QORDatabase::Result{{}, u"timeout"_s};
        };
        // The first lesson goes in, then the file may grow no more and its pages are filled up.
        PanelDownloader first(&m_env.network, &db, QJsonArray{served(m_other)}, m_tree,
                              [] { return qint64(200000000); });
        QSignalSpy firstDone(&first, &PanelDownloader::complete);
        first.start();
        QVERIFY(firstDone.wait(15000));
        const QVariantList pages = run(u"PRAGMA page_count"_s).list();
        QVERIFY(!pages.isEmpty());
        QVERIFY(!run(u"PRAGMA max_page_count = %1"_s.arg(
                         pages.first().toMap().value(u"page_count"_s).toLongLong()))
                     .failed());
        // Filler rows up to the last byte: long ones, then short ones.
        QORDatabase::Result filler;
        for (const int length : {300, 40}) {
            filler = {};
            for (int i = 0; i < 400 && !filler.failed(); ++i)
                filler = run(
                    u"INSERT INTO question VALUES (9000, 0, printf('%.%1c', 'x'), '', '', '', 0, '[]')"_s.arg(
                        length));
        }
        QVERIFY(filler.noSpace());

        PanelDownloader panel(&m_env.network, &db, QJsonArray{served(m_lesson)}, m_tree,
                              [] { return qint64(200000000); });
        QSignalSpy complete(&panel, &PanelDownloader::complete);
        QSignalSpy closed(&panel, &PanelDownloader::close);
        QSignalSpy alerts(&panel, &PanelDownloader::alertRequested);
        panel.start();
        QVERIFY(closed.wait(15000));
        QCOMPARE(complete.count(), 0);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.at(0).at(0).toString(), Texts::ALERT_AVAILABLE_SPACE);
        QCOMPARE(run(u"SELECT id FROM question WHERE id <> 9000"_s).list().size(), 1);
        QTRY_VERIFY(!m_env.stored(QStringLiteral("dort.xml")));
        QVERIFY(!m_env.stored(QStringLiteral("dort.mp3")));
        QVERIFY(m_env.stored(QStringLiteral("diger.xml")));
    }

    // The disk fills up while a file is written: the space alert, not the connection's; no further
    // try, no partial file kept, nothing of the lesson stored.
    void diskFullWhileAFileIsWritten()
    {
        PanelDownloader panel(&m_env.network, m_env.db.get(), QJsonArray{served(m_lesson)}, m_tree,
                              [] { return qint64(200000000); });
        qint64 room = 6000; // the document fits, the narration does not
        StorageVolume volume;
        volume.write = [&room](QIODevice &device, const QByteArray &bytes) -> qint64 {
            if (bytes.size() > room)
                return -1;
            room -= bytes.size();
            return device.write(bytes);
        };
        volume.freeBytes = [&room](const QString &) { return room; };
        panel.setVolume(volume);
        QSignalSpy closed(&panel, &PanelDownloader::close);
        QSignalSpy alerts(&panel, &PanelDownloader::alertRequested);
        panel.start();
        QVERIFY(closed.wait(15000));
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.at(0).at(0).toString(), Texts::ALERT_AVAILABLE_SPACE);
        QCOMPARE(panel.progress(), 25);
        QTRY_VERIFY(!m_env.stored(QStringLiteral("dort.xml")));
        QVERIFY(!m_env.stored(QStringLiteral("dort.mp3")));
        QVERIFY(
            !QFile::exists(PartialFiles::entryFor(served(m_lesson).value(u"audio"_s).toString()).dataPath));
        QVERIFY(m_env.rows().isEmpty());
    }

    // A document of the right length that is no lesson (no Base64, or Base64 of no XML): checked by
    // descrambling and parsing before the lesson counts as stored, it fails the download like a
    // broken file, and nothing more of the lesson is fetched.
    void documentThatIsNoLesson_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("no Base64") << ContentFixture::pattern(4000);
        QTest::newRow("no XML") << stringToBase64(
                                       QStringLiteral("yalnızca düz bir metin, ders değil ").repeated(20),
                                       Server::defaultDocumentKey())
                                       .value_or(QString())
                                       .toUtf8();
        QTest::newRow("empty") << QByteArray();
    }
    void documentThatIsNoLesson()
    {
        QFETCH(QByteArray, document);
        const QString stem = QStringLiteral("p/bozuk-%1")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .replace(u' ', u'-');
        QJsonObject broken = served(lesson(43, stem));
        broken.insert(QStringLiteral("video"),
                      m_env.url(m_env.content.writeFile(stem + QStringLiteral(".xml"), document)));
        const QString name = stem.mid(2);
        PanelDownloader panel(&m_env.network, m_env.db.get(), QJsonArray{broken}, m_tree,
                              [] { return qint64(200000000); });
        QSignalSpy complete(&panel, &PanelDownloader::complete);
        QSignalSpy closed(&panel, &PanelDownloader::close);
        QSignalSpy alerts(&panel, &PanelDownloader::alertRequested);
        panel.start();
        QVERIFY(complete.wait(10000));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(alerts.count(), 0);
        QCOMPARE(panel.failedNames(), QStringList{QStringLiteral("Soru 43")});
        QCOMPARE(panel.storedCount(), 0);
        QCOMPARE(panel.progress(), 0);
        QTRY_VERIFY(!m_env.stored(name + QStringLiteral(".xml")));
        QVERIFY(!m_env.stored(name + QStringLiteral(".mp3")));
        QVERIFY(m_env.rows().isEmpty());
        for (const QJsonObject &r : m_env.server->received(QStringLiteral("requests")))
            QVERIFY(r.value(QStringLiteral("path")).toString() !=
                    QStringLiteral("/files/") + stem + QStringLiteral(".mp3"));
    }

    // A database that cannot be read either: the batch ends, with the error alert.
    void brokenDatabaseStillEnds()
    {
        // The storage "folder" is a plain file: the database file cannot be created in it.
        QTemporaryDir temp;
        const QString blocker = QDir(temp.path()).filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QORDatabase broken(blocker);
        broken.initialize();
        QSignalSpy failed(&broken, &QORDatabase::openFailed);
        broken.connectDB();
        QVERIFY(failed.wait(5000));
        PanelDownloader panel(&m_env.network, &broken, QJsonArray{served(m_lesson), served(m_other)}, m_tree,
                              [] { return qint64(200000000); });
        QSignalSpy closed(&panel, &PanelDownloader::close);
        QSignalSpy alerts(&panel, &PanelDownloader::alertRequested);
        panel.start();
        QVERIFY(closed.wait(15000));
        QCOMPARE(alerts.at(0).at(0).toString(), Texts::ALERT_ERROR);
        QCOMPARE(panel.position(), 1);
        // Without a readable table nothing tells which files are shared, so they are kept.
        QVERIFY(m_env.stored(QStringLiteral("dort.xml")));
    }
};

QTEST_GUILESS_MAIN(TestPanelDownloader)
#include "tst_paneldownloader.moc"
