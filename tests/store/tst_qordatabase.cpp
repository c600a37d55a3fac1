/*
 * Drives an asynchronous SQLite store on real files and checks both what it answers and what lands
 * on disk. A case usually gets a connected database from open(), starts operations and uses
 * await() to turn a callback into a returned result; readRows() looks at the file through a
 * separate connection. Answers come in the order the operations were started, so many cases queue
 * writes without a callback and let one awaited query stand behind them. Log lines are gathered
 * afresh for each test function through a sink set in init().
 */
#include "config/logger.h"
#include "net/records.h"
#include "store/qordatabase.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using Result = QORDatabase::Result;

// Reads a file with a connection of its own, to see what really landed on disk.
static QVariantList readRows(const QString &path, const char *sql)
{
    // Only the first column of each row is kept, as text. A file that does not open or a statement
    // that does not prepare gives an empty list, so the caller's comparison fails there.
    QVariantList rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
        }
    }
    // SQLite can hand back a connection even when opening fails, so the close stands outside the
    // check; closing a null one does nothing.
    sqlite3_close(db);
    return rows;
}

// Runs one operation and waits for its callback.
template <typename Op> static Result await(Op op)
{
    Result out;
    bool called = false;
    op([&](const Result &r) {
        out = r;
        called = true;
    });
    // The wait runs the event loop, which is what lets the callback arrive while the locals it
    // writes to are still alive. After 5 s without an answer the result carries a text of its own,
    // so a silent operation can be told from an SQL error.
    if (!QTest::qWaitFor([&] { return called; }, 5000))
        out.error = QStringLiteral("test: no callback");
    return out;
}

// The id and order are raw JSON values so that a case can pass a number, a text or null, just as a
// reply might hold them.
static QJsonObject question(const QJsonValue &id, const QJsonValue &order = 1,
                            const QString &nm = QStringLiteral("Soru"))
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("nm"), nm},
                       {QStringLiteral("swf"), QStringLiteral("http://h/a.swf,http://h/b.png")},
                       {QStringLiteral("video"), QStringLiteral("http://h/kisa.xml")},
                       {QStringLiteral("audio"), QStringLiteral("http://h/kisa.mp3")},
                       {QStringLiteral("order"), order}};
}

// The id of the last node is what ends up in the question's pid column: path(34) gives a row with
// pid 34. The "pid" inside that node, "3", is only part of the stored tree path.
static QJsonArray path(const QJsonValue &lastId)
{
    return QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("3")},
                                  {QStringLiteral("pid"), QStringLiteral("-1")},
                                  {QStringLiteral("nm"), QStringLiteral("Seri")}},
                      QJsonObject{{QStringLiteral("id"), lastId},
                                  {QStringLiteral("pid"), QStringLiteral("3")},
                                  {QStringLiteral("nm"), QStringLiteral("Kitap")},
                                  {QStringLiteral("status"), true}}};
}

class TestQORDatabase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the lines logged since init() or since a case last cleared it.
    QStringList m_log;

    // An opened database in a fresh folder.
    std::unique_ptr<QORDatabase> open(const QString &folder)
    {
        auto db = std::make_unique<QORDatabase>(folder);
        // The spy has to be in place before connectDB(), or the signal could be missed. Without
        // the signal in 5 s the caller gets null, which is why the cases verify the pointer before
        // using it.
        QSignalSpy complete(db.get(), &QORDatabase::complete);
        db->initialize();
        db->connectDB();
        if (!complete.wait(5000))
            return nullptr;
        return db;
    }

private Q_SLOTS:
    void init()
    {
        m_log.clear();
        // The sink captures this object, so cleanup() takes it away again after each test
        // function.
        Logger::setSink([this](const QString &l) { m_log << l; });
    }
    void cleanup() { Logger::setSink({}); }

    void firstStartCreatesTablesAndVersionRow()
    {
        QTemporaryDir dir;
        // This subfolder does not exist yet, so the database has to create the folder as well as
        // the file.
        const QString folder = dir.filePath(QStringLiteral("private"));
        QORDatabase db(folder);
        QSignalSpy complete(&db, &QORDatabase::complete);
        db.initialize();
        // Read after initialize() but before connectDB(), since connecting creates the file and
        // the answer has to describe the state before that.
        QVERIFY(!db.fileExisted());
        QCOMPARE(db.filePath(), folder + QStringLiteral("/tq-db.db"));
        db.connectDB();
        QVERIFY(complete.wait(5000));
        // Everything started before this select has finished once it answers.
        const Result version = await(
            [&](auto cb) { db.runQuery(QStringLiteral("SELECT version FROM db_version"), {}, this, cb); });
        QVERIFY(!version.failed());
        QCOMPARE(version.list().size(), 1);
        QCOMPARE(version.list().first().toMap().value(QStringLiteral("version")),
                 QVariant(QStringLiteral("1")));
        // Still one after the extra query: the signal marks the end of the setup, not of each
        // statement.
        QCOMPARE(complete.count(), 1);
        // The list is exact, so an additional table would fail here too; the sorting keeps the
        // comparison independent of the creation order.
        QCOMPARE(readRows(db.filePath(), "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
                 (QVariantList{QStringLiteral("db_version"), QStringLiteral("question")}));
        QVERIFY(m_log.contains(QStringLiteral("[QORDatabase] initialize")));
        QVERIFY(m_log.contains(QStringLiteral("[QORDatabase] the database was created successfully")));
        QVERIFY(m_log.contains(QStringLiteral("[QORDatabase] ") + QORDatabase::CREATE_QUESTION_TABLE));
    }

    void laterStartCreatesNothing()
    {
        QTemporaryDir dir;
        {
            // The returned database is a temporary that is destroyed at the end of this statement,
            // so the file is closed before the second one opens it.
            QVERIFY(open(dir.path()));
        }
        m_log.clear();
        QORDatabase db(dir.path());
        QSignalSpy complete(&db, &QORDatabase::complete);
        db.initialize();
        QVERIFY(db.fileExisted());
        db.connectDB();
        QVERIFY(complete.wait(5000));
        // The whole log is compared, not searched: a create statement on a later start would show
        // up as an extra line. This needs the clear above, because the first start did log its
        // creation.
        QCOMPARE(m_log, (QStringList{QStringLiteral("[QORDatabase] initialize"),
                                     QStringLiteral("[QORDatabase] connectDB")}));
        // A single row shows that the second start did not add the version again.
        QCOMPARE(readRows(db.filePath(), "SELECT version FROM db_version"),
                 (QVariantList{QStringLiteral("1")}));
    }

    void fileWithoutTablesIsRepaired_data()
    {
        // The SQL that is run on the file before the database sees it. In each case the file
        // exists but lacks the question table, so its mere existence must not be taken as proof of
        // a finished setup.
        QTest::addColumn<QByteArray>("setup");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("foreign table only") << QByteArray("CREATE TABLE other(x);");
        // The version table is there but has no row, so creating only the missing tables would not
        // be enough: the case ends by asking for one row holding "1".
        QTest::newRow("version table only")
            << QByteArray("CREATE TABLE db_version(version VARCHAR NOT NULL);");
    }
    void fileWithoutTablesIsRepaired()
    {
        QFETCH(QByteArray, setup);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tq-db.db"));
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
        // With no setup, opening alone has to leave the file behind, which the check for its
        // existence below confirms.
        if (!setup.isEmpty())
            QCOMPARE(sqlite3_exec(raw, setup.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        QVERIFY(QFile::exists(file));

        auto db = open(dir.path());
        QVERIFY(db);
        QVERIFY(db->fileExisted());
        // An insert that is then found again proves that the question table was added to the
        // existing file.
        QVERIFY(!await([&](auto cb) { db->insert_data(question(5), path(34), this, cb); }).failed());
        QCOMPARE(await([&](auto cb) { db->check_data(5, this, cb); }).list().size(), 1);
        QCOMPARE(readRows(file, "SELECT version FROM db_version"), (QVariantList{QStringLiteral("1")}));
    }

    void unreadableFileIsLoggedAndKept()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tq-db.db"));
        // These bytes have no SQLite header, so the file is no database. It must not be empty,
        // because SQLite takes an empty file as a new database.
        const QByteArray garbage(4096, 'x');
        {
            // The inner block closes the file, which flushes the bytes to disk before the database
            // opens it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        QORDatabase db(dir.path());
        QSignalSpy complete(&db, &QORDatabase::complete);
        QSignalSpy failed(&db, &QORDatabase::openFailed);
        db.initialize();
        db.connectDB();
        QVERIFY(failed.wait(5000));
        QCOMPARE(complete.count(), 0);
        QVERIFY(!db.isConnected());
        // One failure gives exactly one message line and one details line, not a pair for every
        // later call.
        QCOMPARE(m_log.filter(QStringLiteral("[QORDatabase] Error message: ")).size(), 1);
        QCOMPARE(m_log.filter(QStringLiteral("[QORDatabase] Details: ")).size(), 1);
        // Callers are answered rather than left waiting, and the file is left as it was.
        QVERIFY(await([&](auto cb) { db.select_data(this, cb); }).failed());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), garbage);
    }

    void storedValues_data()
    {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<QJsonValue>("lastNodeId");
        QTest::addColumn<QJsonValue>("order");
        // An expected id is a variant because the column can give back a 64-bit integer or a text,
        // while the order is a whole number in all of these rows.
        QTest::addColumn<QVariant>("wantId");
        QTest::addColumn<QVariant>("wantPid");
        QTest::addColumn<qint64>("wantOrder");
        const auto whole = [](qint64 n) { return QVariant(n); };
        QTest::newRow("texts") << QJsonValue(QStringLiteral("12")) << QJsonValue(QStringLiteral("34"))
                               << QJsonValue(QStringLiteral("7")) << whole(12) << whole(34) << qint64(7);
        QTest::newRow("numbers") << QJsonValue(12) << QJsonValue(34) << QJsonValue(7) << whole(12)
                                 << whole(34) << qint64(7);
        // The fraction is cut, not rounded: 12.9 becomes 12, "-3.5" becomes -3 and not -4, and
        // "7.99" becomes 7.
        QTest::newRow("fractions toward zero")
            << QJsonValue(12.9) << QJsonValue(QStringLiteral("-3.5")) << QJsonValue(QStringLiteral("7.99"))
            << whole(12) << whole(-3) << qint64(7);
        // An id that is no number is kept as its text, not folded into 0 with every other such id.
        QTest::newRow("ids that are no numbers")
            << QJsonValue(QStringLiteral("A-12")) << QJsonValue(QStringLiteral("ogretmen-1")) << QJsonValue()
            << QVariant(QStringLiteral("A-12")) << QVariant(QStringLiteral("ogretmen-1")) << qint64(0);
        // 1e300 does not fit in 64 bits and is held at a fixed upper limit instead of overflowing.
        // The boolean true counts as 0, not 1, and an empty text as an order of 0.
        QTest::newRow("huge") << QJsonValue(1e300) << QJsonValue(true) << QJsonValue(QStringLiteral(""))
                              << whole(9200000000000000000) << whole(0) << qint64(0);
        // An empty text or a missing id does become 0, unlike a text with characters that form no
        // number.
        QTest::newRow("empty and missing") << QJsonValue(QStringLiteral("")) << QJsonValue() << QJsonValue(3)
                                           << whole(0) << whole(0) << qint64(3);
    }
    void storedValues()
    {
        QFETCH(QJsonValue, id);
        QFETCH(QJsonValue, lastNodeId);
        QFETCH(QJsonValue, order);
        QFETCH(QVariant, wantId);
        QFETCH(QVariant, wantPid);
        QFETCH(qint64, wantOrder);
        QTemporaryDir dir;
        auto db = open(dir.path());
        QVERIFY(db);
        // The quote and the bracket would end the insert statement if the name were pasted into
        // it. The name coming back unchanged below shows that it is treated as a value.
        QJsonObject q = question(id, order, QStringLiteral("Çözüm 1'); DROP TABLE question; --"));
        // A null order stands for a reply without the key at all, so the key is removed; the
        // stored order is then 0.
        if (order.isNull())
            q.remove(QStringLiteral("order"));
        const Result inserted = await([&](auto cb) { db->insert_data(q, path(lastNodeId), this, cb); });
        QVERIFY(!inserted.failed());
        // A statement that yields no rows leaves the rows null, without that being an error.
        QVERIFY(inserted.rows.isNull());
        const Result all = await([&](auto cb) { db->select_data(this, cb); });
        QCOMPARE(all.list().size(), 1);
        const QVariantMap row = all.list().first().toMap();
        // A QVariantMap keeps its keys sorted, so this is the full set of columns whatever their
        // order in the table.
        QCOMPARE(row.keys(),
                 (QStringList{QStringLiteral("audio"), QStringLiteral("id"), QStringLiteral("nm"),
                              QStringLiteral("order_no"), QStringLiteral("pid"), QStringLiteral("swf"),
                              QStringLiteral("tree_path"), QStringLiteral("video")}));
        QCOMPARE(row.value(QStringLiteral("id")), wantId);
        QCOMPARE(row.value(QStringLiteral("pid")), wantPid);
        QCOMPARE(row.value(QStringLiteral("order_no")), QVariant(wantOrder));
        QCOMPARE(row.value(QStringLiteral("nm")).toString(),
                 QStringLiteral("Çözüm 1'); DROP TABLE question; --"));
        QCOMPARE(row.value(QStringLiteral("swf")).toString(),
                 QStringLiteral("http://h/a.swf,http://h/b.png"));
        QCOMPARE(row.value(QStringLiteral("video")).toString(), QStringLiteral("http://h/kisa.xml"));
        QCOMPARE(row.value(QStringLiteral("audio")).toString(), QStringLiteral("http://h/kisa.mp3"));
        // Node ids keep the form the service gave them.
        const QJsonArray stored =
            QJsonDocument::fromJson(row.value(QStringLiteral("tree_path")).toString().toUtf8()).array();
        // The conversion applies to the pid column alone: for a last node id of "-3.5" the column
        // holds -3, while the stored path still has the text "-3.5".
        QCOMPARE(stored, path(lastNodeId));
    }

    void questionRecordsAreStored()
    {
        QTemporaryDir dir;
        auto db = open(dir.path());
        QVERIFY(db);
        // The same insert is made from a parsed record instead of the raw JSON. The id and order
        // come in as texts and must still be stored as the integers 12 and 7.
        const std::optional<QuestionRecord> record =
            QuestionRecord::fromJson(question(QStringLiteral("12"), QStringLiteral("7")));
        QVERIFY(record);
        QVERIFY(!await([&](auto cb) {
                     db->insert_data(*record, path(QStringLiteral("34")), this, cb);
                 }).failed());
        // value(0) gives an invalid variant for an empty list, so a missing row fails in the
        // comparisons below instead of reading past the end.
        const QVariantMap row = await([&](auto cb) { db->check_data(12, this, cb); }).list().value(0).toMap();
        QCOMPARE(row.value(QStringLiteral("id")), QVariant(qint64(12)));
        QCOMPARE(row.value(QStringLiteral("pid")), QVariant(qint64(34)));
        QCOMPARE(row.value(QStringLiteral("order_no")), QVariant(qint64(7)));
        QCOMPARE(row.value(QStringLiteral("audio")).toString(), QStringLiteral("http://h/kisa.mp3"));
    }

    void missingRowsGiveNull()
    {
        QTemporaryDir dir;
        auto db = open(dir.path());
        QVERIFY(db);
        // An empty table and a failed statement both give null rows, so only failed() tells the
        // two apart.
        const Result empty = await([&](auto cb) { db->select_data(this, cb); });
        QVERIFY(!empty.failed());
        QVERIFY(empty.rows.isNull());
        QVERIFY(await([&](auto cb) { db->check_data(QStringLiteral("99"), this, cb); }).rows.isNull());
    }

    void duplicatesAndDeletion()
    {
        QTemporaryDir dir;
        auto db = open(dir.path());
        QVERIFY(db);
        // No callback is needed here, because the awaited queries below are answered after these
        // inserts. The id is not unique in the table: the second insert of 5 adds a second row.
        db->insert_data(question(5), path(34));
        db->insert_data(question(5), path(34));
        db->insert_data(question(6), path(34));
        // Ids given as text or number find the same rows.
        QCOMPARE(await([&](auto cb) { db->check_data(QStringLiteral("5"), this, cb); }).list().size(), 2);
        QCOMPARE(await([&](auto cb) { db->check_data(5, this, cb); }).list().size(), 2);
        // A record's id as it came in the reply, number or text.
        const QuestionRecord record = *QuestionRecord::fromJson(question(5));
        QCOMPARE(
            await([&](auto cb) { db->check_data(QVariant::fromValue(record.id), this, cb); }).list().size(),
            2);
        // The id is a JSON text inside a variant and has to be unwrapped before it can match the
        // stored integer 5.
        QCOMPARE(await([&](auto cb) {
                     db->check_data(QVariant::fromValue(QJsonValue(QStringLiteral("5"))), this, cb);
                 })
                     .list()
                     .size(),
                 2);
        // Deleting takes every row with the id, so both copies of 5 go while 6 stays.
        QVERIFY(await([&](auto cb) { db->delete_data(QStringLiteral("5"), this, cb); }).rows.isNull());
        QVERIFY(await([&](auto cb) { db->check_data(5, this, cb); }).rows.isNull());
        QCOMPARE(await([&](auto cb) { db->check_data(6, this, cb); }).list().size(), 1);
        QVERIFY(!await([&](auto cb) { db->truncate_data(this, cb); }).failed());
        QVERIFY(await([&](auto cb) { db->select_data(this, cb); }).rows.isNull());
    }

    // Ids that are no numbers find only their own rows; numeric ids as text or number find theirs;
    // a row an older version stored with id 0 is found by none of them and still deleted by its 0.
    void idsThatAreNoNumbersStayApart()
    {
        QTemporaryDir dir;
        auto db = open(dir.path());
        QVERIFY(db);
        // Raw SQL puts the zeros in the row directly, past the conversion that insert_data()
        // applies to ids.
        QVERIFY(!await([&](auto cb) {
                     db->runQuery(
                         QStringLiteral("INSERT INTO question VALUES (0, 0, 'Eski', '', '', '', 1, '[]')"),
                         {}, this, cb);
                 }).failed());
        db->insert_data(question(QStringLiteral("A-12")), path(QStringLiteral("ogretmen-1")));
        db->insert_data(question(QStringLiteral("12")), path(34));
        const auto count = [&](const QVariant &id) {
            return await([&](auto cb) { db->check_data(id, this, cb); }).list().size();
        };
        QCOMPARE(count(QStringLiteral("A-12")), 1);
        QCOMPARE(count(QVariant::fromValue(QJsonValue(QStringLiteral("A-12")))), 1);
        // If a text that is no number were folded into 0, this would find the old row and give 1.
        QCOMPARE(count(QStringLiteral("B-7")), 0);
        QCOMPARE(count(QStringLiteral("a-12")), 0); // ids compare byte by byte
        QCOMPARE(count(12), 1);
        QCOMPARE(count(QStringLiteral("12")), 1);
        // Only the old row matches 0; a match on "A-12" as well would give 2.
        QCOMPARE(count(0), 1);
        // Deleting an id that no row has succeeds and removes nothing. All 3 rows must remain;
        // treating "B-7" as 0 would have taken the old row.
        QVERIFY(!await([&](auto cb) { db->delete_data(QStringLiteral("B-7"), this, cb); }).failed());
        QCOMPARE(await([&](auto cb) { db->select_data(this, cb); }).list().size(), 3);
        QVERIFY(!await([&](auto cb) { db->delete_data(QStringLiteral("A-12"), this, cb); }).failed());
        QVariantList ids;
        for (const QVariant &row : await([&](auto cb) { db->select_data(this, cb); }).list())
            ids << row.toMap().value(QStringLiteral("id"));
        // The id given as the text "12" comes back as an integer.
        QCOMPARE(ids, (QVariantList{qint64(0), qint64(12)}));
    }

    void callbacksComeInStartOrder()
    {
        QTemporaryDir dir;
        auto db = open(dir.path());
        QVERIFY(db);
        QList<int> order;
        // All 50 inserts are started without waiting in between. Each callback keeps its own copy
        // of i, so the list records the order of the answers and not the final value of the
        // counter.
        for (int i = 0; i < 50; ++i)
            db->insert_data(question(i, i), path(1), this, [&order, i](const Result &) { order << i; });
        // This query was started last, so its answer means that all the insert callbacks have
        // already run.
        const Result all = await([&](auto cb) { db->select_data(this, cb); });
        QCOMPARE(order.size(), 50);
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(order.at(i), i);
            QCOMPARE(all.list().at(i).toMap().value(QStringLiteral("order_no")), QVariant(qint64(i)));
        }
    }

    void failedStatementReachesItsCaller()
    {
        QTemporaryDir dir;
        auto db = open(dir.path());
        QVERIFY(db);
        // A failure is reported twice over: to the caller through the result and to everyone else
        // through this signal, which must come once per failed statement.
        QSignalSpy failed(db.get(), &QORDatabase::statementFailed);
        const Result bad =
            await([&](auto cb) { db->runQuery(QStringLiteral("SELECT * FROM nothing_here"), {}, this, cb); });
        QVERIFY(bad.failed());
        QVERIFY(bad.rows.isNull());
        QVERIFY(bad.error.contains(QStringLiteral("nothing_here")));
        QCOMPARE(failed.count(), 1);
        // SQLite itself would treat a parameter without a value as NULL and give a row. Here it
        // has to count as a failure, so that a forgotten value does not pass as an empty one.
        const Result unbound =
            await([&](auto cb) { db->runQuery(QStringLiteral("SELECT @x AS x"), {}, this, cb); });
        QVERIFY(unbound.failed());
        // The connection goes on serving.
        QVERIFY(!await([&](auto cb) { db->insert_data(question(1), path(1), this, cb); }).failed());
    }

    // A callback belongs to its owner: destroyed before the result arrives, the callback is dropped
    // (it would touch a dead screen), while the statement itself still runs and other owners are
    // still answered. Also for the failures of a database that never opened.
    void callbackOfADestroyedOwnerIsDropped()
    {
        QTemporaryDir dir;
        auto db = open(dir.path());
        QVERIFY(db);
        auto owner = std::make_unique<QObject>();
        // Turns true if one of the owner's callbacks does run, so it has to stay false to the end.
        bool dropped = false;
        db->insert_data(question(8), path(1), owner.get(), [&](const Result &) { dropped = true; });
        db->check_data(8, owner.get(), [&](const Result &) { dropped = true; });
        // The owner goes before the event loop has run again, so neither answer can have been
        // delivered yet.
        owner.reset();
        // This query stands behind the two above, so once it is answered theirs would have come as
        // well. Its one row shows that the insert ran although nobody was left to hear of it.
        const Result rows = await([&](auto cb) { db->check_data(8, this, cb); });
        QCOMPARE(rows.list().size(), 1);
        QVERIFY(!dropped);

        // A regular file where the folder should be makes the opening fail.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QORDatabase broken(blocker.fileName());
        broken.initialize();
        QSignalSpy failed(&broken, &QORDatabase::openFailed);
        broken.connectDB();
        QVERIFY(failed.wait(5000));
        owner = std::make_unique<QObject>();
        broken.select_data(owner.get(), [&](const Result &) { dropped = true; });
        owner.reset();
        // The failure answer to a living owner still comes. Waiting for it also gives the dead
        // owner's answer time to show up before the last check.
        QVERIFY(await([&](auto cb) { broken.select_data(this, cb); }).failed());
        QVERIFY(!dropped);
    }

    void operationsBeforeConnectDoNothing()
    {
        QTemporaryDir dir;
        QORDatabase db(dir.path());
        db.initialize();
        bool early = false;
        // Operations started before connectDB() are ignored, not kept for later: the callbacks
        // stay silent, and the select after connecting finds no row from this insert.
        db.insert_data(question(1), path(1), this, [&](const Result &) { early = true; });
        db.select_data(this, [&](const Result &) { early = true; });
        QSignalSpy complete(&db, &QORDatabase::complete);
        db.connectDB();
        QVERIFY(complete.wait(5000));
        QVERIFY(await([&](auto cb) { db.select_data(this, cb); }).rows.isNull());
        // Checked only after the awaited query, when the event loop has had its chance to deliver
        // a late callback.
        QVERIFY(!early);
    }
};

// The store's signals and callbacks need an event loop but no window, so an application object
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestQORDatabase)
#include "tst_qordatabase.moc"
