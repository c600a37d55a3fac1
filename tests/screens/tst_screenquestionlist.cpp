/*
 * Drives the question list screen through loading, opening, downloading and deleting, and checks
 * the outcome in the model's rows, the offline table and the storage folder. The lesson files and
 * one reply per source are built once for the whole run, while the switches, the table and the
 * folder are put back before each test. A test then builds a screen for a source, shows it, waits
 * until its rows and their download states have settled, and acts on it. Loads, downloads and
 * deletions finish through the event loop, so results are polled for, and a plain comparison marks
 * what must already hold at that moment.
 */
#include "config/texts.h"
#include "download/lessonfiles.h"
#include "download/paneldownloader.h"
#include "net/jsonvalues.h"
#include "screenenv.h"
#include "screens/extraiconregistry.h"
#include "screens/screenquestionlist.h"
#include "store/filemanager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The id and name are inserted last and so replace any that fields brings along: question(31,
// "Soru 31", video) turns the record of id 3 into one of id 31 with the same address. The id is a
// QJsonValue because both numbers and texts occur as ids.
QJsonObject question(const QJsonValue &id, const QString &nm, const QJsonObject &fields)
{
    QJsonObject o = fields;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("nm"), nm);
    return o;
}
// Takes the record by value, so the caller's lesson stays as it was. The copy keeps its name and
// its files: m_l1 under id 51 is still "Soru 1" and still names l1.xml.
QJsonObject withId(QJsonObject record, const QJsonValue &id)
{
    record.insert(QStringLiteral("id"), id);
    return record;
}
// The two fields of a source that the tests hand to setData: the id selects the reply, the name
// becomes the title.
QJsonObject source(const QJsonValue &id, const QString &nm)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("nm"), nm}};
}
} // namespace

// The question list, its row buttons, the download panel and deletions, against the content server
// and a real offline database.
class TestScreenQuestionList : public QObject
{
    Q_OBJECT
    ScreenEnv m_env;
    QJsonObject m_l1; // document, narration, two movies (one shared with l2)
    // Its id is the text "2" where m_l1 has the number 1, so both forms pass through the same
    // download and table.
    QJsonObject m_l2;
    QJsonObject m_l3; // the only question of source 444
    // Has the name "Soru 4" like m_l3 but id 54. It stands last in source 555, so its download
    // shows that a batch went on to the end.
    QJsonObject m_l4;
    // The path of sources under which downloaded rows are saved. A row saved with this tree gets
    // pid 333, the id of the inner entry, and the tree stays the same whichever source a screen
    // shows.
    QJsonArray m_tree{QJsonObject{{QStringLiteral("id"), 1},
                                  {QStringLiteral("pid"), QStringLiteral("-1")},
                                  {QStringLiteral("nm"), QStringLiteral("Seri A")}},
                      QJsonObject{{QStringLiteral("id"), 333},
                                  {QStringLiteral("pid"), 1},
                                  {QStringLiteral("nm"), QStringLiteral("Deneme")},
                                  {QStringLiteral("status"), true}}};

    // The lambda reads m_tree each time the screen asks, not a copy taken here, so a test that
    // swaps m_tree must keep the swap for as long as the screen is in use. Tests that watch the
    // load itself attach their spies to the result before they show it.
    std::unique_ptr<ScreenQuestionList> makeScreen(const QJsonObject &src)
    {
        auto screen = std::make_unique<ScreenQuestionList>(m_env.services(), [this] { return m_tree; });
        screen->setData(src);
        return screen;
    }
    // Shows the screen and waits for its rows and their download states.
    bool enter(ScreenQuestionList &screen, int rows)
    {
        screen.showing();
        screen.entranceFinished();
        // Being idle is not enough, since a load that failed is idle too; the exact row count
        // tells success. The states are looked at only once the rows are there, and each wait has
        // its own 10 seconds.
        return QTest::qWaitFor([&] { return !screen.busy() && screen.model()->rowCount() == rows; }, 10000) &&
               settleStates(screen);
    }
    // A downloadable lesson has no button until its lookup has answered, then Download or Delete,
    // so None means "not known yet" for such a row. The result is false if a lookup is still open
    // after 10 seconds.
    static bool settleStates(ScreenQuestionList &screen)
    {
        return QTest::qWaitFor(
            [&] {
                for (int r = 0; r < screen.model()->rowCount(); ++r) {
                    const QJsonObject rec = screen.model()->record(r);
                    // Rows that can't be downloaded, and all rows when downloads are off, keep
                    // None for good. Without these two conditions the wait would run into its time
                    // limit on them.
                    if (LessonFiles::isDownloadable(rec.toVariantMap()) && screen.downloadsEnabled() &&
                        screen.model()->storeButton(r) == QuestionListModel::StoreButton::None)
                        return false;
                }
                return true;
            },
            10000);
    }
    // Runs a download through the screen's panel and returns the alert it ended with (or empty).
    QString waitForPanel(ScreenQuestionList &screen, QSignalSpy &alerts, int before = 0)
    {
        // A null panel marks the end of the run. On a timeout the returned text equals none of the
        // expected alerts, so the caller's comparison fails with a readable value. A download
        // refused without a panel passes here at once, and its alert is still picked up below.
        if (!QTest::qWaitFor([&] { return screen.panel() == nullptr; }, 20000))
            return QStringLiteral("panel still open");
        // The rows keep their last state until the table answers; a read started now answers after
        // every lookup the rebuild started.
        m_env.rows();
        settleStates(screen);
        // Only an alert beyond the first "before" ones counts. The default of 0 fits callers that
        // create their spy just ahead of the download; with one older alert and before = 1, a run
        // that raised none gives an empty string.
        return alerts.count() > before ? alerts.last().at(0).toString() : QString();
    }
    // Counts the entries in the server's request log whose path matches exactly, so the argument
    // must be the full path from "/files/" on.
    int fileRequests(const QString &path) const
    {
        int n = 0;
        for (const QJsonObject &r : m_env.server->received(QStringLiteral("requests")))
            n += r.value(QStringLiteral("path")).toString() == path ? 1 : 0;
        return n;
    }
    // Turns each id into text, so the number 1 and the text "2" compare alike. The order is that
    // of the table's answer, and callers compare the whole list. Where the type of an id matters,
    // idsThatAreNoNumbers reads the rows directly.
    QStringList storedIds()
    {
        QStringList out;
        for (const QVariant &row : m_env.rows())
            out.append(row.toMap().value(QStringLiteral("id")).toString());
        return out;
    }

    // Writes the files of a lesson's set into the storage folder, as a finished download leaves them.
    static bool storeFilesOf(const QJsonObject &lesson, const QStringList &except = {})
    {
        // Stored names include their folder, as in "qor/l3.mp3", and "except" must use that form:
        // a bare "l3.mp3" would match nothing and the file would be written after all.
        for (const QString &name : LessonFiles::storedNamesOf(lesson.toVariantMap())) {
            if (except.contains(name))
                continue;
            QFile f(QDir(FileManager::privateStorage()).filePath(name));
            // Six bytes are enough, because a lesson counts as stored with these short files,
            // whatever the size of the served ones. A failed open or a short write returns false
            // and stops the calling test at its QVERIFY.
            if (!f.open(QIODevice::WriteOnly) || f.write("stored") != 6)
                return false;
        }
        return true;
    }

private Q_SLOTS:
    // Runs once, ahead of all tests. The files and replies are complete before the server is
    // started at the end, and no test changes these member lessons afterwards; tests work on
    // copies.
    void initTestCase()
    {
        ContentFixture &c = m_env.content;
        // The swf field holds several addresses in one text, separated by a comma. The second one,
        // ortak.png, is also named by the other lessons, which makes it the file that deletions
        // have to keep or remove correctly.
        m_l1 = question(
            1, QStringLiteral("Soru 1"),
            {{QStringLiteral("solved_type"), QStringLiteral("tamiro")},
             {QStringLiteral("video"),
              c.writeFile(QStringLiteral("l/l1.xml"), ContentFixture::lessonDocument(3000))},
             {QStringLiteral("audio"),
              c.writeFile(QStringLiteral("l/l1.mp3"), ContentFixture::pattern(5000))},
             {QStringLiteral("swf"),
              c.writeFile(QStringLiteral("m/l1a.swf"), ContentFixture::pattern(700)) + QLatin1Char(',') +
                  c.writeFile(QStringLiteral("m/ortak.png"), ContentFixture::pattern(900))},
             {QStringLiteral("order"), 1}});
        // Names ortak.png by its address instead of writing it again, so this is the same file as
        // the second movie of m_l1.
        m_l2 = question(QStringLiteral("2"), QStringLiteral("Soru 2"),
                        {{QStringLiteral("solved_type"), QStringLiteral("tamiro")},
                         {QStringLiteral("video"),
                          c.writeFile(QStringLiteral("l/l2.xml"), ContentFixture::lessonDocument(3100))},
                         {QStringLiteral("audio"),
                          c.writeFile(QStringLiteral("l/l2.mp3"), ContentFixture::pattern(5100))},
                         {QStringLiteral("swf"), QStringLiteral("{HOST}/files/m/ortak.png")},
                         {QStringLiteral("order"), 2}});
        // The files are called l3.* while the id is 4 and the name "Soru 4"; checks on files use
        // the one, checks on rows the other.
        m_l3 = question(4, QStringLiteral("Soru 4"),
                        {{QStringLiteral("solved_type"), QStringLiteral("tamiro")},
                         {QStringLiteral("video"),
                          c.writeFile(QStringLiteral("l/l3.xml"), ContentFixture::lessonDocument(3200))},
                         {QStringLiteral("audio"),
                          c.writeFile(QStringLiteral("l/l3.mp3"), ContentFixture::pattern(5200))},
                         {QStringLiteral("swf"), QStringLiteral("{HOST}/files/m/ortak.png")},
                         {QStringLiteral("order"), 4}});
        const QString icon = c.writeImage(QStringLiteral("simgeler/resim.png"), 40, 40);
        const QString picture = c.writeImage(QStringLiteral("resimler/cozum.png"), 200, 100);
        // The buttons go onto copies under ids 101 and 102, so that m_l1 and m_l2 stay without
        // buttons in the other sources.
        QJsonObject l1WithButton = m_l1;
        l1WithButton.insert(QStringLiteral("id"), 101);
        l1WithButton.insert(QStringLiteral("buttons"),
                            QJsonArray{QJsonObject{{QStringLiteral("icon"), icon},
                                                   {QStringLiteral("type"), QStringLiteral("image")},
                                                   {QStringLiteral("content"), picture}}});
        // Uses the same icon address as the copy above but a text content, so that one icon has to
        // serve two rows with buttons of different kinds.
        QJsonObject l2WithButton = m_l2;
        l2WithButton.insert(QStringLiteral("id"), 102);
        l2WithButton.insert(
            QStringLiteral("buttons"),
            QJsonArray{QJsonObject{{QStringLiteral("icon"), icon},
                                   {QStringLiteral("type"), QStringLiteral("text")},
                                   {QStringLiteral("content"), QStringLiteral("<b>Not</b>")}}});
        // A question that is opened from a single address and has no document, narration or
        // movies, so nothing is offered for download. Its fields are used again for question 31 in
        // source 333.
        const QJsonObject video = question(3, QStringLiteral("Soru 3"),
                                           {{QStringLiteral("solved_type"), QStringLiteral("video")},
                                            {QStringLiteral("url"), QStringLiteral("{HOST}/files/v.mp4")}});
        // Tests address these seven by position, not by id: 0 and 1 drawn lessons with a button, 2
        // a video, 3 without swf, 4 with an empty swf, 5 a kind without an address, 6 without a
        // kind. Inserting or moving one shifts the rows in rowsAndButtons and selection.
        const QJsonArray mixed{
            l1WithButton,
            l2WithButton,
            video,
            question(12, QStringLiteral("Soru 12"),
                     {{QStringLiteral("solved_type"), QStringLiteral("tamiro")},
                      {QStringLiteral("video"), QStringLiteral("x.xml")},
                      {QStringLiteral("audio"), QStringLiteral("x.mp3")}}),
            question(5, QStringLiteral("Soru 5"),
                     {{QStringLiteral("solved_type"), QStringLiteral("tamiro")},
                      {QStringLiteral("video"), QStringLiteral("y.xml")},
                      {QStringLiteral("audio"), QStringLiteral("y.mp3")},
                      {QStringLiteral("swf"), QString()}}),
            question(6, QStringLiteral("Soru 6"),
                     {{QStringLiteral("solved_type"), QStringLiteral("browser")}}),
            question(7, QStringLiteral("Soru 7"), {}),
        };
        m_l4 = question(54, QStringLiteral("Soru 4"),
                        {{QStringLiteral("solved_type"), QStringLiteral("tamiro")},
                         {QStringLiteral("video"),
                          c.writeFile(QStringLiteral("l/l4.xml"), ContentFixture::lessonDocument(3300))},
                         {QStringLiteral("audio"),
                          c.writeFile(QStringLiteral("l/l4.mp3"), ContentFixture::pattern(5300))},
                         {QStringLiteral("swf"), QStringLiteral("{HOST}/files/m/ortak.png")},
                         {QStringLiteral("order"), 4}});
        // Its narration is null, which keeps it out of a batch. The document yok.xml is never
        // written, and a test checks that it is not even asked for.
        const QJsonObject noNarration =
            question(53, QStringLiteral("Soru 3"),
                     {{QStringLiteral("solved_type"), QStringLiteral("tamiro")},
                      {QStringLiteral("video"), QStringLiteral("{HOST}/files/l/yok.xml")},
                      {QStringLiteral("audio"), QJsonValue()},
                      {QStringLiteral("swf"), QStringLiteral("{HOST}/files/m/ortak.png")}});
        // Has a document of its own, ka.xml, but shares narration and movie with m_l3. Deleting it
        // therefore has to remove ka.xml and leave the files of a stored m_l3 alone.
        QJsonObject textIdA = m_l3;
        textIdA.insert(u"id"_s, u"A-12"_s);
        textIdA.insert(u"nm"_s, u"Soru 12"_s);
        textIdA.insert(u"video"_s, c.writeFile(u"l/ka.xml"_s, ContentFixture::lessonDocument(3400)));
        QJsonObject textIdB = m_l2;
        textIdB.insert(u"id"_s, u"B-7"_s);
        textIdB.insert(u"nm"_s, u"Soru 7"_s);
        // One content_list reply per source, with the id as a text key even where a screen is
        // given the number 111. The order inside each list is the row order: in source 333 the
        // video is row 1, and in source 555 the lesson without narration is row 1.
        c.setJson(
            QStringLiteral("contents"),
            QJsonObject{
                {QStringLiteral("111"),
                 QJsonObject{{QStringLiteral("contents"), mixed},
                             {QStringLiteral("ads"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1}}}}}},
                {QStringLiteral("222"),
                 QJsonObject{{QStringLiteral("hata"), QStringLiteral("Bu kaynak kapalı.")}}},
                {QStringLiteral("333"),
                 QJsonObject{{QStringLiteral("contents"),
                              QJsonArray{m_l1, question(31, QStringLiteral("Soru 31"), video), m_l2}}}},
                {QStringLiteral("444"), QJsonObject{{QStringLiteral("contents"), QJsonArray{m_l3}}}},
                {QStringLiteral("555"),
                 QJsonObject{{QStringLiteral("contents"),
                              QJsonArray{withId(m_l1, 51), noNarration, withId(m_l2, 52), m_l4}}}},
                {QStringLiteral("kaynak-1"),
                 QJsonObject{{QStringLiteral("contents"), QJsonArray{textIdA, textIdB, withId(m_l3, 13)}}}},
            });
        QString error;
        // A server or database that can't start fails here, and Qt Test then runs none of the
        // tests.
        QVERIFY2(m_env.start(&error), qPrintable(error));
    }

    // Qt Test calls this before every test function and again before each data row, so a row can't
    // see what the one before it stored.
    void init()
    {
        m_env.configure(true);
        m_env.online = true;
        // Far above the 100000000 bytes at which freeSpaceBoundary sees a download allowed, so the
        // other tests don't run into the space check.
        m_env.freeSpace = 500000000;
        // failureOnTheSecondLessonsNarration leaves its fault in place and relies on this. Replies
        // changed with setReply are not covered by it; the tests that set them restore them.
        m_env.server->clearFaults();
        bool done = false;
        m_env.db->truncate_data(this, [&](const QORDatabase::Result &) { done = true; });
        // The table is emptied asynchronously and the callback only sets the flag. Waiting here
        // keeps rows of the last test from being found by the first lookups of the next.
        QTRY_VERIFY(done);
        // The folder has to be emptied along with the table: a file left over would satisfy a
        // later check that a download had stored it.
        QDir qor(m_env.qorPath(QString()));
        for (const QString &f : qor.entryList(QDir::Files))
            qor.remove(f);
    }

    // The icon's requests are compared with 1 outright, without a count taken beforehand. This
    // works because Qt Test runs the slots in the order of their declaration and this one comes
    // first; another test that loads source 111 ahead of it could already have fetched the icon.
    void rowsAndButtons()
    {
        auto screen = makeScreen(source(111, QStringLiteral("Deneme Kitabı")));
        QVERIFY(enter(*screen, 7));
        QCOMPARE(screen->title(), QStringLiteral("Deneme Kitabı"));
        QCOMPARE(screen->ads().toArray().size(), 1);
        using SB = QuestionListModel::StoreButton;
        // The table is empty and the lesson names all of its files, so it is offered for download.
        QCOMPARE(screen->model()->storeButton(0), SB::Download);
        QCOMPARE(screen->model()->storeButton(2), SB::None); // not a drawn lesson
        QCOMPARE(screen->model()->storeButton(3), SB::None); // no movies given: nothing to download
        QCOMPARE(screen->model()->storeButton(4), SB::None); // an empty movie entry names no file
        // A lesson that can be downloaded gets an explicit false once its lookup found nothing,
        // while the video below has no such key at all. A QJsonValue compares the type too, so a
        // missing key would not pass as false.
        QCOMPARE(screen->model()->record(0).value(QStringLiteral("status")), QJsonValue(false));
        QVERIFY(!screen->model()->record(2).contains(QStringLiteral("status")));
        // Two buttons with one icon address: one download, both show the same file.
        QTRY_VERIFY(!screen->model()->extraIcon(0, 0).isEmpty());
        // Both rows are waited for before they are compared, as two icons still empty would be
        // equal as well.
        QTRY_VERIFY(!screen->model()->extraIcon(1, 0).isEmpty());
        QCOMPARE(screen->model()->extraIcon(0, 0), screen->model()->extraIcon(1, 0));
        QCOMPARE(fileRequests(QStringLiteral("/files/simgeler/resim.png")), 1);
        QCOMPARE(screen->search()->source().size(), 7);

        QSignalSpy extra(screen.get(), &ScreenQuestionList::extraPanelRequested);
        screen->openExtra(0, 0);
        screen->openExtra(1, 0);
        // Row 1 has a single button, so index 5 is out of range and must be ignored: three calls,
        // two signals.
        screen->openExtra(1, 5);
        QCOMPARE(extra.count(), 2);
        QCOMPARE(extra.at(0).at(0).toString(), QStringLiteral("image"));
        // The signal carries the kind first and the content second. The markup arrives unchanged,
        // not reduced to plain text.
        QCOMPARE(extra.at(1).at(1).toString(), QStringLiteral("<b>Not</b>"));

        // A second build reads the cached icon without downloading it again.
        auto again = makeScreen(source(111, QStringLiteral("Deneme Kitabı")));
        QVERIFY(enter(*again, 7));
        QTRY_VERIFY(!again->model()->extraIcon(1, 0).isEmpty());
        QCOMPARE(fileRequests(QStringLiteral("/files/simgeler/resim.png")), 1);
    }

    // The stored flag comes from the offline index alone: a reply's "status" and "local" are not
    // taken, with downloads on or off. Before, "status": true made the player read local files.
    void storedFlagOnlyFromTheIndex_data()
    {
        QTest::addColumn<bool>("downloads");
        QTest::newRow("downloads on") << true;
        QTest::newRow("downloads off") << false;
    }
    void storedFlagOnlyFromTheIndex()
    {
        QFETCH(bool, downloads);
        // Replaces the setting made by init and comes before the screen is built.
        m_env.configure(downloads);
        QJsonObject claimed = m_l3;
        claimed.insert(QStringLiteral("status"), true);
        claimed.insert(QStringLiteral("local"), true);
        // This reply is used whatever source is asked for, until it is restored.
        QVERIFY(m_env.server->setReply(
            QStringLiteral("content_list"),
            QJsonDocument(QJsonObject{{QStringLiteral("contents"), QJsonArray{claimed}}}).toJson()));
        auto screen = makeScreen(source(444, QStringLiteral("Kaynak")));
        const bool entered = enter(*screen, 1);
        // Restored before the result is checked, because a failing QVERIFY leaves the function at
        // once and the next tests would load this reply too.
        m_env.server->restoreReply(QStringLiteral("content_list"));
        QVERIFY(entered);
        const QJsonObject record = screen->model()->record(0);
        // Compared with "not true" instead of "false", since the key may be missing altogether
        // when downloads are off.
        QVERIFY(record.value(QStringLiteral("status")) != QJsonValue(true));
        QVERIFY(!record.contains(QStringLiteral("local")));
        QCOMPARE(screen->model()->storeButton(0),
                 downloads ? QuestionListModel::StoreButton::Download : QuestionListModel::StoreButton::None);
    }

    void selection_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("alert"); // empty: opens
        QTest::newRow("drawn lesson") << 0 << true << QString();
        QTest::newRow("video") << 2 << true << QString();
        // The alert is built from the question's own name. Row 3 has no swf key and is refused,
        // while row 4 below has an empty one and opens: the key has to be there, its content may
        // be empty.
        QTest::newRow("no swf") << 3 << true << QStringLiteral("Soru 12 çözümü eklenmemiştir.");
        QTest::newRow("empty swf opens") << 4 << true << QString();
        QTest::newRow("no url") << 5 << true << QStringLiteral("Soru 6 çözümü eklenmemiştir.");
        QTest::newRow("no kind") << 6 << true << QStringLiteral("Soru 7 çözümü eklenmemiştir.");
        // Row 0 again, which opens when online, so the connection alone makes the difference.
        QTest::newRow("offline") << 0 << false << Texts::ALERT_CONNECTION;
    }
    void selection()
    {
        QFETCH(int, row);
        QFETCH(bool, online);
        QFETCH(QString, alert);
        auto screen = makeScreen(source(111, QStringLiteral("Deneme Kitabı")));
        QVERIFY(enter(*screen, 7));
        QSignalSpy opened(screen.get(), &ScreenQuestionList::open);
        QSignalSpy alerts(screen.get(), &ScreenQuestionList::alertRequested);
        // Switched only after the rows are in, because without a connection the load itself would
        // end in this alert and there would be no row to tap.
        m_env.online = online;
        screen->select(row);
        // Exactly one of the two signals comes, and without waiting: a tap either opens the
        // question or raises an alert.
        QCOMPARE(opened.count(), alert.isEmpty() ? 1 : 0);
        QCOMPARE(alerts.count(), alert.isEmpty() ? 0 : 1);
        if (!alert.isEmpty()) {
            QCOMPARE(alerts.at(0).at(0).toString(), alert);
        } else {
            // The whole list goes along, including questions that can't be opened, with the row as
            // an index into it. So the video is opened as 2 of 7. The third argument holds the ads
            // of the reply.
            QCOMPARE(opened.at(0).at(0).toJsonArray().size(), 7);
            QCOMPARE(opened.at(0).at(1).toInt(), row);
            QCOMPARE(opened.at(0).at(2).toJsonValue().toArray().size(), 1);
        }
    }

    void tapRefusedWhileLoadingAndSearchEmpties()
    {
        auto screen = makeScreen(source(111, QStringLiteral("Deneme Kitabı")));
        QVERIFY(enter(*screen, 7));
        QSignalSpy opened(screen.get(), &ScreenQuestionList::open);
        // One reply is held back by 600 ms. The tap follows refresh directly, with no event loop
        // in between, so it surely falls into the loading time.
        m_env.server->setFault(QStringLiteral("content_list"), ContentServer::Delay, 600, 1);
        screen->refresh();
        screen->select(0);
        QCOMPARE(opened.count(), 0);
        QTRY_VERIFY(!screen->busy());
        QORAutoComplete *field = screen->search();
        // Lower case finds "Soru 3" all the same, and none of the other six names.
        field->setText(QStringLiteral("soru 3"));
        field->suggestNow();
        QCOMPARE(field->suggestions(), QStringList{QStringLiteral("Soru 3")});
        field->pick(0);
        // A count of 1 also shows that the tap refused earlier was dropped and not carried out
        // after the load.
        QCOMPARE(opened.count(), 1);
        // The suggestion was number 0 in its own list but opens row 2, so a pick has to be led
        // back to the question's place in the full list.
        QCOMPARE(opened.at(0).at(1).toInt(), 2);
        QCOMPARE(field->text(), QString()); // emptied on the question list
    }

    // Three loads that fail end in different ways: an unreadable reply raises the general error
    // and completes the screen, a "hata" shows the server's text and leaves the screen open, and a
    // missing connection is reported without any waiting.
    void failures()
    {
        auto screen = makeScreen(source(111, QStringLiteral("Deneme Kitabı")));
        QSignalSpy alerts(screen.get(), &ScreenQuestionList::alertRequested);
        QSignalSpy completed(screen.get(), &ScreenQuestionList::complete);
        m_env.server->setFault(QStringLiteral("content_list"), ContentServer::Garbage, 0, 1);
        screen->showing();
        screen->entranceFinished();
        // Waits for complete and then reads the alert, so the alert has to be raised by the time
        // the screen completes.
        QTRY_COMPARE(completed.count(), 1);
        QCOMPARE(alerts.at(0).at(0).toString(), Texts::ALERT_ERROR);

        auto closed = makeScreen(source(222, QStringLiteral("Kapalı")));
        QSignalSpy hataAlerts(closed.get(), &ScreenQuestionList::alertRequested);
        QSignalSpy hataComplete(closed.get(), &ScreenQuestionList::complete);
        closed->showing();
        closed->entranceFinished();
        QTRY_COMPARE(hataAlerts.count(), 1);
        QCOMPARE(hataAlerts.at(0).at(0).toString(), QStringLiteral("Bu kaynak kapalı."));
        QCOMPARE(hataComplete.count(), 0);

        m_env.online = false;
        auto offline = makeScreen(source(111, QStringLiteral("Deneme Kitabı")));
        QSignalSpy offlineAlerts(offline.get(), &ScreenQuestionList::alertRequested);
        offline->showing();
        offline->entranceFinished();
        // Compared without waiting: the missing connection is noticed inside entranceFinished,
        // before it returns.
        QCOMPARE(offlineAlerts.count(), 1);
        QCOMPARE(offlineAlerts.at(0).at(0).toString(), Texts::ALERT_CONNECTION);
        // A screen still busy here would refuse every later tap.
        QVERIFY(!offline->busy());
    }

    // A reply without "contents" (or with a malformed one) lists no questions and leaves the screen
    // open; a "hata" that is no text is no message.
    void repliesWithoutQuestions_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no contents") << QByteArray(R"({"ads":[]})");
        // An object in place of the array must count as no questions, not as one.
        QTest::newRow("contents no list") << QByteArray(R"({"contents":{"id":1}})");
        QTest::newRow("hata false") << QByteArray(R"({"hata":false})");
    }
    void repliesWithoutQuestions()
    {
        QFETCH(QByteArray, reply);
        QVERIFY(m_env.server->setReply(QStringLiteral("content_list"), reply));
        auto screen = makeScreen(source(111, QStringLiteral("Deneme Kitabı")));
        QSignalSpy alerts(screen.get(), &ScreenQuestionList::alertRequested);
        QSignalSpy completed(screen.get(), &ScreenQuestionList::complete);
        screen->showing();
        screen->entranceFinished();
        // No signal is expected from these replies, so the end of the busy time is the one thing
        // to wait for.
        QTRY_VERIFY(!screen->busy());
        m_env.server->restoreReply(QStringLiteral("content_list"));
        QCOMPARE(screen->model()->rowCount(), 0);
        QCOMPARE(alerts.count(), 0);
        QCOMPARE(completed.count(), 0);
    }

    // "Tümünü İndir" on a video question between two drawn lessons that share a movie.
    void downloadAllSkipsOtherKinds()
    {
        auto screen = makeScreen(source(333, QStringLiteral("Deneme")));
        QVERIFY(enter(*screen, 3));
        QSignalSpy alerts(screen.get(), &ScreenQuestionList::alertRequested);
        screen->downloadAll();
        // If downloadAll did nothing, the panel would be null and waitForPanel would return at
        // once; this check tells that case from a run that really began.
        QVERIFY(screen->panel() != nullptr || !alerts.isEmpty());
        // The second part of the text is there because the video was left out as a kind that can't
        // be downloaded.
        QCOMPARE(waitForPanel(*screen, alerts), Texts::DOWNLOAD_COMPLETE + Texts::DOWNLOAD_TYPE_ALERT);
        QCOMPARE(storedIds(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        // Six files for two lessons with seven file entries between them, since ortak.png is
        // stored once for both.
        for (const char *f : {"l1.xml", "l1.mp3", "l1a.swf", "ortak.png", "l2.xml", "l2.mp3"})
            QVERIFY2(m_env.stored(QString::fromLatin1(f)), f);
        QCOMPARE(m_env.rows().at(0).toMap().value(QStringLiteral("pid")).toInt(), 333);
        QCOMPARE(screen->model()->storeButton(0), QuestionListModel::StoreButton::Delete);
        QCOMPARE(screen->model()->record(2).value(QStringLiteral("status")), QJsonValue(true));

        // Deleting the first keeps the movie that the second still names.
        QSignalSpy confirms(screen.get(), &ScreenQuestionList::confirmRequested);
        // Only asks. Nothing is removed until confirm is called, and confirm(false) leaves both
        // lessons stored.
        screen->deleteRow(0);
        QCOMPARE(confirms.last().at(0).toString(), Texts::DOWNLOAD_DELETE);
        screen->confirm(false);
        QCOMPARE(storedIds().size(), 2);
        screen->deleteRow(0);
        screen->confirm(true);
        // The button changes at once on confirmation, while the row in the table and the files go
        // later and are waited for below.
        QCOMPARE(screen->model()->storeButton(0), QuestionListModel::StoreButton::Download);
        QTRY_COMPARE(storedIds(), QStringList{QStringLiteral("2")});
        QTRY_VERIFY(!m_env.stored(QStringLiteral("l1.xml")));
        // Checked without waiting, so it relies on this file being gone no later than l1.xml,
        // which was waited for.
        QVERIFY(!m_env.stored(QStringLiteral("l1a.swf")));
        QVERIFY(m_env.stored(QStringLiteral("ortak.png")));

        screen->deleteAll();
        QCOMPARE(confirms.last().at(0).toString(), Texts::DOWNLOAD_DELETE_ALL);
        screen->confirm(true);
        QTRY_VERIFY(storedIds().isEmpty());
        // With the second lesson gone no stored row names the shared movie any more, so now it has
        // to go too.
        QTRY_VERIFY(!m_env.stored(QStringLiteral("ortak.png")));
        QVERIFY(!m_env.stored(QStringLiteral("l2.mp3")));
    }

    void failureOnTheSecondLessonsNarration()
    {
        auto screen = makeScreen(source(333, QStringLiteral("Deneme")));
        QVERIFY(enter(*screen, 3));
        QSignalSpy alerts(screen.get(), &ScreenQuestionList::alertRequested);
        // Set without a count, unlike the faults elsewhere that apply to one request.
        QVERIFY(m_env.server->setFault(QStringLiteral("/files/l/l2.mp3"), ContentServer::Drop));
        screen->downloadAll();
        // Three parts in a fixed order: one lesson was stored, one is named as failed, and the
        // video was left out for its kind.
        QCOMPARE(waitForPanel(*screen, alerts),
                 Texts::DOWNLOAD_COMPLETE + QStringLiteral("\n\n") +
                     Texts::fill(Texts::DOWNLOAD_FAILED_ONE, QStringLiteral("Soru 2")) +
                     Texts::DOWNLOAD_TYPE_ALERT);
        QCOMPARE(storedIds(), QStringList{QStringLiteral("1")});
        QCOMPARE(screen->model()->storeButton(0), QuestionListModel::StoreButton::Delete);
        QCOMPARE(screen->model()->storeButton(2), QuestionListModel::StoreButton::Download);
        QTRY_VERIFY(!m_env.stored(QStringLiteral("l2.xml"))); // fetched, then deleted
        QVERIFY(!m_env.stored(QStringLiteral("l2.mp3")));
        QVERIFY(m_env.stored(QStringLiteral("l1.mp3")));
        QVERIFY(m_env.stored(QStringLiteral("ortak.png"))); // the stored first lesson keeps it
    }

    // "Tümünü İndir" over a lesson without narration (offered no download, left out of the batch) and
    // a lesson whose document fails: the lessons after both are still fetched, the failed one is
    // named, and the rows are updated in place, never reset.
    void oneFailureDoesNotEndTheBatch_data()
    {
        QTest::addColumn<QString>("fault"); // the file that fails, or empty
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("alert");
        // None of these alerts ends with the text about other kinds. The lesson left out here is a
        // drawn one that merely lacks its narration, so it isn't counted like the video in source
        // 333.
        const QString done = Texts::DOWNLOAD_COMPLETE;
        QTest::newRow("all fetched") << QString() << QStringList{u"51"_s, u"52"_s, u"54"_s} << done;
        QTest::newRow("first fails") << u"/files/l/l1.xml"_s << QStringList{u"52"_s, u"54"_s}
                                     << done + u"\n\n"_s +
                                            Texts::fill(Texts::DOWNLOAD_FAILED_ONE, u"Soru 1"_s);
        // The rows are 51, 53, 52, 54, so the failing lesson 52 has a stored one before it and
        // another after it.
        QTest::newRow("middle fails")
            << u"/files/l/l2.xml"_s << QStringList{u"51"_s, u"54"_s}
            << done + u"\n\n"_s + Texts::fill(Texts::DOWNLOAD_FAILED_ONE, u"Soru 2"_s);
    }
    void oneFailureDoesNotEndTheBatch()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, stored);
        QFETCH(QString, alert);
        auto screen = makeScreen(source(555, QStringLiteral("Karışık")));
        QVERIFY(enter(*screen, 4));
        QCOMPARE(screen->model()->storeButton(1), QuestionListModel::StoreButton::None); // no narration
        // The failing file is taken off the server (a 404, which is not tried again) for this run.
        const QString served = QDir(m_env.content.dir()).filePath(fault.mid(1));
        if (!fault.isEmpty())
            QVERIFY(QFile::rename(served, served + u".weg"_s));
        // Puts the file back on every way out, also when a failed comparison returns early.
        // Otherwise the later data rows and tests would find it missing.
        const auto restore = qScopeGuard([&] {
            if (!fault.isEmpty())
                QFile::rename(served + u".weg"_s, served);
        });
        QSignalSpy alerts(screen.get(), &ScreenQuestionList::alertRequested);
        // Attached after the first load, whose own rebuilding of the list must not count.
        QSignalSpy resets(screen->model(), &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy changed(screen->model(), &QAbstractItemModel::dataChanged);
        screen->downloadAll();
        QCOMPARE(waitForPanel(*screen, alerts), alert);
        QCOMPARE(storedIds(), stored);
        // Compared with 0 outright, since no test may ever ask for this document.
        QCOMPARE(fileRequests(u"/files/l/yok.xml"_s), 0);
        QCOMPARE(resets.count(), 0);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(screen->model()->rowCount(), 4);
        for (int row : {0, 2, 3}) {
            // The ids here are numbers such as 51 while the expected ones are texts, so contains
            // needs the id as text.
            const QString id = JsonValues::text(screen->model()->record(row).value(u"id"_s));
            QCOMPARE(screen->model()->storeButton(row), stored.contains(id)
                                                            ? QuestionListModel::StoreButton::Delete
                                                            : QuestionListModel::StoreButton::Download);
        }
    }

    // Every lesson of the batch fails: nothing is reported as completed; several are named together.
    void endMessages_data()
    {
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing failed") << QStringList() << 2 << false << Texts::DOWNLOAD_COMPLETE;
        // Nothing stored and nothing failed still counts as completed; only the hint about the
        // kind is added.
        QTest::newRow("skipped") << QStringList() << 0 << true
                                 << Texts::DOWNLOAD_COMPLETE + Texts::DOWNLOAD_TYPE_ALERT;
        // With a failure and nothing stored the completed text is missing altogether. The sentence
        // is written out here instead of being built with Texts::fill, so its wording is checked
        // as well.
        QTest::newRow("the only one failed") << QStringList{u"Soru 3"_s} << 0 << false
                                             << u"Soru 3 indirilemedi. Lütfen daha sonra tekrar dene."_s;
        QTest::newRow("two failed, one stored, one skipped")
            << QStringList{u"Soru 3"_s, u"Soru 5"_s} << 1 << true
            << Texts::DOWNLOAD_COMPLETE +
                   u"\n\nŞu sorular indirilemedi: Soru 3, Soru 5. Lütfen daha sonra tekrar dene."_s +
                   Texts::DOWNLOAD_TYPE_ALERT;
    }
    // endMessage is static and works from its arguments alone, so no screen, server or table takes
    // part.
    void endMessages()
    {
        QFETCH(QStringList, failed);
        QFETCH(int, stored);
        QFETCH(bool, skipped);
        QFETCH(QString, message);
        QCOMPARE(ScreenQuestionList::endMessage(failed, stored, skipped), message);
    }

    // Ids that are no numbers (a source "kaynak-1", questions "A-12" and "B-7"): one downloaded
    // question marks only itself, its row keeps its id and its source, and deleting it removes only
    // its own row.
    void idsThatAreNoNumbers()
    {
        // The original tree is kept for two uses: it is put back at the end, and m_l3 is saved
        // under it, so that its row gets pid 333 and not the text id of the new source.
        const QJsonArray tree = m_tree;
        const auto restore = qScopeGuard([&] { m_tree = tree; });
        m_tree = QJsonArray{QJsonObject{{u"id"_s, u"ogretmen"_s}, {u"pid"_s, u"-1"_s}, {u"nm"_s, u"Paket"_s}},
                            QJsonObject{{u"id"_s, u"kaynak-1"_s},
                                        {u"pid"_s, u"ogretmen"_s},
                                        {u"nm"_s, u"Kılavuz"_s},
                                        {u"status"_s, true}}};
        auto screen = makeScreen(source(u"kaynak-1"_s, QStringLiteral("Kılavuz")));
        QVERIFY(enter(*screen, 3));
        QVERIFY(m_env.insertRow(m_l3, tree)); // a numeric id stored before stays apart too
        // Makes the row of id 4 a complete lesson, as a row alone would not count as stored.
        QVERIFY(storeFilesOf(m_l3));
        using SB = QuestionListModel::StoreButton;
        QSignalSpy alerts(screen.get(), &ScreenQuestionList::alertRequested);
        screen->downloadRow(0);
        QCOMPARE(waitForPanel(*screen, alerts), Texts::DOWNLOAD_COMPLETE);
        QCOMPARE(screen->model()->storeButton(0), SB::Delete);
        // Read as numbers, "A-12" and "B-7" would both become 0 and share one state. The second
        // staying at Download shows that they are kept apart as texts.
        QCOMPARE(screen->model()->storeButton(1), SB::Download);
        QCOMPARE(screen->model()->record(1).value(u"status"_s), QJsonValue(false));
        // This is m_l3 under id 13. All of its files are in the folder through the row of id 4,
        // yet it is not stored: the row's id is needed, not just the files.
        QCOMPARE(screen->model()->storeButton(2), SB::Download);
        QVariantList ids, pids;
        for (const QVariant &row : m_env.rows()) {
            ids << row.toMap().value(u"id"_s);
            pids << row.toMap().value(u"pid"_s);
        }
        // Compares the values with their types: a number comes back as a 64-bit integer and a text
        // as a text, which storedIds would hide.
        QCOMPARE(ids, (QVariantList{qint64(4), u"A-12"_s}));
        QCOMPARE(pids, (QVariantList{qint64(333), u"kaynak-1"_s}));

        screen->deleteRow(0);
        screen->confirm(true);
        QTRY_COMPARE(storedIds(), QStringList{u"4"_s});
        QCOMPARE(screen->model()->storeButton(0), SB::Download);
        QTRY_VERIFY(!m_env.stored(u"ka.xml"_s));
        // Belongs to the row of id 4, which is still stored.
        QVERIFY(m_env.stored(u"l3.xml"_s));
    }

    void freeSpaceBoundary_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<bool>("downloads");
        // The limit itself is enough: 100000000 free bytes start the download, 99999999 don't.
        QTest::newRow("one byte short") << qint64(99999999) << false;
        QTest::newRow("exactly enough") << qint64(100000000) << true;
    }
    void freeSpaceBoundary()
    {
        QFETCH(qint64, free);
        QFETCH(bool, downloads);
        m_env.freeSpace = free;
        auto screen = makeScreen(source(444, QStringLiteral("Tek")));
        QVERIFY(enter(*screen, 1));
        QSignalSpy alerts(screen.get(), &ScreenQuestionList::alertRequested);
        // Other tests and data rows fetch the same file, so only the increase is compared.
        const int before = fileRequests(QStringLiteral("/files/l/l3.xml"));
        screen->downloadRow(0);
        QCOMPARE(waitForPanel(*screen, alerts),
                 downloads ? Texts::DOWNLOAD_COMPLETE : Texts::ALERT_AVAILABLE_SPACE);
        // With too little space not one request goes out; the check comes before the first file.
        QCOMPARE(fileRequests(QStringLiteral("/files/l/l3.xml")), before + (downloads ? 1 : 0));
        QCOMPARE(storedIds().size(), downloads ? 1 : 0);
        QCOMPARE(m_env.stored(QStringLiteral("l3.xml")), downloads);
    }

    void emptyBatchCompletesAtOnce()
    {
        // Row and files are both in place before the screen is built, so its first lookup already
        // finds the lesson stored.
        QVERIFY(m_env.insertRow(m_l3, m_tree));
        QVERIFY(storeFilesOf(m_l3));
        auto screen = makeScreen(source(444, QStringLiteral("Tek")));
        QVERIFY(enter(*screen, 1));
        QCOMPARE(screen->model()->storeButton(0), QuestionListModel::StoreButton::Delete);
        QSignalSpy alerts(screen.get(), &ScreenQuestionList::alertRequested);
        screen->downloadAll();
        // Neither this nor the alert is waited for: with nothing left to fetch, downloadAll
        // reports completion before it returns and opens no panel.
        QVERIFY(screen->panel() == nullptr);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.at(0).at(0).toString(), Texts::DOWNLOAD_COMPLETE);
    }

    // A row whose files are not all in the storage folder (one was removed outside the app) lists
    // its lesson as not stored, and "Tümünü İndir" fetches it again.
    void incompleteLessonIsNotStored()
    {
        QVERIFY(m_env.insertRow(m_l3, m_tree));
        // All files but the narration are written. The row in the table remains, so only the look
        // into the folder can tell that the lesson is incomplete.
        QVERIFY(storeFilesOf(m_l3, {QStringLiteral("qor/l3.mp3")}));
        auto screen = makeScreen(source(444, QStringLiteral("Tek")));
        QVERIFY(enter(*screen, 1));
        QTRY_COMPARE(screen->model()->storeButton(0), QuestionListModel::StoreButton::Download);
        QSignalSpy alerts(screen.get(), &ScreenQuestionList::alertRequested);
        const int before = fileRequests(QStringLiteral("/files/l/l3.mp3"));
        screen->downloadAll();
        QCOMPARE(waitForPanel(*screen, alerts), Texts::DOWNLOAD_COMPLETE);
        // The missing file is fetched although the table already has a row for this lesson.
        QCOMPARE(fileRequests(QStringLiteral("/files/l/l3.mp3")), before + 1);
        QTRY_COMPARE(screen->model()->storeButton(0), QuestionListModel::StoreButton::Delete);
    }

    void noDownloadsNoLookups()
    {
        // With downloads off the wait for states in enter ends as soon as the rows are there, as
        // none will get a button.
        m_env.configure(false);
        auto screen = makeScreen(source(333, QStringLiteral("Deneme")));
        QVERIFY(enter(*screen, 3));
        QVERIFY(!screen->downloadsEnabled());
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(screen->model()->storeButton(r), QuestionListModel::StoreButton::None);
            // The key is missing and not false: false would mean that a lookup was made and found
            // nothing.
            QVERIFY(!screen->model()->record(r).contains(QStringLiteral("status")));
        }
    }

    void leavingEmptiesAndReloadsOnTheNextShowing()
    {
        auto screen = makeScreen(source(333, QStringLiteral("Deneme")));
        QVERIFY(enter(*screen, 3));
        QSignalSpy completed(screen.get(), &ScreenQuestionList::complete);
        screen->showing(); // back from the solution: nothing changes
        screen->entranceFinished();
        QCOMPARE(screen->model()->rowCount(), 3);
        // Checked right after the second showing, so a reload started by it would be seen as busy.
        QVERIFY(!screen->busy());
        screen->back();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(screen->model()->rowCount(), 0);
        screen->setData(source(444, QStringLiteral("Tek")));
        // The same screen object now shows another source. Waiting for exactly 1 row makes sure
        // that the 3 rows of the old one are not taken for the new list.
        QVERIFY(enter(*screen, 1));
        QCOMPARE(screen->title(), QStringLiteral("Tek"));
    }
};

// Runs the tests under a QCoreApplication: they need an event loop but no window. The moc file is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestScreenQuestionList)
#include "tst_screenquestionlist.moc"
