/*
 * Seeds the storage folder and the partial-files folder with leftovers, runs the start-up tidy and
 * compares what is on disk with the counts it reports. Two tests call the tidy in-process, one
 * with an open database holding two rows and one with a database that failed to open. The third
 * kills a downloading child process, starts the real program on the same storage, then resumes the
 * download here. Every test points the static FileManager storage at a temporary folder of its own
 * before the tidy or a download runs. Database and tidy answer through callbacks, so the helpers
 * spin the event loop until one arrives.
 */
#include "appfixture.h"
#include "contentfixture.h"
#include "contentserver.h"
#include "download/lessonfiles.h"
#include "download/partialfiles.h"
#include "download/qordownloader.h"
#include "download/storagetidy.h"
#include "store/filemanager.h"
#include "store/qordatabase.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// QFile::open() creates no folders, hence the mkpath() first. True only if the whole array was
// accepted.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
// Hidden and system files are listed too, otherwise a leftover such as .hidden would go unnoticed.
// Sorting by name lets callers compare with a literal list; a missing folder gives an empty one.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
QJsonObject lesson(int id, const QString &video, const QString &audio, const QString &swf)
{
    return {{u"id"_s, id},
            {u"nm"_s, u"Soru %1"_s.arg(id)},
            {u"solved_type"_s, u"tamiro"_s},
            {u"order"_s, id},
            {u"video"_s, video},
            {u"audio"_s, audio},
            {u"swf"_s, swf}};
}
const QJsonArray TREE{
    QJsonObject{{u"id"_s, 5}, {u"pid"_s, u"-1"_s}, {u"nm"_s, u"Kitap"_s}, {u"status"_s, true}}};
} // namespace

// The tidy at start: what a crash or a kill leaves in the storage folder and the partial-files
// folder, against a real offline index; and the real app started after a killed download.
class TestStorageTidy : public QObject
{
    Q_OBJECT

    static StorageTidy::Outcome tidy(QORDatabase &db, const QDateTime &now = QDateTime::currentDateTimeUtc())
    {
        QObject owner;
        StorageTidy::Outcome out;
        bool done = false;
        StorageTidy::run(
            &db, &owner,
            [&](const StorageTidy::Outcome &o) {
                out = o;
                done = true;
            },
            now);
        // No real count is negative, so a tidy that never answers fails the caller's comparison,
        // even one that expects 0.
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            out.storedRemoved = out.partialRemoved = -1;
        return out;
    }
    static bool insert(QORDatabase &db, const QJsonObject &q)
    {
        QObject owner;
        bool ok = false;
        bool done = false;
        db.insert_data(q, TREE, &owner, [&](const QORDatabase::Result &r) {
            ok = !r.failed();
            done = true;
        });
        // The order matters: ok means something only once the callback has run, so a timeout
        // returns false without reading it.
        return QTest::qWaitFor([&] { return done; }, 5000) && ok;
    }

private Q_SLOTS:
    // Files no row names go; named ones stay, also when two rows share one; the bytes of a broken
    // transfer stay while they are fresh and have their validator.
    void unnamedFilesGoNamedOnesStay()
    {
        QTemporaryDir dir;
        FileManager::setPrivateStorage(dir.path());
        QORDatabase db(dir.path());
        QSignalSpy complete(&db, &QORDatabase::complete);
        db.initialize();
        db.connectDB();
        QVERIFY(complete.wait(5000));
        // Both rows name ortak.swf; the second row's audio has a query in its name.
        QVERIFY(insert(db, lesson(1, u"http://h/a.xml"_s, u"http://h/a.mp3"_s, u"http://h/ortak.swf"_s)));
        QVERIFY(insert(db, lesson(2, u"http://h/b.xml"_s, u"http://h/b.mp3?v=2"_s, u"http://h/ortak.swf"_s)));
        const QString qor = QDir(dir.path()).filePath(u"qor"_s);
        // Five of these nine names belong to a row. Two of the others are near misses:
        // a.xml.Ab12Cd begins like a named file and b.mp3 is a named one without its query, so
        // only an exact comparison of names removes them.
        for (const QString &name : {u"a.xml"_s, u"a.mp3"_s, u"ortak.swf"_s, u"b.xml"_s, u"b.mp3?v=2"_s,
                                    // left by a killed download: a finished file of an unrecorded
                                    // lesson, a temporary file of the earlier writer, a stray
                                    u"c.xml"_s, u"a.xml.Ab12Cd"_s, u".hidden"_s, u"b.mp3"_s})
            QVERIFY(writeFile(QDir(qor).filePath(name), "x"));
        // One instant serves both for ageing the file below and for the tidy, so the age stays
        // exactly eight days however slow the setup is.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Four cases: data with fresh metadata, the same but aged, data alone, and metadata alone.
        const PartialFiles::Entry fresh = PartialFiles::entryFor(u"http://h/fresh.mp3"_s);
        const PartialFiles::Entry old = PartialFiles::entryFor(u"http://h/old.mp3"_s);
        const PartialFiles::Entry noValidator = PartialFiles::entryFor(u"http://h/bare.mp3"_s);
        const PartialFiles::Entry orphanMeta = PartialFiles::entryFor(u"http://h/gone.mp3"_s);
        for (const auto *e : {&fresh, &old, &noValidator})
            QVERIFY(writeFile(e->dataPath, "part"));
        QVERIFY(PartialFiles::writeMeta(fresh.metaPath, {u"http://h/fresh.mp3"_s, u"\"1\""_s, 10}));
        QVERIFY(PartialFiles::writeMeta(old.metaPath, {u"http://h/old.mp3"_s, u"\"1\""_s, 10}));
        QVERIFY(PartialFiles::writeMeta(orphanMeta.metaPath, {u"http://h/gone.mp3"_s, u"\"1\""_s, 10}));
        // ReadWrite keeps the bytes, and setFileTime() needs an open file. Only the data file is
        // aged; its metadata file keeps the current time, yet both must go, so the age that counts
        // is that of the data.
        QFile oldFile(old.dataPath);
        QVERIFY(oldFile.open(QIODevice::ReadWrite));
        QVERIFY(oldFile.setFileTime(now.addDays(-8), QFileDevice::FileModificationTime));
        oldFile.close();

        const StorageTidy::Outcome outcome = tidy(db, now);
        QVERIFY(outcome.indexRead);
        QCOMPARE(entries(qor),
                 (QStringList{u"a.mp3"_s, u"a.xml"_s, u"b.mp3?v=2"_s, u"b.xml"_s, u"ortak.swf"_s}));
        QCOMPARE(outcome.storedRemoved, 4);
        QVERIFY(QFile::exists(fresh.dataPath));
        QVERIFY(QFile::exists(fresh.metaPath));
        for (const QString &gone : {old.dataPath, old.metaPath, noValidator.dataPath, orphanMeta.metaPath})
            QVERIFY2(!QFile::exists(gone), qPrintable(gone));
        // Counted by file, not by transfer: two for the old one, one data file without metadata,
        // one metadata file without data.
        QCOMPARE(outcome.partialRemoved, 4);
    }

    // An index that cannot be read names nothing: then nothing in the storage folder is removed.
    void unreadableIndexRemovesNothing()
    {
        QTemporaryDir dir;
        FileManager::setPrivateStorage(dir.path());
        const QString qor = QDir(dir.path()).filePath(u"qor"_s);
        QVERIFY(writeFile(QDir(qor).filePath(u"a.xml"_s), "x"));
        // A regular file stands where the database expects its folder, so nothing can be created
        // below it and the open fails.
        QVERIFY(writeFile(dir.filePath(u"blocker"_s), "not a folder"));
        QORDatabase broken(dir.filePath(u"blocker"_s));
        QSignalSpy failed(&broken, &QORDatabase::openFailed);
        broken.initialize();
        broken.connectDB();
        QVERIFY(failed.wait(5000));
        const StorageTidy::Outcome outcome = tidy(broken);
        QVERIFY(!outcome.indexRead);
        QCOMPARE(outcome.storedRemoved, 0);
        QCOMPARE(entries(qor), QStringList{u"a.xml"_s});
    }

    // The app killed in the middle of a lesson: its finished files lie in qor/ without a row, its
    // movie half in the partial-files folder. The next start of the real app leaves no unnamed
    // file in qor/, and the next download continues from the partial file.
    void killedDownloadThenStart()
    {
        ContentFixture content;
        const QByteArray movie = ContentFixture::pattern(8 * 1024 * 1024 + 3);
        const QJsonObject question =
            lesson(7, content.writeFile(u"k/k.xml"_s, ContentFixture::lessonDocument(3000)),
                   content.writeFile(u"k/k.mp3"_s, ContentFixture::pattern(5000)),
                   content.writeFile(u"k/k.swf"_s, movie));
        ContentServer server(content.dir());
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        // The server's host is known only once it runs, so the URLs are completed here. Their file
        // names stay k.xml, k.mp3 and k.swf.
        QJsonObject served = question;
        for (const char *k : {"video", "audio", "swf"})
            served.insert(QLatin1String(k),
                          withHost(question.value(QLatin1String(k)).toString(), server.host()));
        // Only the movie stalls; document and audio finish, which gives the mix of whole and
        // partial files the test is about.
        QVERIFY(server.setFault(u"/files/k/k.swf"_s, ContentServer::Stall, QList<double>{50.0}));

        QTemporaryDir home;
        // Must match the XDG_DATA_HOME given to the app further down, or the app would tidy a
        // different folder from the one the child filled.
        const QString storage = home.filePath(u"XDG_DATA_HOME/qor/qor"_s);
        const QString qor = QDir(storage).filePath(u"qor"_s);
        FileManager::setPrivateStorage(storage);
        const PartialFiles::Entry part = PartialFiles::entryFor(served.value(u"swf"_s).toString());
        QProcess child;
        child.start(QDir(TestPaths::binDir()).filePath(u"../tests/tst_downloadchild"_s),
                    {storage,
                     QString::fromUtf8(QJsonDocument(QJsonArray{served}).toJson(QJsonDocument::Compact)),
                     QString::fromUtf8(QJsonDocument(TREE).toJson(QJsonDocument::Compact))});
        QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
        // The movie has 8388611 bytes, so half is 4194305 and the wait ends once at least 4128769
        // are on disk.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part.dataPath).size() >= movie.size() / 2 - 64 * 1024, 20000);
        QCOMPARE(entries(qor), (QStringList{u"k.mp3"_s, u"k.xml"_s}));
        // kill() leaves the child no chance to clean up, and waiting for its end ensures that
        // nothing is written after this point.
        child.kill();
        QVERIFY(child.waitForFinished(5000));
        // Without readable metadata the tidy would drop the partial movie, as it does in the first
        // test, and there would be nothing to resume.
        QVERIFY(PartialFiles::readMeta(part.metaPath).isValid());

        AppFixture fixture({{u"BASE"_s, server.serviceBase()}});
        QVERIFY(fixture.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QOR_INSTALL_DIR"_s, fixture.installDir());
        // Each variable gets a folder named after itself below home, replacing any inherited
        // value, so the app stays out of the user's own folders.
        for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            env.insert(QString::fromLatin1(var), home.filePath(QString::fromLatin1(var)));
        env.insert(u"XDG_RUNTIME_DIR"_s, home.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&app, &QProcess::readyRead, &app, [&] { output += app.readAll(); });
        app.start(QDir(TestPaths::binDir()).filePath(u"qor"_s), {});
        QVERIFY2(app.waitForStarted(5000), qPrintable(app.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(output.contains("[Main] first screen"), 20000);
        app.kill();
        app.waitForFinished(5000);
        // The two stored files are k.mp3 and k.xml, which no row names. The half movie is fresh
        // and has its metadata, so no partial file is counted.
        QVERIFY2(output.contains("[StorageTidy] removed 2 stored, 0 partial"), output.constData());
        QCOMPARE(entries(qor), QStringList());
        QVERIFY(QFile::exists(part.dataPath));

        // With the stall still set, the resumed transfer would hang as well. The kept size has to
        // be read before the download starts, since the partial file changes from then on.
        server.clearFaults();
        const qint64 kept = QFileInfo(part.dataPath).size();
        QNetworkAccessManager network;
        // Uses the URL the child was given, because the partial file is looked up by URL.
        QORDownloader next(&network, served.value(u"swf"_s).toString(), u"qor/k.swf"_s);
        QSignalSpy done(&next, &QORDownloader::complete);
        next.startDownload();
        QVERIFY(done.wait(10000));
        QFile stored(QDir(qor).filePath(u"k.swf"_s));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll() == movie);
        // Only the missing tail may travel: with 4194305 bytes kept, 4194306 are fetched and the
        // request asks for "bytes=4194305-".
        QCOMPARE(next.bytesFetched(), movie.size() - kept);
        const QList<QJsonObject> requests = server.received(u"requests"_s);
        QCOMPARE(requests.last().value(u"range"_s).toString(), u"bytes=%1-"_s.arg(kept));
    }
};

QTEST_GUILESS_MAIN(TestStorageTidy)
#include "tst_storagetidy.moc"
