/*
 * Runs the watch history, the offline question database and the two question list models against
 * SQLite files in temporary directories. Persistence tests open a Session in an inner scope, write
 * through it, let the scope end it, then open a second Session on the same directory and compare
 * what that one reads. Where the tables themselves matter, texts() queries the file through plain
 * SQLite, past the classes under test. Slots ending in _data supply the rows for the slot of the
 * same name. The model test shares one history between both lists and watches their change
 * signals.
 */
#include "historystore.h"
#include "screens/downloadedquestionmodel.h"
#include "screens/questionlistmodel.h"
#include "store/qordatabase.h"
#include "store/watchhistory.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
using Session = HistoryStore;

// Returns the first column of each result row as text, so a COUNT(*) of zero arrives as "0". A
// failed open or prepare yields an empty list, which a comparison with a non-empty expected list
// reports as a failure.
QStringList texts(const QString &path, const char *sql)
{
    QStringList out;
    sqlite3 *db = nullptr;
    // Read-only mode keeps this check from creating a missing file or altering the data being
    // checked.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            // The statement must go before the connection, because sqlite3_close refuses to close
            // while one is still open.
            sqlite3_finalize(stmt);
        }
    }
    // Also runs after a failed open, since SQLite normally hands out a handle even then; closing a
    // null handle does nothing.
    sqlite3_close(db);
    return out;
}

// One call to record(); the length is not part of it because the test passes 60 each time.
struct Write
{
    double place;
    bool finished;
};
} // namespace
// Lets QList<Write> travel through addColumn and QFETCH as a QVariant; the macro has to stand at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<Write>)

// The watch history on real SQLite files: what a run writes, the next run reads; the offline
// index's own tables and deletes never touch it.
class TestWatchHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptAcrossRestart_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<Write>>("writes");
        QTest::addColumn<double>("place");
        QTest::addColumn<double>("furthest");
        QTest::addColumn<bool>("finished");
        QTest::newRow("one place") << u"1001"_s << QList<Write>{{25, false}} << 25.0 << 25.0 << false;
        // Place follows the last write while furthest keeps the maximum: 40 then 12 gives place 12
        // and furthest 40.
        QTest::newRow("back to an earlier place")
            << u"1001"_s << QList<Write>{{40, false}, {12, false}} << 12.0 << 40.0 << false;
        // The second write passes false, yet finished must remain true once it has been set.
        QTest::newRow("watched to the end stays so")
            << u"1001"_s << QList<Write>{{60, true}, {15, false}} << 15.0 << 60.0 << true;
        // 75 lies beyond the length of 60, so both values are expected to be cut to 60, without
        // that counting as finished.
        QTest::newRow("past the end") << u"1001"_s << QList<Write>{{75, false}} << 60.0 << 60.0 << false;
        QTest::newRow("text id") << u"A-7"_s << QList<Write>{{30, false}} << 30.0 << 30.0 << false;
        // The id must be stored as plain data; the table list and the stored id compared at the
        // end of the test would show it if the quote had ended a statement.
        QTest::newRow("id that reads as SQL")
            << u"7'); DROP TABLE question; --"_s << QList<Write>{{33, false}} << 33.0 << 33.0 << false;
    }
    void keptAcrossRestart()
    {
        QFETCH(QString, id);
        QFETCH(QList<Write>, writes);
        QFETCH(double, place);
        QFETCH(double, furthest);
        QFETCH(bool, finished);
        QTemporaryDir dir;
        {
            Session run(dir.path());
            QVERIFY(run.history->isLoaded());
            QVERIFY(!run.history->entry(id));
            QSignalSpy changed(run.history.get(), &WatchHistory::changed);
            for (const Write &w : writes)
                run.history->record(id, w.place, 60, w.finished);
            // One signal per record() call, with the question id as its first argument.
            QCOMPARE(changed.count(), writes.size());
            QCOMPARE(changed.last().at(0).toString(), id);
        }
        // The first Session has ended with its scope, so what this one knows was read back from
        // the file.
        Session next(dir.path());
        const auto e = next.history->entry(id);
        // QVERIFY leaves the function on failure, so the dereferences below are reached only with
        // an entry.
        QVERIFY(e);
        QCOMPARE(e->place, place);
        QCOMPARE(e->furthest, furthest);
        QCOMPARE(e->duration, 60.0);
        QCOMPARE(e->finished, finished);
        // The share comes from the furthest point, not the current place: after 40 then 12 it is
        // 40/60. A finished question counts as 1.0.
        QCOMPARE(e->share(), finished ? 1.0 : furthest / 60);
        const QString file = next.db->filePath();
        QCOMPARE(texts(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
                 (QStringList{u"db_version"_s, u"question"_s, u"watch_history"_s}));
        // Exactly one row, even after two writes to the same id.
        QCOMPARE(texts(file, "SELECT question_id FROM watch_history"), QStringList{id});
    }

    // Numbers and texts of the records name the same question.
    void keys()
    {
        QCOMPARE(WatchHistory::key(QJsonValue(1001)), u"1001"_s);
        QCOMPARE(WatchHistory::key(QJsonValue(u"1001"_s)), u"1001"_s);
        QCOMPARE(WatchHistory::key(QJsonValue(u"K-12"_s)), u"K-12"_s);
        // Null and boolean values name no question and give an empty key.
        QCOMPARE(WatchHistory::key(QJsonValue()), QString());
        QCOMPARE(WatchHistory::key(QJsonValue(true)), QString());
    }

    void openingPlace_data()
    {
        QTest::addColumn<double>("place");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("opens");
        // A place opens as stored only from 10 s after the start up to 10 s before the end, both
        // limits included; elsewhere the lesson opens at 0. With a length of 60, 10.0 and 50.0 are
        // kept while 9.99 and 50.01 are not.
        QTest::newRow("start") << 0.0 << 60.0 << 0.0;
        QTest::newRow("just under 10 s") << 9.99 << 60.0 << 0.0;
        QTest::newRow("at 10 s") << 10.0 << 60.0 << 10.0;
        QTest::newRow("middle") << 31.5 << 60.0 << 31.5;
        QTest::newRow("10 s before the end") << 50.0 << 60.0 << 50.0;
        QTest::newRow("inside the last 10 s") << 50.01 << 60.0 << 0.0;
        QTest::newRow("at the end") << 60.0 << 60.0 << 0.0;
        // Below 20 s the two margins overlap: 19 - 10 = 9, so a place of 10 already falls inside
        // the last ten seconds.
        QTest::newRow("a lesson under 20 s") << 10.0 << 19.0 << 0.0;
        QTest::newRow("no number") << qQNaN() << 60.0 << 0.0;
    }
    void openingPlace()
    {
        QFETCH(double, place);
        QFETCH(double, duration);
        QFETCH(double, opens);
        WatchHistory::Entry e;
        e.place = place;
        e.duration = duration;
        QCOMPARE(e.openingPlace(), opens);
    }

    // The offline index's deletes and its empty-all leave the history, and its two tables stay as
    // they were.
    void outlivesTheOfflineIndex()
    {
        QTemporaryDir dir;
        {
            Session run(dir.path());
            const QJsonObject question{{u"id"_s, 1001},      {u"nm"_s, u"Soru 1"_s}, {u"order"_s, 1},
                                       {u"video"_s, u"v"_s}, {u"audio"_s, u"a"_s},   {u"swf"_s, u""_s}};
            run.db->insert_data(question, QJsonArray{QJsonObject{{u"id"_s, 111}}});
            run.history->record(u"1001"_s, 20, 60, false);
            run.history->record(u"1002"_s, 60, 60, true);
            run.db->delete_data(1001);
            run.db->truncate_data();
            QVERIFY(run.settle());
        }
        Session next(dir.path());
        QVERIFY(next.history->entry(u"1001"_s));
        QCOMPARE(next.history->entry(u"1001"_s)->place, 20.0);
        QVERIFY(next.history->entry(u"1002"_s)->finished);
        QCOMPARE(texts(next.db->filePath(), "SELECT version FROM db_version"), QStringList{u"1"_s});
        // Expecting "0" rather than an empty list also proves that the table still exists, since a
        // query on a missing table would return no rows.
        QCOMPARE(texts(next.db->filePath(), "SELECT COUNT(*) FROM question"), QStringList{u"0"_s});
    }

    // A file made before there was a history gets its table when it opens, and keeps its rows.
    void olderFileGetsItsTable()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QORDatabase::DB_FILENAME);
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
        // Builds the older file by hand: the version and question tables, one row in each, and no
        // history table.
        const QByteArray schema = QORDatabase::CREATE_VERSION_TABLE.toUtf8() +
                                  QORDatabase::CREATE_QUESTION_TABLE.toUtf8() +
                                  "INSERT INTO db_version VALUES ('1');"
                                  "INSERT INTO question VALUES (5, 111, 'Eski', '', 'v', 'a', 1, '[]');";
        QCOMPARE(sqlite3_exec(raw, schema.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        {
            Session run(dir.path());
            // Confirms that the Session picked up the prepared file instead of starting a new one.
            QVERIFY(run.db->fileExisted());
            QVERIFY(run.history->isLoaded());
            run.history->record(u"5"_s, 14, 40, false);
        }
        Session next(dir.path());
        QCOMPARE(next.history->entry(u"5"_s)->place, 14.0);
        QCOMPARE(texts(file, "SELECT nm FROM question"), QStringList{u"Eski"_s});
    }

    // A database that cannot open keeps nothing, but whoever waits for the history goes on.
    void unopenableDatabase()
    {
        QTemporaryDir dir;
        // A plain file occupies the path handed to QORDatabase, which is what makes the open fail.
        QFile blocker(dir.filePath(u"private"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QORDatabase db(dir.filePath(u"private"_s));
        db.initialize();
        WatchHistory history(&db);
        bool ran = false;
        // Registered before connectDB(), so the callback is still waiting when the failure
        // arrives.
        history.whenLoaded(this, [&] { ran = true; });
        QSignalSpy failed(&db, &QORDatabase::openFailed);
        db.connectDB();
        // wait() counts only signals emitted while it runs, so the failure has to come through the
        // event loop and not from inside connectDB().
        QVERIFY(failed.wait(5000));
        // Loaded means here that loading is over, not that it succeeded.
        QVERIFY(history.isLoaded());
        QVERIFY(ran);
        history.record(u"1001"_s, 20, 60, false);
        // The entry is still available from the running history although no database opened.
        QVERIFY(history.entry(u"1001"_s));
    }

    // Both question lists carry each row's mark in one role, and tell their views when it changes.
    void rowsMarks()
    {
        QTemporaryDir dir;
        // Declared before the models, which get a bare pointer to its history, so it is destroyed
        // after them.
        Session run(dir.path());
        run.history->record(u"1001"_s, 60, 60, true);
        run.history->record(u"1002"_s, 15, 60, false);
        // The ids mix numbers and text, while the history was written with text keys; both forms
        // must find their entry.
        const QJsonArray records{QJsonObject{{u"id"_s, 1001}, {u"nm"_s, u"Soru 1"_s}},
                                 QJsonObject{{u"id"_s, u"1002"_s}, {u"nm"_s, u"Soru 2"_s}},
                                 QJsonObject{{u"id"_s, 1003}, {u"nm"_s, u"Soru 3"_s}}};
        QuestionListModel online;
        DownloadedQuestionModel offline;
        // Attached before the records are set, so the testers also check the signals of that
        // change.
        QAbstractItemModelTester onlineTester(&online,
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester offlineTester(&offline,
                                               QAbstractItemModelTester::FailureReportingMode::QtTest);
        online.setRecords(records);
        offline.setRecords(records);
        online.setWatchHistory(run.history.get());
        offline.setWatchHistory(run.history.get());
        const QList<QAbstractItemModel *> models{&online, &offline};
        // Never watched: no mark.
        for (QAbstractItemModel *model : models)
            QVERIFY(model->index(2, 0).data(model->roleNames().key("watched")).toMap().isEmpty());
        // The check for an unmarked row has to finish for both models first, because the first
        // pass here records 1003 and so marks row 2 in both lists.
        for (QAbstractItemModel *model : models) {
            const int role = model->roleNames().key("watched");
            // key() returns 0 for an unknown role name, so this also proves that the role exists.
            QVERIFY(role > Qt::UserRole);
            const QVariantMap first = model->index(0, 0).data(role).toMap();
            QCOMPARE(first.value(u"share"_s).toDouble(), 1.0);
            QCOMPARE(first.value(u"finished"_s).toBool(), true);
            const QVariantMap second = model->index(1, 0).data(role).toMap();
            QCOMPARE(second.value(u"share"_s).toDouble(), 0.25);
            QCOMPARE(second.value(u"finished"_s).toBool(), false);

            QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
            // The second pass repeats the same values for 1003 and still expects a signal, so an
            // unchanged record is announced too.
            run.history->record(u"1003"_s, 30, 60, false);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
            QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{role});
            QCOMPARE(model->index(2, 0).data(role).toMap().value(u"share"_s).toDouble(), 0.5);
            // Another list's lesson changes no row here.
            run.history->record(u"2001"_s, 30, 60, false);
            QCOMPARE(changed.count(), 1);
        }
    }
};

// Starts a QCoreApplication without a GUI, which provides the event loop that the signal wait
// needs. The moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWatchHistory)
#include "tst_watchhistory.moc"
