/*
 * Runs the offline screens end to end: a test stores lessons through QORDatabase, opens a
 * ScreenDownloadedList, walks it by row index, and passes what its openQuestionList signal carries
 * to a ScreenDownloadedQuestionList. One database connection and one storage folder serve the
 * whole run, so the table, the folder and the static deleteStatus are reset before each test.
 * Statements answer through callbacks, so the helpers spin the event loop until the answer comes
 * or five seconds pass. Lessons and files must be stored before a screen is shown, and settle()
 * must run before the table or the folder is checked after a delete.
 */
#include "config/server.h"
#include "config/texts.h"
#include "contentfixture.h"
#include "screens/screendownloadedlist.h"
#include "screens/screendownloadedquestionlist.h"
#include "screens/screendownloadinfo.h"
#include "store/filemanager.h"
#include "store/qordatabase.h"
#include "store/watchhistory.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Ids are taken as QJsonValue rather than as int or QString, so that one path can mix numeric and
// string ids.
QJsonObject node(const QJsonValue &id, const QJsonValue &pid, const QString &nm, bool source = false)
{
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("pid"), pid}, {QStringLiteral("nm"), nm}};
    // A node that is no source has no "status" key at all, rather than one set to false.
    if (source)
        o.insert(QStringLiteral("status"), true);
    return o;
}
// A drawn lesson whose files are named after the given stems; movies shared by name are shared.
QJsonObject lesson(const QJsonValue &id, const QString &nm, int order, const QString &stem,
                   const QString &movies)
{
    // The tests create files under the last segment of these addresses: stem "a" gives
    // ".../files/a.xml" and ".../files/a.mp3", which belong to a.xml and a.mp3 in the qor folder.
    const QString host = QStringLiteral("http://127.0.0.1:9/files/");
    QStringList swf;
    // Skipping empty parts keeps "swf" an empty string when no movies are given; otherwise the
    // bare host would be stored as a movie. "ortak.swf,kendi.swf" becomes two full addresses
    // joined by a comma again.
    for (const QString &m : movies.split(QLatin1Char(','), Qt::SkipEmptyParts))
        swf << host + m;
    return {{QStringLiteral("id"), id},
            {QStringLiteral("nm"), nm},
            {QStringLiteral("order"), QString::number(order)},
            {QStringLiteral("solved_type"), QStringLiteral("tamiro")},
            {QStringLiteral("video"), host + stem + QStringLiteral(".xml")},
            {QStringLiteral("audio"), host + stem + QStringLiteral(".mp3")},
            {QStringLiteral("swf"), swf.join(QLatin1Char(','))}};
}
// Keeps the order of the rows, so comparing the result checks sorting as well as content.
QStringList names(const QJsonArray &rows)
{
    QStringList out;
    for (const QJsonValue &r : rows)
        out << r.toObject().value(QStringLiteral("nm")).toString();
    return out;
}
} // namespace

// The downloaded content screen, the downloaded question list and the download help, against a real
// offline database file and real files in a temporary storage folder.
class TestDownloadedScreens : public QObject
{
    Q_OBJECT
    IsolatedFolders m_folders;
    // Members are destroyed in reverse order, so the database object goes before m_folders does.
    // It is null until initTestCase() creates it.
    std::unique_ptr<QORDatabase> m_db;

    // The catalogue above the lessons: Seri A > Kitap 1 > Deneme (a source), and a scanned source.
    const QJsonObject m_seri = node(1, QStringLiteral("-1"), QStringLiteral("Seri A"));
    // The form of the ids changes along the path, but a pid repeats its parent's id in the same
    // form: 1 under 1 here, then "2" under "2" for Deneme. A pid of "-1" marks the top.
    const QJsonObject m_kitap = node(QStringLiteral("2"), 1, QStringLiteral("Kitap 1"));
    const QJsonObject m_deneme = node(333, QStringLiteral("2"), QStringLiteral("Deneme"), true);
    const QJsonObject m_qr =
        node(QStringLiteral("444"), QStringLiteral("-1"), QStringLiteral("QR Kaynak"), true);

    // An empty name gives the folder itself, which the checks for an empty folder rely on.
    QString qor(const QString &name) const
    {
        return QDir(FileManager::privateStorage()).filePath(QStringLiteral("qor/") + name);
    }
    // The folder must exist already, since opening a file does not create directories. A failed
    // QVERIFY leaves only this helper; the calling test runs on with the failure recorded.
    void writeFiles(const QStringList &files)
    {
        for (const QString &f : files) {
            QFile file(qor(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("lesson file");
        }
    }
    // True only if the answer arrived in time and reported no failure. "done" is kept apart from
    // "ok" so that a failed statement ends the wait at once instead of running into the timeout.
    bool insert(const QJsonObject &question, const QJsonArray &path)
    {
        bool done = false;
        bool ok = false;
        m_db->insert_data(question, path, this, [&](const QORDatabase::Result &r) {
            ok = !r.failed();
            done = true;
        });
        // The wait has to be the left operand: "ok" has its final value only after the callback
        // has run.
        return QTest::qWaitFor([&] { return done; }, 5000) && ok;
    }
    // Gives an empty list both for an empty table and for a read that timed out; the warning in
    // the log is what tells the two apart.
    QVariantList rows()
    {
        QVariantList out;
        bool done = false;
        m_db->select_data(this, [&](const QORDatabase::Result &r) {
            out = r.list();
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 5000))
            qWarning("the offline table could not be read");
        return out;
    }
    // Waits for every statement started so far.
    void settle() { rows(); }
    // Brings the table and the folder back to empty together, so that no file of an earlier test
    // can satisfy or spoil an existence check. The folder is removed along with its contents and
    // therefore has to be made again.
    void clearTable()
    {
        bool done = false;
        m_db->truncate_data(this, [&](const QORDatabase::Result &) { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        QDir(qor(QString())).removeRecursively();
        QVERIFY(QDir().mkpath(qor(QString())));
    }
    // Returns at once when the count already matches, so it shows that a read has finished only if
    // the count was different before.
    static bool waitForRows(ScreenDownloadedList &screen, int count)
    {
        return QTest::qWaitFor([&] { return screen.model()->rowCount() == count; }, 5000);
    }
    static QStringList shown(const ScreenDownloadedList &screen) { return screen.model()->names(); }
    // The content screen's lessons of Deneme, as it hands them to the question list.
    QVariantMap openDeneme(ScreenDownloadedList &screen)
    {
        // The spy has to exist before the source is selected, because select() emits the signal
        // directly. An empty map is returned if the top level never appears or the source does not
        // open exactly once.
        QSignalSpy opened(&screen, &ScreenDownloadedList::openQuestionList);
        screen.showing();
        // Waits for a name instead of a count, since some callers also store the scanned source
        // and so have two rows at the top.
        if (!QTest::qWaitFor([&] { return shown(screen).contains(QStringLiteral("Seri A")); }, 5000))
            return {};
        // The top row is looked up by name because its position depends on what else is stored.
        // Below it each level has one row, Kitap 1 and then Deneme, so index 0 is enough.
        screen.select(int(shown(screen).indexOf(QStringLiteral("Seri A"))));
        screen.select(0);
        screen.select(0);
        if (opened.count() != 1)
            return {};
        // The signal carries the lessons first and the source node second. They are turned into
        // variant types and put under the keys "list" and "parent", the form setData() is given.
        return {{QStringLiteral("list"), opened.at(0).at(0).toJsonArray().toVariantList()},
                {QStringLiteral("parent"), opened.at(0).at(1).toJsonObject().toVariantMap()}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(qor(QString())));
        Server::resetDefaults();
        m_db = std::make_unique<QORDatabase>(FileManager::privateStorage());
        m_db->initialize();
        // The spy is attached before connectDB() so that the signal cannot slip by. wait() counts
        // only signals that arrive while it runs, so this needs "complete" to come through the
        // event loop after connectDB() has returned.
        QSignalSpy ready(m_db.get(), &QORDatabase::complete);
        m_db->connectDB();
        QVERIFY(ready.wait(10000));
    }
    // Qt Test calls this before each test. deleteStatus is static and would otherwise carry over
    // from a test that deleted lessons, making the next content screen reload.
    void init()
    {
        clearTable();
        ScreenDownloadedQuestionList::deleteStatus = false;
    }

    // The catalogue of the stored paths, walked down to a source and back up.
    void walkDownAndBack()
    {
        const QJsonArray path{m_seri, m_kitap, m_deneme};
        // The lessons go in as 2, 1, 10, so neither the stored order nor a text sort (1, 10, 2)
        // gives the expected 1, 2, 10.
        QVERIFY(insert(lesson(11, QStringLiteral("Soru 2"), 2, QStringLiteral("a"), {}), path));
        QVERIFY(insert(lesson(12, QStringLiteral("Soru 1"), 1, QStringLiteral("b"), {}), path));
        QVERIFY(insert(lesson(13, QStringLiteral("Soru 10"), 10, QStringLiteral("c"), {}), path));
        QVERIFY(insert(lesson(21, QStringLiteral("QR Soru"), 1, QStringLiteral("d"), {}), QJsonArray{m_qr}));

        ScreenDownloadedList screen(m_db.get());
        // Created before the first showing(), so it checks the model's signals through every reset
        // and level change below; an inconsistency fails the test.
        QAbstractItemModelTester tester(screen.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy opened(&screen, &ScreenDownloadedList::openQuestionList);
        QSignalSpy cleared(&screen, &ScreenDownloadedList::selectionCleared);
        screen.showing();
        // Four lessons give two rows: the three under Deneme share one path and fold into Seri A.
        QVERIFY(waitForRows(screen, 2));
        // Each source once; the scanned source sits at the top.
        QCOMPARE(shown(screen), (QStringList{QStringLiteral("Seri A"), QStringLiteral("QR Kaynak")}));
        // The search box offers what the current level shows, not the whole catalogue.
        QCOMPARE(screen.search()->source(), shown(screen));
        QCOMPARE(screen.title(), QString());
        QVERIFY(!screen.backVisible());

        screen.select(0);
        // Selecting a node lists its children, while the title takes the name of the node just
        // opened.
        QCOMPARE(shown(screen), QStringList{QStringLiteral("Kitap 1")});
        QCOMPARE(screen.title(), QStringLiteral("Seri A"));
        QVERIFY(screen.backVisible());
        screen.select(0);
        QCOMPARE(shown(screen), QStringList{QStringLiteral("Deneme")});
        // Deneme is a source, so this select emits its lessons instead of going one level deeper.
        screen.select(0);
        QCOMPARE(opened.count(), 1);
        const QJsonArray list = opened.at(0).at(0).toJsonArray();
        // Ordered by order_no as numbers, every row a local drawn lesson.
        QCOMPARE(names(list), (QStringList{QStringLiteral("Soru 1"), QStringLiteral("Soru 2"),
                                           QStringLiteral("Soru 10")}));
        for (const QJsonValue &r : list) {
            QCOMPARE(r.toObject().value(QStringLiteral("solved_type")).toString(), QStringLiteral("tamiro"));
            QCOMPARE(r.toObject().value(QStringLiteral("local")), QJsonValue(true));
        }
        QCOMPARE(opened.at(0).at(1).toJsonObject().value(QStringLiteral("nm")).toString(),
                 QStringLiteral("Deneme"));
        // One per select so far, including the one that opened the source.
        QCOMPARE(cleared.count(), 3);
        // Opening a source leaves the level as it was.
        QCOMPARE(shown(screen), QStringList{QStringLiteral("Deneme")});
        // The title still names the parent, which shows that the source was not pushed onto the
        // path.
        QCOMPARE(screen.title(), QStringLiteral("Kitap 1"));

        screen.back();
        QCOMPARE(shown(screen), QStringList{QStringLiteral("Kitap 1")});
        QCOMPARE(screen.title(), QStringLiteral("Seri A"));
        screen.back();
        QCOMPARE(shown(screen).size(), 2);
        QVERIFY(!screen.backVisible());
        // The path counts the top level itself, so its size is 1 with nothing opened and back()
        // must not go below that.
        QCOMPARE(screen.path().size(), 1);
        screen.back(); // at the top: nothing
        QCOMPARE(shown(screen).size(), 2);
        QCOMPARE(screen.path().size(), 1);

        // The scanned source opens its one lesson.
        screen.select(1);
        QCOMPARE(opened.count(), 2);
        QCOMPARE(names(opened.at(1).at(0).toJsonArray()), QStringList{QStringLiteral("QR Soru")});
    }

    // A name chosen in the search box opens its node like a tap.
    void searchOpensNode()
    {
        QVERIFY(insert(lesson(11, QStringLiteral("Soru 1"), 1, QStringLiteral("a"), {}),
                       QJsonArray{m_seri, m_kitap, m_deneme}));
        ScreenDownloadedList screen(m_db.get());
        screen.showing();
        QVERIFY(waitForRows(screen, 1));
        // Lower case "seri" has to find "Seri A", so matching ignores case.
        screen.search()->setText(QStringLiteral("seri"));
        screen.search()->suggestNow();
        QCOMPARE(screen.search()->suggestions(), QStringList{QStringLiteral("Seri A")});
        // The index counts within the suggestions, not within the rows. Picking also clears the
        // text, so the box is empty on the level just opened.
        screen.search()->pick(0);
        QCOMPARE(screen.title(), QStringLiteral("Seri A"));
        QCOMPARE(screen.search()->text(), QString());
    }

    // A node reached by two paths is stored once, under the parent the row read last names; a path
    // not rooted at the top starts at the top; a tree path that is no JSON leaves its row out only.
    void nodeMapRules()
    {
        const QJsonObject other = node(5, QStringLiteral("-1"), QStringLiteral("Seri B"));
        // Same id "2" as m_kitap but with another parent and name, so the two paths disagree about
        // where node 2 belongs.
        const QJsonObject kitapUnderB = node(QStringLiteral("2"), 5, QStringLiteral("Kitap 1 (B)"));
        QVERIFY(insert(lesson(11, QStringLiteral("Soru 1"), 1, QStringLiteral("a"), {}),
                       QJsonArray{m_seri, m_kitap, m_deneme}));
        // Stored second, so its version of node 2 is read last and wins. Deneme has pid "2" in
        // both paths and therefore moves along with it.
        QVERIFY(insert(lesson(12, QStringLiteral("Soru 2"), 2, QStringLiteral("b"), {}),
                       QJsonArray{other, kitapUnderB, m_deneme}));
        // The only node of this path has pid 50, which no stored node has as its id; it is listed
        // at the top all the same.
        QVERIFY(insert(lesson(31, QStringLiteral("Kod Sorusu"), 1, QStringLiteral("k"), {}),
                       QJsonArray{node(77, 50, QStringLiteral("Kod Kaynağı"), true)}));
        bool done = false;
        // Written as raw SQL because insert_data() takes a QJsonArray and so cannot be handed
        // malformed text. The values are id, pid, name, movies, document, narration, order and
        // tree path; '[{' is the broken path.
        m_db->runQuery(QStringLiteral("INSERT INTO question VALUES (41, 9, 'Bozuk', '', 'x', 'y', 1, '[{')"),
                       {}, this, [&](const QORDatabase::Result &) { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));

        ScreenDownloadedList screen(m_db.get());
        screen.showing();
        QVERIFY(waitForRows(screen, 3));
        QCOMPARE(shown(screen), (QStringList{QStringLiteral("Seri A"), QStringLiteral("Seri B"),
                                             QStringLiteral("Kod Kaynağı")}));
        QCOMPARE(screen.rows().size(), 3);
        // Seri A is still listed but has no children left, since its only child now hangs under
        // Seri B.
        screen.select(0);
        QCOMPARE(shown(screen), QStringList());
        screen.back();
        screen.select(1);
        QCOMPARE(shown(screen), QStringList{QStringLiteral("Kitap 1 (B)")});
        screen.select(0);
        QSignalSpy opened(&screen, &ScreenDownloadedList::openQuestionList);
        // Node by node this went Seri B, Kitap 1 (B), Deneme. Lesson 11 was stored by way of Seri
        // A but is listed here as well, because Deneme is a single node whichever path led to it.
        screen.select(0);
        QCOMPARE(names(opened.at(0).at(0).toJsonArray()),
                 (QStringList{QStringLiteral("Soru 1"), QStringLiteral("Soru 2")}));
    }

    // No downloaded lesson: the screen closes itself and says so; a closed screen ignores its read.
    void emptyAndClosed()
    {
        ScreenDownloadedList screen(m_db.get());
        QSignalSpy complete(&screen, &ScreenDownloadedList::complete);
        QSignalSpy alerts(&screen, &ScreenDownloadedList::alertRequested);
        screen.showing();
        // The screen learns that the table is empty only when the read answers, so the signal
        // comes through the event loop and not from within showing().
        QVERIFY(complete.wait(5000));
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.at(0).at(0).toString(), Texts::DOWNLOADED_EMPTY_ALERT);
        // Not counted as loaded, so the next showing() reads the table again and can find the
        // lesson stored below.
        QVERIFY(!screen.loaded());

        QVERIFY(insert(lesson(11, QStringLiteral("Soru 1"), 1, QStringLiteral("a"), {}), QJsonArray{m_qr}));
        screen.showing();
        screen.close(); // before the rows arrive
        // One signal from the empty table and one from close() itself.
        QCOMPARE(complete.count(), 2);
        // Gives the abandoned read time to answer. Without this wait the checks below would hold
        // merely because nothing had arrived yet.
        settle();
        QCoreApplication::processEvents();
        // A lesson is stored, so a count of 0 means the late answer was dropped; the alert count
        // stays at 1 for the same reason.
        QCOMPARE(screen.model()->rowCount(), 0);
        QCOMPARE(alerts.count(), 1);
    }

    // Back from the question list: the level stays, unless lessons were deleted there.
    void reopening()
    {
        QVERIFY(insert(lesson(11, QStringLiteral("Soru 1"), 1, QStringLiteral("a"), {}),
                       QJsonArray{m_seri, m_kitap, m_deneme}));
        ScreenDownloadedList screen(m_db.get());
        screen.showing();
        QVERIFY(waitForRows(screen, 1));
        screen.select(0);
        screen.select(0);
        QCOMPARE(screen.title(), QStringLiteral("Kitap 1"));
        screen.showing();
        // Checked without waiting: the level has to survive the second showing() itself, two steps
        // below the top.
        QCOMPARE(screen.title(), QStringLiteral("Kitap 1"));

        // Set by hand in place of a real delete; the question list raises the same flag when a
        // delete is confirmed.
        ScreenDownloadedQuestionList::deleteStatus = true;
        screen.showing();
        // showing() takes the flag back at once, before the new rows arrive, so one delete causes
        // one reload.
        QVERIFY(!ScreenDownloadedQuestionList::deleteStatus);
        // The count alone would prove nothing, because the level being left (Deneme under Kitap 1)
        // also has one row. The empty title is what shows that the top was reached.
        QVERIFY(QTest::qWaitFor([&] { return screen.title().isEmpty() && screen.model()->rowCount() == 1; },
                                5000));
        QCOMPARE(shown(screen), QStringList{QStringLiteral("Seri A")});

        // Taken off the stack by the navigator: the next opening reads the table again.
        screen.select(0);
        QCOMPARE(screen.title(), QStringLiteral("Seri A"));
        QSignalSpy complete(&screen, &ScreenDownloadedList::complete);
        // Drops what was loaded, as close() does, but without emitting "complete".
        screen.forget();
        QVERIFY(!screen.loaded());
        QCOMPARE(complete.count(), 0);
        screen.showing();
        QVERIFY(QTest::qWaitFor([&] { return screen.model()->rowCount() == 1; }, 5000));
        QCOMPARE(screen.title(), QString());
    }

    // "TEMİZLE": "HAYIR" changes nothing; "EVET" empties the table and the storage folder and closes.
    void deleteEverything()
    {
        writeFiles({QStringLiteral("a.xml"), QStringLiteral("a.mp3"), QStringLiteral("m.swf")});
        QVERIFY(insert(lesson(11, QStringLiteral("Soru 1"), 1, QStringLiteral("a"), QStringLiteral("m.swf")),
                       QJsonArray{m_qr}));
        ScreenDownloadedList screen(m_db.get());
        QSignalSpy confirms(&screen, &ScreenDownloadedList::confirmRequested);
        QSignalSpy loading(&screen, &ScreenDownloadedList::loadingRequested);
        QSignalSpy complete(&screen, &ScreenDownloadedList::complete);
        screen.showing();
        QVERIFY(waitForRows(screen, 1));

        // deleteAll() only asks. Nothing is touched until confirm() brings the answer, so each
        // attempt needs both calls.
        screen.deleteAll();
        QCOMPARE(confirms.count(), 1);
        QCOMPARE(confirms.at(0).at(0).toString(), Texts::DOWNLOAD_CLEAR_ALL);
        screen.confirm(false);
        // A delete started by mistake would still be under way here; waiting first makes the
        // checks below meaningful.
        settle();
        QCOMPARE(rows().size(), 1);
        QVERIFY(QFile::exists(qor(QStringLiteral("a.xml"))));
        QCOMPARE(loading.count(), 0);
        QCOMPARE(complete.count(), 0);

        screen.deleteAll();
        screen.confirm(true);
        QVERIFY(complete.wait(5000));
        // The loading sign goes on once and off once; a missing second signal would leave it
        // showing.
        QCOMPARE(loading.count(), 2);
        QCOMPARE(loading.at(0).at(0).toBool(), true);
        QCOMPARE(loading.at(1).at(0).toBool(), false);
        QVERIFY(rows().isEmpty());
        // The folder is emptied but has to stay, since later downloads are stored in it.
        QVERIFY(QFileInfo(qor(QString())).isDir());
        QVERIFY(QDir(qor(QString())).isEmpty());
        QVERIFY(!screen.loaded());
        QCOMPARE(screen.model()->rowCount(), 0);
    }

    // Built from its input; a tap, the play button or a chosen name opens a lesson with the list.
    void questionListOpens()
    {
        QVERIFY(insert(lesson(11, QStringLiteral("Soru 2"), 2, QStringLiteral("a"), {}),
                       QJsonArray{m_seri, m_kitap, m_deneme}));
        QVERIFY(insert(lesson(12, QStringLiteral("Soru 1"), 1, QStringLiteral("b"), {}),
                       QJsonArray{m_seri, m_kitap, m_deneme}));
        ScreenDownloadedList catalogue(m_db.get());
        const QVariantMap data = openDeneme(catalogue);
        QVERIFY(!data.isEmpty());

        ScreenDownloadedQuestionList screen(m_db.get());
        QSignalSpy opened(&screen, &ScreenDownloadedQuestionList::open);
        // Raised beforehand so that the check after showing() proves the screen lowers it, rather
        // than finding it false from init().
        ScreenDownloadedQuestionList::deleteStatus = true;
        screen.setData(data);
        screen.showing();
        QVERIFY(!ScreenDownloadedQuestionList::deleteStatus);
        QCOMPARE(screen.title(), QStringLiteral("Deneme"));
        QCOMPARE(screen.model()->names(), (QStringList{QStringLiteral("Soru 1"), QStringLiteral("Soru 2")}));
        QCOMPARE(screen.search()->source(), screen.model()->names());

        // select() takes a row index but play() takes a lesson id: id 12 is "Soru 1" in row 0.
        // Together with the name "Soru 2" this gives the indexes 1, 0 and 1 checked below.
        screen.select(1);
        screen.play(12);
        screen.search()->setText(QStringLiteral("Soru 2"));
        screen.search()->suggestNow();
        screen.search()->pick(0);
        QCOMPARE(opened.count(), 3);
        QCOMPARE(opened.at(0).at(1).toInt(), 1);
        QCOMPARE(opened.at(1).at(1).toInt(), 0);
        QCOMPARE(opened.at(2).at(1).toInt(), 1);
        // The signal carries the whole list with the index beside it, so the receiver can move on
        // to the neighbouring lessons.
        const QJsonArray list = opened.at(0).at(0).toJsonArray();
        QCOMPARE(list.size(), 2);
        for (const QJsonValue &r : list) {
            const QJsonObject o = r.toObject();
            QCOMPARE(o.value(QStringLiteral("local")), QJsonValue(true));
            QCOMPARE(o.value(QStringLiteral("status")), QJsonValue(true));
            QCOMPARE(o.value(QStringLiteral("solved_type")).toString(), QStringLiteral("tamiro"));
        }

        // Back from the solution screen: no rebuild, even with other data set meanwhile.
        screen.setData({});
        screen.showing();
        QCOMPARE(screen.model()->rowCount(), 2);
        QCOMPARE(screen.title(), QStringLiteral("Deneme"));
        // After going back, the next opening builds again.
        QSignalSpy complete(&screen, &ScreenDownloadedQuestionList::complete);
        // Going back empties the model as well as emitting "complete"; that is what lets the next
        // showing() build from new data.
        screen.back();
        QCOMPARE(complete.count(), 1);
        QCOMPARE(screen.model()->rowCount(), 0);
        // The data has to be given again, because the empty map set above replaced it.
        screen.setData(data);
        screen.showing();
        QCOMPARE(screen.model()->rowCount(), 2);
    }

    // One lesson deleted: its rows and files go, a file another stored lesson names stays; "HAYIR"
    // changes nothing.
    void deleteOneKeepsSharedFiles()
    {
        writeFiles({QStringLiteral("a.xml"), QStringLiteral("a.mp3"), QStringLiteral("b.xml"),
                    QStringLiteral("b.mp3"), QStringLiteral("ortak.swf"), QStringLiteral("kendi.swf")});
        QVERIFY(insert(lesson(11, QStringLiteral("Soru 1"), 1, QStringLiteral("a"),
                              QStringLiteral("ortak.swf,kendi.swf")),
                       QJsonArray{m_seri, m_kitap, m_deneme}));
        // Stem "a" again, so this lesson shares a.xml and a.mp3 with lesson 11 and has no movies.
        // Of the four files lesson 11 names, only kendi.swf belongs to it alone.
        QVERIFY(insert(lesson(12, QStringLiteral("Soru 2"), 2, QStringLiteral("a"), {}),
                       QJsonArray{m_seri, m_kitap, m_deneme}));
        // Another source's lesson uses the same movie.
        QVERIFY(
            insert(lesson(21, QStringLiteral("QR Soru"), 1, QStringLiteral("b"), QStringLiteral("ortak.swf")),
                   QJsonArray{m_qr}));
        ScreenDownloadedList catalogue(m_db.get());
        ScreenDownloadedQuestionList screen(m_db.get());
        QAbstractItemModelTester tester(screen.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        screen.setData(openDeneme(catalogue));
        screen.showing();
        QCOMPARE(screen.model()->rowCount(), 2);
        QSignalSpy confirms(&screen, &ScreenDownloadedQuestionList::confirmRequested);
        QSignalSpy complete(&screen, &ScreenDownloadedQuestionList::complete);

        screen.deleteRow(0);
        QCOMPARE(confirms.at(0).at(0).toString(), Texts::DOWNLOAD_DELETE);
        screen.confirm(false);
        settle();
        // Three lessons are stored although the list shows two; the third belongs to the scanned
        // source.
        QCOMPARE(rows().size(), 3);
        QCOMPARE(screen.model()->rowCount(), 2);
        QVERIFY(!ScreenDownloadedQuestionList::deleteStatus);

        screen.deleteRow(0);
        screen.confirm(true);
        // The flag, the model and the search names change within confirm() itself. The rows and
        // files are checked only after settle(), since their removal goes through the database.
        QVERIFY(ScreenDownloadedQuestionList::deleteStatus);
        QCOMPARE(screen.model()->names(), QStringList{QStringLiteral("Soru 2")});
        QCOMPARE(screen.search()->source(), QStringList{QStringLiteral("Soru 2")});
        settle();
        QStringList left;
        for (const QVariant &r : rows())
            left << r.toMap().value(QStringLiteral("nm")).toString();
        QCOMPARE(left, (QStringList{QStringLiteral("Soru 2"), QStringLiteral("QR Soru")}));
        QVERIFY(!QFile::exists(qor(QStringLiteral("kendi.swf"))));
        // Named by "QR Soru" and by "Soru 2" (same document and narration).
        QVERIFY(QFile::exists(qor(QStringLiteral("ortak.swf"))));
        QVERIFY(QFile::exists(qor(QStringLiteral("a.xml"))));
        QVERIFY(QFile::exists(qor(QStringLiteral("a.mp3"))));
        QCOMPARE(complete.count(), 0);

        // The last lesson of the list: its files go too, and the screen goes back on its own.
        screen.deleteRow(0);
        screen.confirm(true);
        // Emitted from within confirm(), without waiting for the statements to finish.
        QCOMPARE(complete.count(), 1);
        settle();
        // With both lessons of stem "a" gone, no row names these files any more. ortak.swf stays
        // because "QR Soru" uses it, so the whole table counts and not just the open list.
        QVERIFY(!QFile::exists(qor(QStringLiteral("a.xml"))));
        QVERIFY(!QFile::exists(qor(QStringLiteral("a.mp3"))));
        QVERIFY(QFile::exists(qor(QStringLiteral("ortak.swf"))));
        QCOMPARE(rows().size(), 1);
    }

    // Ids that are no numbers (source "ogretmen-1", questions "A-12" and "B-7") beside a row an
    // older version stored with id and pid 0: the source lists all its lessons, found by their tree
    // paths, and deleting one removes only its own row and the files no other row names.
    void idsThatAreNoNumbers()
    {
        // QString::toInt() gives 0 for all of these ids, the value the older rows hold. Code that
        // turned ids into numbers would mix up the new rows and the old ones.
        const QJsonArray path{node(u"ogretmen"_s, u"-1"_s, u"Öğretmen Paketi"_s),
                              node(u"ogretmen-1"_s, u"ogretmen"_s, u"Öğretmen Kılavuzu"_s, true)};
        writeFiles({u"a.xml"_s, u"a.mp3"_s, u"b.xml"_s, u"b.mp3"_s, u"c.xml"_s, u"c.mp3"_s, u"e.xml"_s,
                    u"e.mp3"_s, u"ortak.swf"_s, u"eski.swf"_s});
        QVERIFY(insert(lesson(u"A-12"_s, u"Soru 12"_s, 12, u"a"_s, u"ortak.swf"_s), path));
        QVERIFY(insert(lesson(u"B-7"_s, u"Soru 7"_s, 7, u"b"_s, u"ortak.swf"_s), path));
        // Two lessons as an older version stored them: id and pid 0, a movie shared.
        for (const QJsonObject &old : {lesson(0, u"Soru 3"_s, 3, u"c"_s, u"eski.swf"_s),
                                       lesson(0, u"Soru 5"_s, 5, u"e"_s, u"eski.swf"_s)}) {
            bool done = false;
            // insert_data() is bypassed to fix id and pid at 0 whatever the path says. The path is
            // stored as compact JSON text, and the order as an integer.
            m_db->runQuery(
                u"INSERT INTO question VALUES (0, 0, @nm, @swf, @video, @audio, @order, @path)"_s,
                {{u"@nm"_s, old.value(u"nm"_s).toString()},
                 {u"@swf"_s, old.value(u"swf"_s).toString()},
                 {u"@video"_s, old.value(u"video"_s).toString()},
                 {u"@audio"_s, old.value(u"audio"_s).toString()},
                 {u"@order"_s, old.value(u"order"_s).toString().toInt()},
                 {u"@path"_s, QString::fromUtf8(QJsonDocument(path).toJson(QJsonDocument::Compact))}},
                this, [&](const QORDatabase::Result &r) { done = !r.failed(); });
            // Waiting inside the loop keeps "done" alive until its callback has run and stores
            // Soru 3 before Soru 5. A failed statement leaves it false and fails here on the
            // timeout.
            QTRY_VERIFY(done);
        }
        // Belongs to another source; it must neither appear in the list below nor be removed by
        // the deletes.
        QVERIFY(insert(lesson(11, u"Soru 1"_s, 1, u"d"_s, {}), QJsonArray{m_seri, m_kitap, m_deneme}));

        ScreenDownloadedList catalogue(m_db.get());
        QSignalSpy opened(&catalogue, &ScreenDownloadedList::openQuestionList);
        catalogue.showing();
        QVERIFY(waitForRows(catalogue, 2));
        catalogue.select(int(shown(catalogue).indexOf(u"Öğretmen Paketi"_s)));
        QCOMPARE(shown(catalogue), QStringList{u"Öğretmen Kılavuzu"_s});
        catalogue.select(0);
        QCOMPARE(opened.count(), 1);
        // Old and new rows come out as one list sorted by number; as text, 12 would come before 3.
        QCOMPARE(names(opened.at(0).at(0).toJsonArray()),
                 (QStringList{u"Soru 3"_s, u"Soru 5"_s, u"Soru 7"_s, u"Soru 12"_s}));

        ScreenDownloadedQuestionList screen(m_db.get());
        screen.setData({{u"list"_s, opened.at(0).at(0).toJsonArray().toVariantList()},
                        {u"parent"_s, opened.at(0).at(1).toJsonObject().toVariantMap()}});
        screen.showing();
        // Pairs the id with the name because both older rows have id 0 and only the name tells
        // them apart.
        const auto stored = [this] {
            QStringList out;
            for (const QVariant &r : rows())
                out << r.toMap().value(u"id"_s).toString() + u' ' + r.toMap().value(u"nm"_s).toString();
            return out;
        };
        screen.deleteRow(3); // Soru 12
        screen.confirm(true);
        settle();
        QCOMPARE(stored(), (QStringList{u"B-7 Soru 7"_s, u"0 Soru 3"_s, u"0 Soru 5"_s, u"11 Soru 1"_s}));
        QVERIFY(!QFile::exists(qor(u"a.xml"_s)));
        QVERIFY(QFile::exists(qor(u"ortak.swf"_s))); // Soru 7 still names it
        QVERIFY(QFile::exists(qor(u"b.xml"_s)));
        // The rows have moved up since the first delete: the list is now Soru 3, Soru 5, Soru 7.
        // Soru 3 has the same id 0, so deleting by id alone would take it too.
        screen.deleteRow(1); // Soru 5, an older row: only it goes
        screen.confirm(true);
        settle();
        QCOMPARE(stored(), (QStringList{u"B-7 Soru 7"_s, u"0 Soru 3"_s, u"11 Soru 1"_s}));
        QVERIFY(!QFile::exists(qor(u"e.xml"_s)));
        QVERIFY(QFile::exists(qor(u"c.xml"_s)));
        QVERIFY(QFile::exists(qor(u"eski.swf"_s))); // Soru 3 still names it
        QCOMPARE(screen.model()->names(), (QStringList{u"Soru 3"_s, u"Soru 7"_s}));
    }

    // "Tümünü Sil" with three lessons: all their files and rows go and the screen goes back; the
    // content screen then reloads and, with nothing left, closes with its alert.
    void deleteListThenCatalogueCloses()
    {
        writeFiles({QStringLiteral("a.xml"), QStringLiteral("a.mp3"), QStringLiteral("b.xml"),
                    QStringLiteral("b.mp3"), QStringLiteral("c.xml"), QStringLiteral("c.mp3"),
                    QStringLiteral("ortak.swf")});
        const QJsonArray path{m_seri, m_kitap, m_deneme};
        // ortak.swf is shared only by lessons that are deleted together, so it must go as well; a
        // check that still counted the other doomed lesson would leave it behind.
        QVERIFY(insert(
            lesson(11, QStringLiteral("Soru 1"), 1, QStringLiteral("a"), QStringLiteral("ortak.swf")), path));
        QVERIFY(insert(
            lesson(12, QStringLiteral("Soru 2"), 2, QStringLiteral("b"), QStringLiteral("ortak.swf")), path));
        QVERIFY(insert(lesson(13, QStringLiteral("Soru 3"), 3, QStringLiteral("c"), {}), path));
        ScreenDownloadedList catalogue(m_db.get());
        ScreenDownloadedQuestionList screen(m_db.get());
        screen.setData(openDeneme(catalogue));
        screen.showing();
        QCOMPARE(screen.model()->rowCount(), 3);
        QSignalSpy confirms(&screen, &ScreenDownloadedQuestionList::confirmRequested);
        QSignalSpy complete(&screen, &ScreenDownloadedQuestionList::complete);

        screen.deleteAll();
        QCOMPARE(confirms.at(0).at(0).toString(), Texts::DOWNLOAD_DELETE_ALL);
        screen.confirm(false);
        QCOMPARE(screen.model()->rowCount(), 3);
        screen.deleteAll();
        screen.confirm(true);
        // The screen goes back at once, while the table and the folder are checked only after
        // settle().
        QCOMPARE(complete.count(), 1);
        QCOMPARE(screen.model()->rowCount(), 0);
        settle();
        QVERIFY(rows().isEmpty());
        QVERIFY(QDir(qor(QString())).isEmpty());
        // An empty list asks nothing.
        screen.deleteAll();
        // Still the two questions from the declined and the accepted round.
        QCOMPARE(confirms.count(), 2);

        QSignalSpy closed(&catalogue, &ScreenDownloadedList::complete);
        QSignalSpy alerts(&catalogue, &ScreenDownloadedList::alertRequested);
        // The catalogue still holds the rows read in openDeneme(), and a loaded screen keeps its
        // level until deleteStatus is set; the confirmed delete above set it, so this call reads
        // the table again.
        catalogue.showing();
        QVERIFY(closed.wait(5000));
        QCOMPARE(alerts.at(0).at(0).toString(), Texts::DOWNLOADED_EMPTY_ALERT);
    }

    // Deleting a lesson and "TEMİZLE" leave what was watched; the list's rows show it.
    void historyOutlivesDeletes()
    {
        writeFiles({QStringLiteral("a.xml"), QStringLiteral("a.mp3"), QStringLiteral("b.xml"),
                    QStringLiteral("b.mp3")});
        const QJsonArray path{m_seri, m_kitap, m_deneme};
        QVERIFY(insert(lesson(11, QStringLiteral("Soru 1"), 1, QStringLiteral("a"), {}), path));
        QVERIFY(insert(lesson(12, QStringLiteral("Soru 2"), 2, QStringLiteral("a"), {}), path));
        QVERIFY(insert(lesson(21, QStringLiteral("QR Soru"), 1, QStringLiteral("b"), {}), QJsonArray{m_qr}));
        {
            // The block ends the life of this history and of both screens, so that the second
            // WatchHistory has to get its entries from the database.
            WatchHistory history(m_db.get());
            // The history loads asynchronously; recording starts only once its stored entries are
            // in.
            QTRY_VERIFY(history.isLoaded());
            history.record(QStringLiteral("11"), 60, 60, true);
            // The place is 20 of 60, so the share expected below is 20 / 60 = 1/3 and the place
            // read back at the end is 20.
            history.record(QStringLiteral("12"), 20, 60, false);
            history.record(QStringLiteral("21"), 30, 60, false);
            ScreenDownloadedList catalogue(m_db.get());
            ScreenDownloadedQuestionList screen(m_db.get());
            // The model is given a pointer, so the history is declared before the screen and
            // outlives it.
            screen.model()->setWatchHistory(&history);
            screen.setData(openDeneme(catalogue));
            screen.showing();
            QCOMPARE(screen.model()->rowCount(), 2);
            const int role = DownloadedQuestionModel::WatchedRole;
            QCOMPARE(screen.model()->index(0).data(role).toMap().value(QStringLiteral("finished")).toBool(),
                     true);
            QCOMPARE(screen.model()->index(1).data(role).toMap().value(QStringLiteral("share")).toDouble(),
                     1.0 / 3);

            screen.deleteRow(0);
            screen.confirm(true);
            QCOMPARE(screen.model()->names(), QStringList{QStringLiteral("Soru 2")});
            // Soru 2 has moved from row 1 to row 0 and keeps its own share, so the watched state
            // follows the lesson and not the row.
            QCOMPARE(screen.model()->index(0).data(role).toMap().value(QStringLiteral("share")).toDouble(),
                     1.0 / 3);
            QVERIFY(history.entry(QStringLiteral("11")));

            QSignalSpy complete(&catalogue, &ScreenDownloadedList::complete);
            // Clears the whole table even though the catalogue stands below the top, so the
            // scanned source's lesson goes too.
            catalogue.deleteAll();
            catalogue.confirm(true);
            QVERIFY(complete.wait(5000));
            QVERIFY(rows().isEmpty());
        }
        // Read again from the file, as the next start does.
        WatchHistory again(m_db.get());
        QTRY_VERIFY(again.isLoaded());
        // The entry is tested before it is dereferenced, so a lost one fails the check instead of
        // crashing the test.
        QVERIFY(again.entry(QStringLiteral("11")) && again.entry(QStringLiteral("11"))->finished);
        QCOMPARE(again.entry(QStringLiteral("12"))->place, 20.0);
        QCOMPARE(again.entry(QStringLiteral("21"))->place, 30.0);
    }

    // The help column: the fixed texts in order, between the inert samples.
    void helpTexts()
    {
        ScreenDownloadInfo info;
        QCOMPARE(info.title(), QStringLiteral("İndir / İzle"));
        QStringList kinds;
        QStringList texts;
        for (const QVariant &item : info.items()) {
            const QVariantMap m = item.toMap();
            // Joins kind, icon and label into one string per item. A missing key gives an empty
            // string, so a plain text item comes out as "text:" and a button as
            // "button:deleteTümünü Sil".
            kinds << m.value(QStringLiteral("kind")).toString() + QLatin1Char(':') +
                         m.value(QStringLiteral("icon")).toString() +
                         m.value(QStringLiteral("label")).toString();
            if (m.value(QStringLiteral("kind")) == QStringLiteral("text"))
                texts << m.value(QStringLiteral("text")).toString();
        }
        QCOMPARE(kinds,
                 (QStringList{QStringLiteral("text:"), QStringLiteral("text:"),
                              QStringLiteral("row:download-cloud"), QStringLiteral("text:"),
                              QStringLiteral("row:delete"), QStringLiteral("text:"),
                              QStringLiteral("row:play-circle"), QStringLiteral("text:"),
                              QStringLiteral("button:download-cloudTümünü İndir"), QStringLiteral("text:"),
                              QStringLiteral("button:deleteTümünü Sil"), QStringLiteral("text:")}));
        QCOMPARE(texts.first(),
                 QStringLiteral("İndir / İzle ile içeriklerinizi indirerek internet bağlantısı olmadan "
                                "izleyebilirsiniz. Sonrasında uygulama içinden tekrar silebilirsiniz."));
        // Counting only the text items, index 4 is the one after the play-circle row and index 5
        // the one after the first button.
        QCOMPARE(texts.at(4),
                 QStringLiteral("Listedeki bir içeriği izlemek için oynat ikonuna basın veya içeriğin "
                                "üstüne basın. Eğer içerik indirilmediyse çevrimiçi yüklenecektir."));
        QCOMPARE(texts.at(5),
                 QStringLiteral("\"Tümünü İndir\" ile tek seferde tüm içeriği indirebilirsiniz."));
        QCOMPARE(texts.last(), QStringLiteral("\"Tümünü Sil\" ile tek seferde tüm içeriği silebilirsiniz."));
        QSignalSpy complete(&info, &ScreenDownloadInfo::complete);
        info.close();
        QCOMPARE(complete.count(), 1);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The class is declared in this
// .cpp, which is why its moc output has to be included below.
QTEST_GUILESS_MAIN(TestDownloadedScreens)
#include "tst_downloadedscreens.moc"
