/*
 * Walks a ScreenList through a small catalogue and checks rows, path, current node and signals
 * after each step. ScreenEnv supplies the content server, the offline database, the settings and
 * the online flag, all shared by the cases; init() sets them back and empties the database. A case
 * usually builds a screen, waits for the first level with enter(), then acts and waits with
 * settle(), as levels arrive asynchronously. Faults for a later level are planted after enter(),
 * or they would hit the first one. The update check and the banner run beside the first load and
 * have their own replies.
 */
#include "config/texts.h"
#include "screenenv.h"
#include "screens/screenlist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {
// The parent value keeps its JSON type because the screen tells them apart: the text "true" marks
// a node with a level below, while the boolean true, like no parent at all, makes a leaf.
QJsonObject node(const QJsonValue &id, const QString &nm, const QJsonValue &parent = QJsonValue())
{
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("nm"), nm}};
    // A null parent leaves the key out, which gives a plain leaf such as "Kimya".
    if (!parent.isNull())
        o.insert(QStringLiteral("parent"), parent);
    return o;
}
// Turns ids into text whether they came as text or as number, so the top "-1" and node 1 compare
// as "-1" and "1". A node without an id would show as "0".
QStringList ids(const QJsonArray &nodes)
{
    QStringList out;
    for (const QJsonValue &v : nodes) {
        const QJsonValue id = v.toObject().value(QStringLiteral("id"));
        out.append(id.isString() ? id.toString() : QString::number(id.toInteger()));
    }
    return out;
}
// A row for the offline database. The id also serves as the order, so lessons 12, 13 and 14 have a
// fixed sequence. The swf argument may name several files, separated by commas.
QJsonObject lesson(int id, const QString &video, const QString &audio, const QString &swf)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("nm"), QStringLiteral("Soru %1").arg(id)},
                       {QStringLiteral("solved_type"), QStringLiteral("tamiro")},
                       {QStringLiteral("video"), video},
                       {QStringLiteral("audio"), audio},
                       {QStringLiteral("swf"), swf},
                       {QStringLiteral("order"), id}};
}
// Puts a one-byte file in place of a download; the cases look only at whether it exists.
void touch(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
}
} // namespace

// The catalogue walked against the content server and a real offline database.
class TestScreenList : public QObject
{
    Q_OBJECT
    ScreenEnv m_env;

    std::unique_ptr<ScreenList> makeScreen() { return std::make_unique<ScreenList>(m_env.services()); }
    // Shows the screen and waits for the first level.
    bool enter(ScreenList &screen, int rows)
    {
        screen.showing();
        // Idle alone is not enough, since a failed load ends idle too. The row count shows that
        // the expected level has arrived; after ten seconds the result is false.
        return QTest::qWaitFor([&] { return !screen.busy() && screen.model()->rowCount() == rows; }, 10000);
    }
    // Returns at once when the screen is already idle, so it must follow a call that makes it busy
    // before returning, as select() on a folder does. It says nothing about success: a failed load
    // settles as well.
    bool settle(ScreenList &screen)
    {
        return QTest::qWaitFor([&] { return !screen.busy(); }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Each key is a node id and its list is the level below it. The top, "-1", has one node of
        // each kind: a folder, a leaf with a boolean parent, a blocked node and a folder with an
        // empty level. Node 1 leads down through 11 to the leaf 111. The catalogue is in place
        // before the environment starts.
        m_env.content.setJson(
            QStringLiteral("sources"),
            QJsonObject{
                {QStringLiteral("-1"),
                 QJsonArray{node(1, QStringLiteral("Seri A"), QStringLiteral("true")),
                            node(QStringLiteral("2"), QStringLiteral("Kitap B"), true),
                            QJsonObject{{QStringLiteral("id"), 3},
                                        {QStringLiteral("nm"), QStringLiteral("Kilitli")},
                                        {QStringLiteral("parent"), QStringLiteral("true")},
                                        {QStringLiteral("block_alert"), QStringLiteral("Bu kitap yakında.")}},
                            node(4, QStringLiteral("Boş Klasör"), QStringLiteral("true"))}},
                {QStringLiteral("1"), QJsonArray{node(11, QStringLiteral("Fizik"), QStringLiteral("true")),
                                                 node(12, QStringLiteral("Kimya"))}},
                {QStringLiteral("11"), QJsonArray{node(111, QStringLiteral("Fizik 1"))}},
                {QStringLiteral("4"), QJsonArray{}},
            });
        QString error;
        QVERIFY2(m_env.start(&error), qPrintable(error));
    }

    // Some cases switch downloads off, choose a code mode or go offline; this puts the settings
    // back before each case and data row.
    void init()
    {
        m_env.configure(true);
        m_env.online = true;
        m_env.server->clearFaults();
        // Emptying the table is asynchronous and reports through this local flag, so init() waits
        // for it. Rows left over from an earlier case would join the update check and spoil its
        // count of three.
        bool done = false;
        m_env.db->truncate_data(this, [&](const QORDatabase::Result &) { done = true; });
        QTRY_VERIFY(done);
    }

    // Goes top (4 rows), node 1 (2 rows), node 11 (1 row), leaf 111, and then back up twice. A
    // third back at the top must do nothing.
    void walkingDownAndBack()
    {
        auto screen = makeScreen();
        QSignalSpy opened(screen.get(), &ScreenList::open);
        QSignalSpy completed(screen.get(), &ScreenList::complete);
        QVERIFY(enter(*screen, 4));
        QVERIFY(!screen->backVisible());
        QCOMPARE(ids(screen->path()), QStringList{QStringLiteral("-1")});
        // The search field gets its suggestions from the names of the level shown.
        QCOMPARE(screen->search()->source().first(), QStringLiteral("Seri A"));

        screen->select(0);
        // The current node moves with the tap, while the path waits for the reply. That gap is why
        // a failed load can be asked for again without the path being wrong.
        QCOMPARE(screen->currentNode().value(QStringLiteral("id")).toInt(), 1); // before the reply
        QCOMPARE(ids(screen->path()), QStringList{QStringLiteral("-1")});
        QVERIFY(settle(*screen));
        QCOMPARE(screen->model()->rowCount(), 2);
        QVERIFY(screen->backVisible());
        QCOMPARE(ids(screen->path()), (QStringList{QStringLiteral("-1"), QStringLiteral("1")}));

        screen->select(0);
        QVERIFY(settle(*screen));
        // A leaf loads nothing: open is emitted within select(), so there is no settle() here.
        screen->select(0); // "Fizik 1", a leaf
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toJsonObject().value(QStringLiteral("nm")).toString(),
                 QStringLiteral("Fizik 1"));
        // Opening a leaf leaves the current node at its folder, 11, which is the level still on
        // show.
        QCOMPARE(screen->currentNode().value(QStringLiteral("id")).toInt(), 11);
        // One entry per step below the top, each with its parent's id as pid: 1 under "-1", 11
        // under 1, 111 under 11. The top itself has no entry, and the leaf comes last with a
        // status added. The pid keeps the type of the parent's id, so it is text for the first
        // entry and a number for the others.
        const QJsonArray tree = screen->mainTreePath();
        QCOMPARE(tree.size(), 3);
        QCOMPARE(tree.at(0).toObject(), (QJsonObject{{QStringLiteral("id"), 1},
                                                     {QStringLiteral("pid"), QStringLiteral("-1")},
                                                     {QStringLiteral("nm"), QStringLiteral("Seri A")}}));
        QCOMPARE(tree.at(1).toObject().value(QStringLiteral("pid")).toInt(), 1);
        QCOMPARE(tree.at(2).toObject(), (QJsonObject{{QStringLiteral("id"), 111},
                                                     {QStringLiteral("pid"), 11},
                                                     {QStringLiteral("nm"), QStringLiteral("Fizik 1")},
                                                     {QStringLiteral("status"), true}}));
        QVERIFY(!screen->deviceBackEnabled());

        // Going back loads the level above again, so it has to settle like a step down.
        screen->back();
        QVERIFY(settle(*screen));
        QCOMPARE(screen->model()->rowCount(), 2);
        QCOMPARE(ids(screen->path()), (QStringList{QStringLiteral("-1"), QStringLiteral("1")}));
        screen->back();
        QVERIFY(settle(*screen));
        QCOMPARE(screen->model()->rowCount(), 4);
        QVERIFY(!screen->backVisible());
        // Taken after both steps back, so the later comparison covers only the back at the top.
        const int listRequests = int(m_env.requests(QStringLiteral("source_list")).size());
        screen->back(); // the top without a catalogue-code mode: the app stays
        QVERIFY(!screen->busy());
        QCOMPARE(completed.count(), 0);
        QCOMPARE(int(m_env.requests(QStringLiteral("source_list")).size()), listRequests);
    }

    void rootRules_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("no code mode") << QStringLiteral("none") << false;
        QTest::newRow("filter") << QStringLiteral("filter") << true;
        QTest::newRow("filter-single") << QStringLiteral("filter-single") << true;
    }
    // Shows what back does at the top in each code mode. The mode is configured before the screen
    // is built.
    void rootRules()
    {
        QFETCH(QString, mode);
        QFETCH(bool, leaves);
        m_env.configure(true, mode);
        m_env.code = QStringLiteral("MAVI2026");
        auto screen = makeScreen();
        QSignalSpy completed(screen.get(), &ScreenList::complete);
        QVERIFY(enter(*screen, 4));
        const QJsonObject request = m_env.requests(QStringLiteral("source_list")).last();
        // The code is set for every row, so the row without a code mode shows that the mode alone
        // decides whether it is sent.
        QCOMPARE(ScreenEnv::queryItem(request, QStringLiteral("code")),
                 mode == QLatin1String("none") ? QString() : m_env.code);
        QCOMPARE(ScreenEnv::queryItem(request, QStringLiteral("id")), QStringLiteral("-1"));
        // The button belongs to "filter" only, although back leaves the screen in "filter-single"
        // as well.
        QCOMPARE(screen->leaveButtonVisible(), mode == QLatin1String("filter"));

        // After a failed load of a child of the top, back acts as at the top.
        m_env.server->setFault(QStringLiteral("source_list"), ContentServer::Garbage, 0, 1);
        // The fault is spent on this one load, so enter() further down gets a good answer without
        // clearing it.
        screen->select(0);
        QVERIFY(settle(*screen));
        // The tap has moved the current node to 1, but rows and path still show the top. Back has
        // to go by the level shown; going by the current node would load the top again and not
        // leave.
        QCOMPARE(screen->currentNode().value(QStringLiteral("id")).toInt(), 1);
        QCOMPARE(screen->model()->rowCount(), 4);
        screen->back();
        QCOMPARE(completed.count(), leaves ? 1 : 0);
        if (leaves) {
            // Leaving empties path and rows and puts the current node back to the top, so no trace
            // of the old walk remains.
            QVERIFY(screen->path().isEmpty());
            QCOMPARE(screen->model()->rowCount(), 0);
            QCOMPARE(screen->currentNode().value(QStringLiteral("id")).toString(), QStringLiteral("-1"));
            // The next showing starts afresh.
            QVERIFY(enter(*screen, 4));
        }
    }

    // A screen entered at a node starts its path there, so one entry means that nothing lies
    // above. Back then leaves even without a code mode, unlike back at the catalogue's own top.
    void oneEntryPathFromAScannedNodeLeavesOnBack()
    {
        auto screen = makeScreen();
        QSignalSpy completed(screen.get(), &ScreenList::complete);
        // Given before the screen is shown, so the first load asks for node 1 and brings its two
        // rows.
        screen->showNode(node(1, QStringLiteral("Seri A"), QStringLiteral("true")).toVariantMap());
        QVERIFY(enter(*screen, 2));
        QCOMPARE(ids(screen->path()), QStringList{QStringLiteral("1")});
        screen->back();
        QCOMPARE(completed.count(), 1);
    }

    void selectionRules()
    {
        auto screen = makeScreen();
        QSignalSpy opened(screen.get(), &ScreenList::open);
        QSignalSpy alerts(screen.get(), &ScreenList::alertRequested);
        QSignalSpy cleared(screen.get(), &ScreenList::selectionCleared);
        QVERIFY(enter(*screen, 4));
        const int before = int(m_env.requests(QStringLiteral("source_list")).size());
        // This node has the text "true" as parent and would open a level, but the block message
        // comes first and stops it.
        screen->select(2); // block_alert
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.at(0).at(0).toString(), QStringLiteral("Bu kitap yakında."));
        QVERIFY(!screen->busy());
        screen->select(1); // parent is boolean true: a leaf
        QCOMPARE(opened.count(), 1);
        // A leaf at the top gives a tree of one entry, the leaf itself with "-1" as its parent.
        QCOMPARE(screen->mainTreePath().size(), 1);
        QCOMPARE(screen->mainTreePath().at(0).toObject().value(QStringLiteral("pid")).toString(),
                 QStringLiteral("-1"));
        // Neither the blocked node nor the leaf may cause a request.
        QCOMPARE(int(m_env.requests(QStringLiteral("source_list")).size()), before);
        // The highlight is cleared for every tap, whether it was blocked or opened something.
        QCOMPARE(cleared.count(), 2);

        // An empty level: an empty list, the back arrow below the top, the path grows.
        screen->select(3);
        QVERIFY(settle(*screen));
        // An empty list is a valid level and not a failure, so the old rows go.
        QCOMPARE(screen->model()->rowCount(), 0);
        QVERIFY(screen->backVisible());
        QCOMPARE(ids(screen->path()), (QStringList{QStringLiteral("-1"), QStringLiteral("4")}));
    }

    // While a request runs, taps and back are dropped and not kept for later. The delayed refresh
    // holds the screen busy for long enough to try them.
    void tapRefusedWhileARequestRuns()
    {
        auto screen = makeScreen();
        QSignalSpy opened(screen.get(), &ScreenList::open);
        QSignalSpy cleared(screen.get(), &ScreenList::selectionCleared);
        QVERIFY(enter(*screen, 4));
        m_env.server->setFault(QStringLiteral("source_list"), ContentServer::Delay, 800, 1);
        screen->refresh();
        QVERIFY(screen->busy());
        QVERIFY(screen->refreshing());
        screen->select(1); // the leaf would open at once otherwise
        screen->select(0);
        screen->back();
        QCOMPARE(opened.count(), 0);
        // The two refused taps still clear their highlight; back adds nothing to the count.
        QCOMPARE(cleared.count(), 2);
        // Had the refused tap on row 0 moved the current node, a later pull would load the wrong
        // level.
        QCOMPARE(screen->currentNode().value(QStringLiteral("id")).toString(), QStringLiteral("-1"));
        QVERIFY(settle(*screen));
        QVERIFY(!screen->refreshing());
        // The same tap that was refused opens the leaf once the screen is idle.
        screen->select(1);
        QCOMPARE(opened.count(), 1);
    }

    // Unlike a tap, a pull is accepted while a level loads. It asks for the current node, which
    // the tap has already set to 1, so the user ends on the level they chose.
    void pullWhileALevelLoads()
    {
        auto screen = makeScreen();
        QVERIFY(enter(*screen, 4));
        m_env.server->setFault(QStringLiteral("source_list"), ContentServer::Delay, 1500, 1);
        screen->select(0);
        QVERIFY(screen->busy());
        screen->refresh(); // drops the slow load of node 1 and asks again
        QVERIFY(settle(*screen));
        QCOMPARE(screen->model()->rowCount(), 2);
        QCOMPARE(ids(screen->path()), (QStringList{QStringLiteral("-1"), QStringLiteral("1")}));
        // Both loads asked for node 1; the second one answered while the first was still held.
        const auto requests = m_env.requests(QStringLiteral("source_list"));
        // At least the top and two loads of node 1. The log also holds requests from earlier
        // cases, so only the last two entries are checked.
        QVERIFY(requests.size() >= 3);
        for (qsizetype i = requests.size() - 2; i < requests.size(); ++i)
            QCOMPARE(ScreenEnv::queryItem(requests.at(i), QStringLiteral("id")), QStringLiteral("1"));
    }

    // An empty alert column means that no alert may appear. Broken or null answers give the
    // general error, a text in "hata" is shown as it is, and an object with neither "hata" nor
    // "sources" keeps the level silently.
    void failuresKeepTheLevel_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("alert");
        QTest::newRow("no JSON") << QByteArray() << int(ContentServer::Garbage) << Texts::ALERT_ERROR;
        QTest::newRow("dropped") << QByteArray() << int(ContentServer::Drop) << Texts::ALERT_ERROR;
        QTest::newRow("null") << QByteArray("null") << int(ContentServer::NoFault) << Texts::ALERT_ERROR;
        QTest::newRow("hata") << QByteArray(R"({"hata":"Kod geçersiz."})") << int(ContentServer::NoFault)
                              << QStringLiteral("Kod geçersiz.");
        QTest::newRow("neither") << QByteArray(R"({"x":1})") << int(ContentServer::NoFault) << QString();
        // Only a text is the service's message.
        QTest::newRow("hata false") << QByteArray(R"({"hata":false})") << int(ContentServer::NoFault)
                                    << QString();
        QTest::newRow("hata 0") << QByteArray(R"({"hata":0})") << int(ContentServer::NoFault) << QString();
    }
    void failuresKeepTheLevel()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, fault);
        QFETCH(QString, alert);
        auto screen = makeScreen();
        QSignalSpy alerts(screen.get(), &ScreenList::alertRequested);
        QVERIFY(enter(*screen, 4));
        // Set only after the top has loaded, because the first level comes from the same action.
        if (!reply.isEmpty())
            QVERIFY(m_env.server->setReply(QStringLiteral("source_list"), reply));
        if (fault != ContentServer::NoFault)
            QVERIFY(m_env.server->setFault(QStringLiteral("source_list"), ContentServer::Fault(fault)));
        screen->select(0);
        QVERIFY(settle(*screen));
        QVERIFY(!screen->refreshing());
        QCOMPARE(alerts.count(), alert.isEmpty() ? 0 : 1);
        if (!alert.isEmpty())
            QCOMPARE(alerts.at(0).at(0).toString(), alert);
        // Rows and path still belong to the top; only the current node has moved to the folder
        // that failed.
        QCOMPARE(screen->model()->rowCount(), 4);
        QCOMPARE(ids(screen->path()), QStringList{QStringLiteral("-1")});
        QCOMPARE(screen->currentNode().value(QStringLiteral("id")).toInt(), 1); // a pull asks again
        // Has to come before the pull, or the retry would meet the same reply or fault again.
        m_env.server->clearFaults();
        screen->refresh();
        QVERIFY(settle(*screen));
        QCOMPARE(screen->model()->rowCount(), 2);
    }

    // A "sources" that is no list still shows the level: the back arrow and the path follow it, and
    // the rows stay as they were.
    void sourcesThatAreNoListKeepTheRows()
    {
        auto screen = makeScreen();
        QSignalSpy alerts(screen.get(), &ScreenList::alertRequested);
        QVERIFY(enter(*screen, 4));
        QVERIFY(m_env.server->setReply(QStringLiteral("source_list"), R"({"sources":5})"));
        screen->select(0);
        QVERIFY(settle(*screen));
        // The key is present, so the answer counts as a level and gives no error. The path becomes
        // "-1", "1" while the four rows of the top stay.
        QCOMPARE(alerts.count(), 0);
        QCOMPARE(screen->model()->rowCount(), 4);
        QVERIFY(screen->backVisible());
        QCOMPARE(ids(screen->path()), (QStringList{QStringLiteral("-1"), QStringLiteral("1")}));
        m_env.server->clearFaults();
    }

    void noConnection()
    {
        // The screen is offline from its first showing, so it has no level to fall back on.
        m_env.online = false;
        auto screen = makeScreen();
        QSignalSpy alerts(screen.get(), &ScreenList::alertRequested);
        const int before = int(m_env.requests(QStringLiteral("source_list")).size());
        screen->showing();
        // Checked without waiting: with no connection showing() alerts at once and sends nothing.
        QVERIFY(screen->offline());
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.at(0).at(0).toString(), Texts::ALERT_CONNECTION);
        // Each failed retry alerts again, so the user sees that the tap had an effect.
        screen->retry(); // still offline
        QCOMPARE(alerts.count(), 2);
        QSignalSpy downloaded(screen.get(), &ScreenList::openDownloadedContents);
        screen->openDownloaded();
        QCOMPARE(downloaded.count(), 1);
        m_env.online = true;
        screen->retry();
        QVERIFY(!screen->offline());
        QVERIFY(settle(*screen));
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        // Exactly one more request in total: the showing and the first retry, both offline, sent
        // none.
        QCOMPARE(int(m_env.requests(QStringLiteral("source_list")).size()), before + 1);
        // A later load without a connection keeps the level and sends nothing.
        m_env.online = false;
        screen->select(0);
        // Reads the last alert because the two from the start are still in the spy.
        QCOMPARE(alerts.last().at(0).toString(), Texts::ALERT_CONNECTION);
        QVERIFY(!screen->refreshing());
        QCOMPARE(screen->model()->rowCount(), 4);
    }

    // The reply lists the ids to remove from the device. Text and numbers count alike, and 99,
    // which is not stored, is passed over. An object in place of a list removes nothing, even when
    // its key is a stored id.
    void updateCheck_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("ids as text") << QByteArray(R"(["12","13","99"])")
                                     << QStringList{QStringLiteral("14")};
        QTest::newRow("ids as numbers") << QByteArray("[12,13]") << QStringList{QStringLiteral("14")};
        QTest::newRow("not a list") << QByteArray(R"({"12":true})")
                                    << QStringList{QStringLiteral("12"), QStringLiteral("13"),
                                                   QStringLiteral("14")};
    }
    // Stores three lessons with their files, lets the server name some as outdated, and checks
    // which rows and files are left. Removing 12 and 13 must delete m12.swf and m13.swf, while
    // ortak.mp3 and ortak.png stay because lesson 14 names them too.
    void updateCheck()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, left);
        const QJsonArray tree{QJsonObject{{QStringLiteral("id"), 111},
                                          {QStringLiteral("pid"), 11},
                                          {QStringLiteral("nm"), QStringLiteral("Fizik 1")},
                                          {QStringLiteral("status"), true}}};
        // 13 and 14 share their narration and a movie.
        QVERIFY(m_env.insertRow(lesson(12, QStringLiteral("http://h/l/a12.xml"),
                                       QStringLiteral("http://h/l/a12.mp3"),
                                       QStringLiteral("http://h/m/m12.swf")),
                                tree));
        QVERIFY(m_env.insertRow(lesson(13, QStringLiteral("http://h/l/a13.xml"),
                                       QStringLiteral("http://h/l/ortak.mp3"),
                                       QStringLiteral("http://h/m/ortak.png,http://h/m/m13.swf")),
                                tree));
        QVERIFY(m_env.insertRow(lesson(14, QStringLiteral("http://h/l/a14.xml"),
                                       QStringLiteral("http://h/l/ortak.mp3"),
                                       QStringLiteral("http://h/m/ortak.png")),
                                tree));
        const QStringList files{QStringLiteral("a12.xml"),   QStringLiteral("a12.mp3"),
                                QStringLiteral("m12.swf"),   QStringLiteral("a13.xml"),
                                QStringLiteral("ortak.mp3"), QStringLiteral("ortak.png"),
                                QStringLiteral("m13.swf"),   QStringLiteral("a14.xml")};
        for (const QString &f : files)
            touch(m_env.qorPath(f));
        // The reply must be ready before the screen is shown, since showing it starts the check.
        QVERIFY(m_env.server->setReply(QStringLiteral("check_update"), reply));

        auto screen = makeScreen();
        QSignalSpy loading(screen.get(), &ScreenList::loadingRequested);
        QVERIFY(enter(*screen, 4));
        QCOMPARE(loading.first().at(0).toBool(), true);
        QCOMPARE(loading.last().at(0).toBool(), false);
        // The check went out with each row reduced to id, swf, video and audio.
        const auto checks = m_env.requests(QStringLiteral("check_update"));
        QVERIFY(!checks.isEmpty());
        const QJsonArray sent = ScreenEnv::queryData(checks.last());
        QCOMPARE(sent.size(), 3);
        // QJsonObject returns its keys sorted, so the expected list is alphabetical. An extra
        // column such as the name would make it longer and fail.
        QCOMPARE(sent.at(0).toObject().keys(), (QStringList{QStringLiteral("audio"), QStringLiteral("id"),
                                                            QStringLiteral("swf"), QStringLiteral("video")}));

        QStringList remaining;
        // The removal may still be running when the first level is in, so the rows are read again
        // until they match. The list is cleared on each try, and the order counts.
        QTRY_VERIFY([&] {
            remaining.clear();
            for (const QVariant &row : m_env.rows())
                remaining.append(row.toMap().value(QStringLiteral("id")).toString());
            return remaining == left;
        }());
        // One lesson left means that 12 and 13 were removed; with the reply that is no list, all
        // three remain and so must their files.
        const bool removed = left.size() == 1;
        QCOMPARE(m_env.stored(QStringLiteral("a12.xml")), !removed);
        QCOMPARE(m_env.stored(QStringLiteral("m12.swf")), !removed);
        QCOMPARE(m_env.stored(QStringLiteral("m13.swf")), !removed);
        // Files that the stored lesson 14 still names stay with it.
        QVERIFY(m_env.stored(QStringLiteral("ortak.mp3")));
        QVERIFY(m_env.stored(QStringLiteral("ortak.png")));
        QVERIFY(m_env.stored(QStringLiteral("a14.xml")));
        // Gives the action its normal answer again, as other cases trigger the check too.
        m_env.server->restoreReply(QStringLiteral("check_update"));
    }

    // With downloads off a stored lesson must not trigger the check. The row is there so that an
    // empty table cannot be the reason for the silence.
    void noUpdateCheckWithoutDownloads()
    {
        m_env.configure(false);
        QVERIFY(m_env.insertRow(lesson(12, QStringLiteral("a"), QStringLiteral("b"), QString()), {}));
        const int before = int(m_env.requests(QStringLiteral("check_update")).size());
        auto screen = makeScreen();
        QVERIFY(enter(*screen, 4));
        QCOMPARE(int(m_env.requests(QStringLiteral("check_update")).size()), before);
        QCOMPARE(screen->offlineText(), Texts::OFFLINE_MODE_1);
    }

    // Suggestions ignore case, but leaving the field opens a node only if the text is its exact
    // name. Picking a suggestion puts the exact name into the field and opens it.
    void searchOpensByExactName()
    {
        auto screen = makeScreen();
        QSignalSpy opened(screen.get(), &ScreenList::open);
        QVERIFY(enter(*screen, 4));
        QORAutoComplete *field = screen->search();
        field->setText(QStringLiteral("kitap b"));
        field->suggestNow();
        QCOMPARE(field->suggestions(), QStringList{QStringLiteral("Kitap B")});
        field->dismiss(); // "kitap b" is no exact name
        QCOMPARE(opened.count(), 0);
        QCOMPARE(field->text(), QStringLiteral("kitap b"));
        field->setText(QStringLiteral("kitap b"));
        field->suggestNow();
        field->pick(0);
        // "Kitap B" is a leaf, so it opens at once and the level, with the field's text, stays as
        // it is.
        QCOMPARE(opened.count(), 1);
        QCOMPARE(field->text(), QStringLiteral("Kitap B")); // stays on the source list

        // Refilling empties the field and replaces the suggestions.
        field->setText(QStringLiteral("Seri A"));
        field->suggestNow();
        field->dismiss();
        QVERIFY(settle(*screen));
        QCOMPARE(screen->model()->rowCount(), 2);
        QCOMPARE(field->text(), QString());
        QCOMPARE(field->source(), (QStringList{QStringLiteral("Fizik"), QStringLiteral("Kimya")}));
    }

    void bannerOnceWhenBuilt()
    {
        // The banner's image is served from the fixture; its reply is set for this case.
        m_env.server->setReply(
            QStringLiteral("banner"),
            QJsonDocument(QJsonObject{{QStringLiteral("status"), true},
                                      {QStringLiteral("image"), QStringLiteral("{HOST}/files/none.png")},
                                      {QStringLiteral("image_size"), 10},
                                      {QStringLiteral("url"), QStringLiteral("https://example.org/")}})
                .toJson());
        // Other cases also show screens and ask for banners, so only the difference counts.
        const int before = int(m_env.requests(QStringLiteral("banner")).size());
        auto screen = makeScreen();
        QSignalSpy urls(screen.get(), &ScreenList::openUrlRequested);
        QVERIFY(enter(*screen, 4));
        // The banner has its own request, which may be answered after the list, hence the separate
        // wait.
        QTRY_VERIFY(screen->bannerVisible());
        screen->bannerTouched();
        QCOMPARE(urls.count(), 1);
        QCOMPARE(urls.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://example.org/")));
        // The banner belongs to the screen's lifetime and not to each showing, so the count stays
        // one above the start.
        screen->showing(); // shown again: no second banner request
        QCOMPARE(int(m_env.requests(QStringLiteral("banner")).size()), before + 1);
        m_env.server->restoreReply(QStringLiteral("banner"));
    }

    // A banner link that is no web address is never handed on; before, it reached the system opener.
    void bannerLinkOnlyWeb()
    {
        m_env.server->setReply(
            QStringLiteral("banner"),
            QJsonDocument(QJsonObject{{QStringLiteral("status"), true},
                                      {QStringLiteral("image"), QStringLiteral("file:///etc/hostname")},
                                      {QStringLiteral("url"), QStringLiteral("file:///etc/passwd")}})
                .toJson());
        auto screen = makeScreen();
        QSignalSpy urls(screen.get(), &ScreenList::openUrlRequested);
        QVERIFY(enter(*screen, 4));
        // The banner still appears with such a link; only the touch has no effect.
        QTRY_VERIFY(screen->bannerVisible());
        screen->bannerTouched();
        QCOMPARE(urls.count(), 0);
        // The image address follows the same rule as the link: a file address is not set as
        // source, so no load starts.
        QVERIFY(!screen->bannerImage()->downloading());
        QVERIFY(screen->bannerImage()->source().isEmpty());
        m_env.server->restoreReply(QStringLiteral("banner"));
    }

    // The frame is the ratio times 60, rounded and wrapped at 60: 0.509 gives 30.54 and so 31, 1.0
    // gives 60 and so 0, and 1.25 gives 75 and so 15. Wrapping lets the animation go on when the
    // pull passes its full length.
    void pullFrame_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("frame");
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("half") << 0.5 << 30;
        QTest::newRow("rounds") << 0.509 << 31;
        QTest::newRow("full wraps") << 1.0 << 0;
        QTest::newRow("beyond") << 1.25 << 15;
    }
    void pullFrame()
    {
        QFETCH(double, ratio);
        QFETCH(int, frame);
        // Called on the class, so the calculation needs no screen or server. The result has to
        // stay from 0 to 59 to name one of the 60 frames.
        QCOMPARE(ScreenList::pullFrame(ratio, 60), frame);
    }
};

// The cases need an event loop for replies and database callbacks, but no GUI application.
QTEST_GUILESS_MAIN(TestScreenList)
#include "tst_screenlist.moc"
