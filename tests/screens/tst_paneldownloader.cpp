#include "config/texts.h"
#include "download/paneldownloader.h"
#include "screenenv.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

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
             c.writeFile(prefix + QStringLiteral(".xml"), ContentFixture::pattern(4000))},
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
        m_env.db->truncate_data([&](const QORDatabase::Result &) { done = true; });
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
        QCOMPARE(panel.progress(), 25);
        panel.closeButton();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(alerts.count(), 0);
        QTRY_VERIFY(!m_env.stored(QStringLiteral("diger.xml")));
        QVERIFY(!m_env.stored(QStringLiteral("diger.mp3")));
        QVERIFY(m_env.rows().isEmpty());
    }

    void emptyMovieEntryFailsTheLesson()
    {
        QJsonObject noMovies = served(m_other);
        noMovies.insert(QStringLiteral("swf"), QString());
        PanelDownloader panel(&m_env.network, m_env.db.get(), QJsonArray{noMovies}, m_tree,
                              [] { return qint64(200000000); });
        QSignalSpy closed(&panel, &PanelDownloader::close);
        QSignalSpy alerts(&panel, &PanelDownloader::alertRequested);
        panel.start();
        QVERIFY(closed.wait(10000));
        QCOMPARE(alerts.at(0).at(0).toString(), Texts::ALERT_ERROR);
        QTRY_VERIFY(!m_env.stored(QStringLiteral("diger.xml")));
        QVERIFY(m_env.rows().isEmpty());
    }

    // The table refuses the rows: each finished lesson's files go, except those a stored lesson
    // names, and the batch goes on to its end.
    void refusedInsertGoesOnAndRemovesTheFiles()
    {
        QVERIFY(m_env.insertRow(served(m_other), m_tree)); // stored before: keeps its files
        const QString trigger = QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON question BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        bool done = false;
        m_env.db->runQuery(trigger, {}, [&](const QORDatabase::Result &r) { done = !r.failed(); });
        QTRY_VERIFY(done);
        QJsonObject sharing = served(m_lesson);
        sharing.insert(QStringLiteral("audio"), served(m_other).value(QStringLiteral("audio")));
        PanelDownloader panel(&m_env.network, m_env.db.get(), QJsonArray{sharing}, m_tree,
                              [] { return qint64(200000000); });
        QSignalSpy complete(&panel, &PanelDownloader::complete);
        panel.start();
        QVERIFY(complete.wait(15000));
        QTRY_VERIFY(!m_env.stored(QStringLiteral("dort.xml")));
        QVERIFY(!m_env.stored(QStringLiteral("dort-1.swf")));
        QVERIFY(m_env.stored(QStringLiteral("diger.mp3"))); // named by the stored lesson
        QCOMPARE(m_env.rows().size(), 1);
        done = false;
        m_env.db->runQuery(QStringLiteral("DROP TRIGGER refuse"), {},
                           [&](const QORDatabase::Result &) { done = true; });
        QTRY_VERIFY(done);
    }

    // A database that cannot be read either: the batch still ends.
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
        QSignalSpy complete(&panel, &PanelDownloader::complete);
        panel.start();
        QVERIFY(complete.wait(15000));
        QCOMPARE(complete.at(0).at(0).toBool(), false);
        QCOMPARE(panel.position(), 2);
        // Without a readable table nothing tells which files are shared, so they are kept.
        QVERIFY(m_env.stored(QStringLiteral("dort.xml")));
        QVERIFY(m_env.stored(QStringLiteral("diger.xml")));
    }
};

QTEST_GUILESS_MAIN(TestPanelDownloader)
#include "tst_paneldownloader.moc"
