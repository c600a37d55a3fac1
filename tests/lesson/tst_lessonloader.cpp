/*
 * Loads lessons through LumTamiroVideoPlayer and the LoaderQueue it owns, from a local
 * ContentServer, from a storage folder, or straight from disk. A test hands over the addresses
 * with setData, attaches a Watch, calls startLoad and then lets the event loop run until ready or
 * close arrives. Success means ready, a panel and filled queue entries; failure means close, one
 * alert and an emptied queue. One test uses the queue without a player and holds its thread pool
 * back, to fix the moment at which the queue is released.
 */
#include "audio/mp3source.h"
#include "config/server.h"
#include "config/texts.h"
#include "contentserver.h"
#include "heldpool.h"
#include "lesson/lessondocument.h"
#include "lesson/lumtamirovideoplayer.h"
#include "movie/movie.h"
#include "net/records.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Counts the requests that reach the network.
class CountingNetwork : public QNetworkAccessManager
{
public:
    int requests = 0;

protected:
    // Requests made through get, post and the like all pass through this virtual method. It counts
    // before it forwards, so a request that fails later is counted too.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        ++requests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// The folder on disk that holds the lesson files, for tests that copy or open them without going
// through the server.
QString lessonsDir()
{
    return QDir(ContentServer::sampleContentDir()).filePath(QStringLiteral("files/lessons"));
}

// Records the player's signals. A spy sees only what is emitted after it is made, so a Watch has
// to exist before startLoad. Declared after the player, it is also destroyed before it.
struct Watch
{
    explicit Watch(LumTamiroVideoPlayer &p)
        : ready(&p, &LumTamiroVideoPlayer::ready)
        , close(&p, &LumTamiroVideoPlayer::close)
        , alert(&p, &LumTamiroVideoPlayer::alert)
        , progress(&p, &LumTamiroVideoPlayer::progressChanged)
    {}
    QSignalSpy ready, close, alert, progress;
};

} // namespace

class TestLessonLoader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once, ahead of the first test, so all the tests start from the same
    // Server settings.
    void initTestCase() { Server::resetDefaults(); }

    // The document and the narration come first under fixed names; the movies follow, named by
    // their place in the comma-separated list, counted from 0.
    void queueEntriesInOrder_data()
    {
        QTest::addColumn<QString>("swf");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one movie") << QStringLiteral("http://h/a.swf")
                                   << QStringList{QStringLiteral("xml"), QStringLiteral("mp3"),
                                                  QStringLiteral("0")};
        QTest::newRow("three movies")
            << QStringLiteral("http://h/a.swf,http://h/b.png,http://h/c.swf")
            << QStringList{QStringLiteral("xml"), QStringLiteral("mp3"), QStringLiteral("0"),
                           QStringLiteral("1"), QStringLiteral("2")};
        // An empty list still gives one movie entry, "0", with no usable address. The load then
        // fails, as the "no movie address" row further down shows.
        QTest::newRow("no movie") << QString()
                                  << QStringList{QStringLiteral("xml"), QStringLiteral("mp3"),
                                                 QStringLiteral("0")};
    }
    // Looks at the queue that setData builds. Nothing is started, so the made-up hosts are not
    // contacted.
    void queueEntriesInOrder()
    {
        QFETCH(QString, swf);
        QFETCH(QStringList, names);
        QNetworkAccessManager network;
        LumTamiroVideoPlayer player(&network, QString(), &Movie::create);
        player.setData(QStringLiteral("http://h/d.xml"), QStringLiteral("http://h/n.mp3"), swf, false);
        QCOMPARE(player.queue()->name(), QStringLiteral("mainQueue"));
        QCOMPARE(player.queue()->names(), names);
        QCOMPARE(player.queue()->source(QStringLiteral("mp3")), QUrl(QStringLiteral("http://h/n.mp3")));
        // The player counts as loading from setData on, before its queue has begun to fetch
        // anything.
        QVERIFY(player.isLoading());
        QVERIFY(!player.queue()->isLoading()); // not before startLoad
    }

    void remoteLessonLoads()
    {
        ContentServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        QNetworkAccessManager network;
        LumTamiroVideoPlayer player(&network, QString(), &Movie::create);
        int panels = 0;
        // The factory has to be set before the load ends, because it is called once the queue is
        // complete. A failing check inside the lambda returns from the lambda only, but still
        // marks the test as failed.
        player.setPanelFactory([&](LoaderQueue *queue, const QList<MovieEntry> &movies) {
            ++panels;
            QVERIFY(queue->isComplete());
            QCOMPARE(movies.size(), qsizetype(2));
            QVERIFY(movies.at(0).swf && movies.at(1).swf);
            QVERIFY(player.isLoading()); // the loading display goes after the panel comes
        });
        QuestionRecord record;
        record.video = server.fileUrl(QStringLiteral("lessons/kisa.xml")).toString();
        record.audio = server.fileUrl(QStringLiteral("lessons/kisa.mp3")).toString();
        // Both movie addresses travel in one string, joined by a comma; movies.size() in the
        // factory above is therefore 2.
        record.swf = server.fileUrl(QStringLiteral("lessons/arka-plan-1.swf")).toString() + QLatin1Char(',') +
                     server.fileUrl(QStringLiteral("lessons/arka-plan-2.png")).toString();
        player.setData(record);
        Watch w(player);
        player.startLoad();
        // wait looks only for signals that come after it is called, so ready has to come from the
        // event loop and not from inside startLoad.
        QVERIFY(w.ready.wait(20000));
        QCOMPARE(panels, 1);
        QCOMPARE(w.close.count(), 0);
        QVERIFY(!player.isLoading());
        QCOMPARE(player.progress(), 1.0);
        // Progress may repeat a value but must not fall back, for instance when a later file turns
        // out larger.
        double last = 0;
        for (const auto &args : std::as_const(w.progress)) {
            QVERIFY(args.at(0).toDouble() >= last);
            last = args.at(0).toDouble();
        }
        // Four is the number of entries here: the document, the narration and two movies.
        QVERIFY(w.progress.count() >= 4);

        // The queue keeps the document's text as it was delivered, so the test decodes it itself
        // with the document key.
        const LessonDocument doc =
            LessonDocument::fromTransport(player.queue()->text(QStringLiteral("xml")), Server::DOCUMENT_KEY);
        QVERIFY2(doc.isValid(), qPrintable(doc.error));
        QVERIFY(!doc.actions.isEmpty());
        QVERIFY(player.queue()->bytes(QStringLiteral("mp3")).size() > 1000);
        QVERIFY(player.queue()->narration(QStringLiteral("mp3"))->durationMs() > 5000);
        // Entry 1 is the PNG: a still picture also comes out as a movie with a frame size.
        QCOMPARE(player.movieList().at(1).swf->frameSize(), QSizeF(800, 450));
        // A loaded movie stands still; loading alone does not start it.
        QVERIFY(!player.movieList().at(0).swf->isPlaying());
    }

    // With the last argument of setData true, each address serves only for its file name, which is
    // looked up in the storage folder.
    void storedLessonNeverTouchesTheNetwork()
    {
        QTemporaryDir storage;
        // The files lie side by side in the folder, while the addresses below have different
        // paths; only the last part of each path has to match.
        for (const char *name : {"eylemler.xml", "eylemler.mp3", "arka-plan-1.swf", "arka-plan-2.png"})
            QVERIFY(QFile::copy(QDir(lessonsDir()).filePath(QLatin1String(name)),
                                storage.filePath(QLatin1String(name))));
        CountingNetwork network;
        LumTamiroVideoPlayer player(&network, storage.path(), &Movie::create);
        // The host belongs to a range reserved for documentation, so a request that slipped out
        // would find no server there.
        player.setData(QStringLiteral("http://192.0.2.1/a/b/eylemler.xml"),
                       QStringLiteral("http://192.0.2.1/eylemler.mp3"),
                       QStringLiteral("http://192.0.2.1/x/arka-plan-1.swf,http://192.0.2.1/arka-plan-2.png"),
                       true);
        QCOMPARE(player.queue()->source(QStringLiteral("1")),
                 QUrl::fromLocalFile(storage.filePath(QStringLiteral("arka-plan-2.png"))));
        Watch w(player);
        player.startLoad();
        QVERIFY(w.ready.wait(10000));
        QCOMPARE(network.requests, 0);
        QVERIFY(player.movieList().at(0).swf);
    }

    // The value in each row picks a branch in the test, which spoils one thing in an otherwise
    // good lesson.
    void anyFailureClosesAndAlerts_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::newRow("movie missing on the server") << QStringLiteral("404");
        QTest::newRow("dropped connection") << QStringLiteral("drop");
        QTest::newRow("short body") << QStringLiteral("short");
        QTest::newRow("narration is no file") << QStringLiteral("unreachable");
        QTest::newRow("movie is no movie") << QStringLiteral("notmovie");
        QTest::newRow("narration is no MP3") << QStringLiteral("notmp3");
        QTest::newRow("no movie address") << QStringLiteral("nomovie");
        QTest::newRow("stored file missing") << QStringLiteral("stored");
        QTest::newRow("unsafe stored name") << QStringLiteral("unsafe");
        QTest::newRow("local file as an address") << QStringLiteral("local");
    }
    // Whatever goes wrong, the outcome has to be the same: one close, one alert with the common
    // error text, no ready and no panel.
    void anyFailureClosesAndAlerts()
    {
        QFETCH(QString, case_);
        ContentServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        CountingNetwork network;
        QTemporaryDir storage;
        LumTamiroVideoPlayer player(&network, storage.path(), &Movie::create);
        bool panel = false;
        player.setPanelFactory([&](LoaderQueue *, const QList<MovieEntry> &) { panel = true; });
        auto file = [&](const char *n) {
            return server.fileUrl(QStringLiteral("lessons/") + QLatin1String(n)).toString();
        };
        QString video = file("kisa.xml"), audio = file("kisa.mp3"), swf = file("arka-plan-1.swf");
        bool stored = false;
        if (case_ == QLatin1String("404"))
            swf += QLatin1Char(',') + file("yok.swf");
        else if (case_ == QLatin1String("drop"))
            QVERIFY(server.setFault(QStringLiteral("/files/lessons/kisa.mp3"), ContentServer::Drop));
        else if (case_ == QLatin1String("short"))
            QVERIFY(server.setFault(QStringLiteral("/files/lessons/arka-plan-1.swf"), ContentServer::Short));
        else if (case_ == QLatin1String("unreachable"))
            audio = QStringLiteral("http://127.0.0.1:1/kisa.mp3");
        else if (case_ == QLatin1String("notmovie"))
            swf = file("kisa.mp3");
        else if (case_ == QLatin1String("notmp3"))
            audio = file("arka-plan-2.png");
        else if (case_ == QLatin1String("nomovie"))
            swf.clear();
        else if (case_ == QLatin1String("stored")) {
            stored = true;
            // Only the document is put in the folder, so the narration and the movie are the
            // missing files.
            QVERIFY(QFile::copy(QDir(lessonsDir()).filePath(QStringLiteral("kisa.xml")),
                                storage.filePath(QStringLiteral("kisa.xml"))));
        } else if (case_ == QLatin1String("unsafe")) {
            stored = true;
            // The last part of this path is "..", which as a file name would lead out of the
            // storage folder.
            video = QStringLiteral("http://h/..");
        } else if (case_ == QLatin1String("local")) {
            // The file exists and is a good lesson, so the load can fail only over the kind of
            // address: stored is false here.
            video = QUrl::fromLocalFile(QDir(lessonsDir()).filePath(QStringLiteral("kisa.xml"))).toString();
        }
        player.setData(video, audio, swf, stored);
        Watch w(player);
        player.startLoad();
        // The close must come from the event loop even where the fault is plain from the start,
        // such as an empty movie address; a close emitted inside startLoad would not end this
        // wait.
        QVERIFY(w.close.wait(20000));
        QCOMPARE(w.alert.count(), 1);
        QCOMPARE(w.alert.first().first().toString(), Texts::ALERT_ERROR);
        QCOMPARE(w.ready.count(), 0);
        QVERIFY(!panel);
        QVERIFY(!player.isLoading());
        QVERIFY(player.queue()->names().isEmpty()); // released at once, with what it had loaded
        QVERIFY(!player.queue()->isLoading());
        // A stored lesson does not fall back to the network when its file is missing or its name
        // is refused.
        if (stored)
            QCOMPARE(network.requests, 0);
        QTest::qWait(50); // nothing retries
        QCOMPARE(w.close.count(), 1);
    }

    void openingsRunOffTheGuiThread_data()
    {
        QTest::addColumn<QString>("movie");
        QTest::addColumn<int>("releasedAt");
        // 0: never, the queue completes; 1: before the opening has run; 2: after it has made
        // the movie and narration but before the hand-over reached the queue.
        for (const char *movie : {"arka-plan-1.swf", "arka-plan-2.png"}) {
            QTest::addRow("%s completes", movie) << QString::fromLatin1(movie) << 0;
            QTest::addRow("%s released before", movie) << QString::fromLatin1(movie) << 1;
            QTest::addRow("%s released after", movie) << QString::fromLatin1(movie) << 2;
        }
    }

    // Movies and narrations are opened on a pool thread and handed back to the queue's thread.
    // HeldPool keeps that thread busy until release, so the test can release the queue at a chosen
    // point of the opening.
    void openingsRunOffTheGuiThread()
    {
        QFETCH(QString, movie);
        QFETCH(int, releasedAt);
        const QDir dir(lessonsDir());
        // No network manager is needed, as all three sources are local files.
        LoaderQueue queue(QStringLiteral("q"), nullptr, &Movie::create);
        HeldPool held;
        // Set before start, so that the openings wait on the held pool.
        queue.setOpenPool(held.pool());
        queue.append(QStringLiteral("xml"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("kisa.xml"))),
                     LoaderQueue::Kind::Text);
        // The movie before the narration here, so that the held opening is the movie's.
        queue.append(QStringLiteral("0"), QUrl::fromLocalFile(dir.filePath(movie)), LoaderQueue::Kind::Movie);
        queue.append(QStringLiteral("mp3"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("kisa.mp3"))),
                     LoaderQueue::Kind::Audio);
        QSignalSpy completed(&queue, &LoaderQueue::completed);
        QSignalSpy failed(&queue, &LoaderQueue::failed);
        QSignalSpy progress(&queue, &LoaderQueue::progressChanged);
        queue.start();
        // The document is in; the movie waits for the held thread while the loop turns.
        QTRY_VERIFY(progress.count() > 0 && progress.last().first().toDouble() > 0);
        bool turned = false;
        // A zero timer fires only when the event loop turns, which it could not do if this thread
        // were waiting for the opening.
        QTimer::singleShot(0, &queue, [&] { turned = true; });
        QTRY_VERIFY(turned);
        QVERIFY(!queue.isComplete());
        QVERIFY(!queue.movie(QStringLiteral("0")));
        // The queue goes first and the pool after it, so the opening finds its queue already
        // released.
        if (releasedAt == 1)
            queue.release();
        held.release();
        if (releasedAt == 0) {
            QVERIFY(completed.wait(10000));
            QVERIFY(queue.narration(QStringLiteral("mp3")));
            // The raw MP3 bytes stay available beside the opened narration.
            QVERIFY(!queue.bytes(QStringLiteral("mp3")).isEmpty());
            // Made on the pool thread, the movie lives on the queue's: its timeline runs there.
            QVERIFY(queue.movie(QStringLiteral("0")));
            QCOMPARE(queue.movie(QStringLiteral("0"))->thread(), QThread::currentThread());
            return;
        }
        if (releasedAt == 2) {
            // The movie's opening ends on the pool; its hand-over is still queued here.
            QVERIFY(held.drain());
            queue.release();
        }
        // Lets the pool finish and then delivers whatever it posted to this thread. Without this
        // the counts below would be zero merely because nothing had arrived yet.
        QVERIFY(held.drain());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // A released queue reports neither success nor failure, and a movie that comes late is not
        // stored in it.
        QCOMPARE(completed.count(), 0);
        QCOMPARE(failed.count(), 0);
        QVERIFY(!queue.movie(QStringLiteral("0")));
    }

    // Disposing in the middle of a load is not a failure: no close is emitted, and no ready
    // either.
    void disposeWhileLoadingIsQuiet()
    {
        ContentServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        // The delay keeps the files from arriving before dispose is called.
        QVERIFY(server.setFault(QStringLiteral("/files/lessons/"), ContentServer::Delay, 300));
        QNetworkAccessManager network;
        LumTamiroVideoPlayer player(&network, QString(), &Movie::create);
        player.setData(server.fileUrl(QStringLiteral("lessons/kisa.xml")).toString(),
                       server.fileUrl(QStringLiteral("lessons/kisa.mp3")).toString(),
                       server.fileUrl(QStringLiteral("lessons/arka-plan-1.swf")).toString(), false);
        Watch w(player);
        player.startLoad();
        player.dispose();
        // The check passes when the time runs out. The wait has to outlast the delay set above, or
        // a late ready would go unseen.
        QVERIFY(!w.ready.wait(800));
        QCOMPARE(w.close.count(), 0);
        // After dispose there is no queue at all, whereas a failed load leaves an empty one
        // behind.
        QVERIFY(!player.queue());
    }
};

// Creates a QCoreApplication, which gives the event loop but needs no display. The include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLessonLoader)
#include "tst_lessonloader.moc"
