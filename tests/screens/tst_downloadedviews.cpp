/*
 * Drives the assembled app against a local content server and checks what the downloaded content
 * screens store, list, draw and delete. Each of the three tests builds its own ContentServer, then
 * an AppFixture that carries the server's address, then a Composition on the fixture's folders, so
 * no stored state passes between them. Content gets in either straight through the database, with
 * files written by hand, or through real downloads from the question list. Navigation goes through
 * the screens' own methods and Main's events, with a wait for the active screen and for the
 * picture to settle before anything is read. Checks then compare models, item texts and pixels of
 * the grabbed window, and the pictures go to the folder set up before the first test.
 */
#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "config/texts.h"
#include "contentserver.h"
#include "overlays/overlays.h"
#include "pixelprobe.h"
#include "quicktree.h"
#include "screens/main.h"
#include "screens/screencode.h"
#include "screens/screendownloadedlist.h"
#include "screens/screendownloadedquestionlist.h"
#include "screens/screenlist.h"
#include "screens/screenquestionlist.h"
#include "solution/startadvertisement.h"
#include "store/qordatabase.h"
#include "store/watchhistory.h"
#include "theme/qortheme.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace QuickTree;
using namespace Qt::StringLiterals;

// The downloaded content screens in the whole app: stored lessons browsed, one played (the solution
// screen gets local records), the help opened, and a lesson deleted through the confirmation.
class TestDownloadedViews : public QObject
{
    Q_OBJECT
    QString m_out;

    // Turns the asynchronous insert into a blocking call by running the event loop until the
    // callback has fired, at most five seconds. True means the answer came; the result itself is
    // not looked at, so a refused row shows only in the lists checked later. The database also
    // serves as the context object of the callback.
    static bool store(QORDatabase *db, const QJsonObject &lesson, const QJsonArray &path)
    {
        bool done = false;
        db->insert_data(lesson, path, db, [&](const QORDatabase::Result &) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 5000);
    }

private Q_SLOTS:
    // Qt Test runs this once before the test functions, so m_out is set whenever a picture is
    // saved.
    void initTestCase()
    {
        m_out =
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
        // mkpath also succeeds when the folder is already there, so repeated runs pass;
        // QImage::save creates no folders itself.
        QVERIFY(QDir().mkpath(m_out));
    }

    // One long walk in which the steps depend on each other: the two lessons stored at the start
    // are browsed, marked as watched, played, then deleted one by one and all together.
    void browsePlayAndDelete()
    {
        // The server comes first because its address goes into the fixture's settings. Locals are
        // destroyed in reverse order, so the app is gone before the fixture's folders and the
        // server are.
        ContentServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), server.serviceBase()}});
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        Main *main = app.main();
        QTRY_COMPARE_WITH_TIMEOUT(main->activeScreen(), QStringLiteral("SCREEN_LIST"), 10000);
        QVERIFY(settled(app));

        // QFile::open creates no folders, so "qor" has to exist by now, which is why the files are
        // written after app.load(). The content does not matter here, only whether a file exists.
        const QString qor = QDir(fixture.storageDir()).filePath(QStringLiteral("qor"));
        for (const QString &name : {QStringLiteral("a.xml"), QStringLiteral("a.mp3"), QStringLiteral("b.xml"),
                                    QStringLiteral("b.mp3"), QStringLiteral("m.png")}) {
            QFile f(QDir(qor).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("stored");
        }
        // The last part of an address is the name of the stored file: host + "a" + ".xml" belongs
        // to qor/a.xml. Deleting a lesson finds its files by this match.
        const QString host = server.baseUrl().toString() + QStringLiteral("files/");
        // The way from the root to the lesson's parent, outermost first. The root has pid "-1" and
        // the second node names it with pid 1. Only the last node carries status true, and
        // selecting that one opens the lesson list, while selecting "Seri A" goes one level down.
        const QJsonArray path{QJsonObject{{QStringLiteral("id"), 1},
                                          {QStringLiteral("pid"), QStringLiteral("-1")},
                                          {QStringLiteral("nm"), QStringLiteral("Seri A")}},
                              QJsonObject{{QStringLiteral("id"), 50},
                                          {QStringLiteral("pid"), 1},
                                          {QStringLiteral("nm"), QStringLiteral("Deneme Kaynağı")},
                                          {QStringLiteral("status"), true}}};
        // Both lessons name the same m.png as their movie but have their own document and
        // narration. That makes one shared file, which must outlive the first deletion and go with
        // the last.
        auto lesson = [&](int id, const QString &nm, int order, const QString &stem) {
            return QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("nm"), nm},
                               {QStringLiteral("order"), order},
                               {QStringLiteral("video"), host + stem + QStringLiteral(".xml")},
                               {QStringLiteral("audio"), host + stem + QStringLiteral(".mp3")},
                               {QStringLiteral("swf"), host + QStringLiteral("m.png")}};
        };
        // Stored in reverse, "Soru 2" before "Soru 1", so the sorted names expected further down
        // cannot come from the order of insertion.
        QVERIFY(store(app.database(), lesson(601, QStringLiteral("Soru 2"), 2, QStringLiteral("b")), path));
        QVERIFY(store(app.database(), lesson(600, QStringLiteral("Soru 1"), 1, QStringLiteral("a")), path));

        // "İndirilmiş İçerikler" on the catalogue.
        main->screenEvent(QStringLiteral("SCREEN_LIST"), QStringLiteral("OPEN_DOWNLOADED_CONTENTS"));
        QTRY_COMPARE(main->activeScreen(), QStringLiteral("SCREEN_DOWNLOADED_LIST"));
        QVERIFY(settled(app));
        QTRY_VERIFY(texts(current(app)).contains(QStringLiteral("Seri A")));
        QVERIFY(texts(current(app)).contains(Texts::CLEAR_ALL));
        // The back button is missing at the top level and appears after the first step down, which
        // the check after select(0) confirms.
        QVERIFY(!named(app, QStringLiteral("downloadedBack")));
        ScreenDownloadedList *catalogue = app.downloadedList();
        catalogue->select(0);
        QTRY_VERIFY(texts(current(app)).contains(QStringLiteral("Deneme Kaynağı")));
        QVERIFY(named(app, QStringLiteral("downloadedBack")));
        // The same picture is saved and measured, so the label's rectangle has to be taken while
        // this screen is still showing and unchanged.
        const QImage listShot = app.window()->grabWindow();
        QVERIFY(listShot.save(QDir(m_out).filePath(QStringLiteral("downloaded-list.png"))));
        // "TEMİZLE" reads like every button label: its capitals as tall as a 14-point face draws them.
        QQuickItem *clearLabel = named(app, QStringLiteral("clearAllLabel"));
        QVERIFY(clearLabel);
        const PixelProbe::InkRows clear =
            PixelProbe::inkRows(listShot, PixelProbe::textRectOf(clearLabel, listShot), Qt::white);
        // The limit of 9 is in logical pixels and the picture is in device pixels, hence the
        // factor: at a ratio of 2 the run must be at least 18 rows.
        QVERIFY2(clear.longestRun >= qRound(9 * listShot.devicePixelRatio()),
                 qPrintable(QString::number(clear.longestRun)));

        // The same call as before with another outcome: the catalogue now stands inside "Seri A",
        // where row 0 is the node with status true, so the lesson list opens.
        catalogue->select(0);
        QTRY_COMPARE(main->activeScreen(), QStringLiteral("SCREEN_DOWNLOADED_QUESTION_LIST"));
        QVERIFY(settled(app));
        ScreenDownloadedQuestionList *lessons = app.downloadedQuestionList();
        QCOMPARE(lessons->model()->names(),
                 (QStringList{QStringLiteral("Soru 1"), QStringLiteral("Soru 2")}));
        QTRY_VERIFY(texts(current(app)).contains(QStringLiteral("Soru 2")));
        QVERIFY(texts(current(app)).contains(Texts::BUTTON_DELETE_ALL));
        QVERIFY(texts(current(app)).contains(QStringLiteral("Deneme Kaynağı")));
        // What was watched shows on the rows: "Soru 1" to its end, a quarter of "Soru 2".
        app.history()->record(QStringLiteral("600"), 30, 30, true);
        // 10 of 40 is the 0.25 that the fill's width is compared with below. The history is keyed
        // by the lesson's id as text, so "601" reaches the row stored with the number 601.
        app.history()->record(QStringLiteral("601"), 10, 40, false);
        // The label's parent is the row, and the marks are searched inside it, so a mark on the
        // other row cannot satisfy the check.
        QQuickItem *first = withText(current(app), QStringLiteral("Soru 1"))->parentItem();
        QQuickItem *second = withText(current(app), QStringLiteral("Soru 2"))->parentItem();
        // The rows pick up the history after the event loop has run, so both marks are waited for.
        // Once they are there, the absence of the tick on the second row can be checked at once.
        QTRY_VERIFY(find(first, QStringLiteral("watchedMark")) && find(second, QStringLiteral("watchLine")));
        QVERIFY(!find(second, QStringLiteral("watchedMark")));
        QTest::qWait(100); // a frame for the picture
        const QImage marks = app.window()->grabWindow();
        QVERIFY(marks.save(QDir(m_out).filePath(QStringLiteral("downloaded-question-list.png"))));
        const QColor brand = app.theme()->brand();
        QQuickItem *fill = find(second, QStringLiteral("watchLineFill"));
        QCOMPARE(fill->width() / find(second, QStringLiteral("watchLine"))->width(), 0.25);
        // A filled bar must be almost wholly in the brand colour, hence 0.8. The tick is a glyph
        // that covers only part of its rectangle and has blended edges, so 0.15 is enough for it.
        QVERIFY(PixelProbe::shareNear(marks, PixelProbe::rectOf(fill, marks), brand, 40) > 0.8);
        QVERIFY(PixelProbe::shareNear(
                    marks, PixelProbe::textRectOf(find(first, QStringLiteral("watchedMark")), marks), brand,
                    60) > 0.15);

        // Played from storage: the solution screen gets the list of local records and the position.
        lessons->select(1);
        QTRY_COMPARE(main->activeScreen(), QStringLiteral("SCREEN_SOLUTION"));
        // What the solution screen was opened with: index is the position in list, so 1 means
        // "Soru 2", and the whole list goes along so that the neighbouring lessons can be reached.
        const QVariantMap data = main->screenData(QStringLiteral("SCREEN_SOLUTION")).toMap();
        QCOMPARE(data.value(QStringLiteral("index")).toInt(), 1);
        // The key itself has to be absent; an empty ads entry would fail too.
        QVERIFY(!data.contains(QStringLiteral("ads")));
        const QVariantList list = data.value(QStringLiteral("list")).toList();
        QCOMPARE(list.size(), 2);
        const QVariantMap played = list.at(1).toMap();
        QCOMPARE(played.value(QStringLiteral("nm")).toString(), QStringLiteral("Soru 2"));
        // The stored JSON had neither local nor status nor solved_type, so these values are filled
        // in when the record is built from storage, and they are checked for that reason.
        QCOMPARE(played.value(QStringLiteral("local")).toBool(), true);
        QCOMPARE(played.value(QStringLiteral("status")).toBool(), true);
        QCOMPARE(played.value(QStringLiteral("solved_type")).toString(), QStringLiteral("tamiro"));
        QVERIFY(settled(app));
        main->screenClose(QStringLiteral("SCREEN_SOLUTION"));
        QTRY_COMPARE(main->activeScreen(), QStringLiteral("SCREEN_DOWNLOADED_QUESTION_LIST"));
        QVERIFY(settled(app));
        // Playing leaves the list as it was; the deletion below counts on row 0 still being "Soru
        // 1".
        QCOMPARE(lessons->model()->rowCount(), 2);

        // The help, and back.
        lessons->openInfo();
        QTRY_COMPARE(main->activeScreen(), QStringLiteral("SCREEN_DOWNLOAD_INFO"));
        QVERIFY(settled(app));
        const QStringList help = texts(current(app));
        QVERIFY(help.contains(Texts::DOWNLOAD_INFO_LABEL_1));
        QVERIFY(help.contains(Texts::DOWNLOAD_INFO_LABEL_7));
        QVERIFY(help.contains(Texts::BUTTON_DOWNLOAD_ALL));
        QVERIFY(app.window()->grabWindow().save(QDir(m_out).filePath(QStringLiteral("download-info.png"))));
        // A small screen in landscape: the column scrolls under the header, which keeps its button.
        const QSize size = app.window()->size();
        // 320 is too low for the help text, so the column must overflow and become scrollable. The
        // new layout arrives with later events, which is why the overflow is waited for.
        app.window()->resize(480, 320);
        QQuickItem *column = named(app, QStringLiteral("downloadInfoColumn"));
        QVERIFY(column);
        QTRY_VERIFY(column->property("contentHeight").toDouble() > column->height());
        QVERIFY(column->property("interactive").toBool());
        QQuickItem *close = named(app, QStringLiteral("closeButton"));
        QVERIFY(close);
        // The button's top right corner in window coordinates: beyond 480 it would be cut off by
        // the narrowed window.
        QVERIFY(close->mapToScene(QPointF(close->width(), 0)).x() <= 480);
        // The old size comes back before the help closes, so the screens that follow are laid out
        // as in the earlier steps.
        app.window()->resize(size);
        QVERIFY(QMetaObject::invokeMethod(named(app, QStringLiteral("closeButton")), "clicked"));
        QTRY_COMPARE(main->activeScreen(), QStringLiteral("SCREEN_DOWNLOADED_QUESTION_LIST"));
        QVERIFY(settled(app));

        // One lesson deleted through the confirmation: its own files go, the shared movie stays.
        lessons->deleteRow(0);
        QQuickItem *message = nullptr;
        // The assignment sits inside the retried expression, so each try looks the item up again.
        // The extra parentheses keep it an intended assignment within the comparison with nullptr.
        QTRY_VERIFY((message = named(app, QStringLiteral("confirmMessage"))) != nullptr);
        QCOMPARE(message->property("text").toString(), Texts::DOWNLOAD_DELETE);
        // "HAYIR" as bold as "EVET", in the font the labels are drawn with.
        QTRY_VERIFY(withText(top(app), Texts::BUTTON_NO));
        // Collects the labels in the topmost layer that are not bold, so an empty list is the pass
        // and a failure prints the offending labels joined by a bar.
        const QStringList plain = plainButtonLabels(top(app));
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QLatin1Char('|'))));
        QVERIFY(QMetaObject::invokeMethod(named(app, QStringLiteral("confirmYes")), "clicked"));
        QTRY_COMPARE(lessons->model()->names(), QStringList{QStringLiteral("Soru 2")});
        // Files are removed after the row has gone from the model, so their disappearance is
        // waited for. m.png is then still named by lesson 601 and must be present.
        QTRY_VERIFY(!QFile::exists(QDir(qor).filePath(QStringLiteral("a.xml"))));
        QVERIFY(QFile::exists(QDir(qor).filePath(QStringLiteral("m.png"))));
        // The dialog has to be gone before the next one is opened, or the search for
        // confirmMessage below could find the old item with the old text.
        QTRY_VERIFY(!named(app, QStringLiteral("confirmMessage")));

        // Back: the catalogue reloads from its top level.
        QVERIFY(QMetaObject::invokeMethod(named(app, QStringLiteral("headerBack")), "clicked"));
        QTRY_COMPARE(main->activeScreen(), QStringLiteral("SCREEN_DOWNLOADED_LIST"));
        // An empty title marks the top level. One row is left because "Soru 2" still hangs under
        // "Seri A"; a catalogue that had stayed inside the series would carry a title.
        QTRY_VERIFY(catalogue->title().isEmpty() && catalogue->model()->rowCount() == 1);
        QVERIFY(settled(app));
        // "TEMİZLE", "EVET": everything goes and the screen closes.
        QVERIFY(QMetaObject::invokeMethod(named(app, QStringLiteral("clearAllButton")), "clicked"));
        QTRY_VERIFY((message = named(app, QStringLiteral("confirmMessage"))) != nullptr);
        QCOMPARE(message->property("text").toString(), Texts::DOWNLOAD_CLEAR_ALL);
        QVERIFY(QMetaObject::invokeMethod(named(app, QStringLiteral("confirmYes")), "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(main->activeScreen(), QStringLiteral("SCREEN_LIST"), 10000);
        QVERIFY(!app.overlays()->loadingShown());
        // The folder itself must survive with nothing in it. That includes m.png, which no stored
        // lesson names any more.
        QVERIFY(QDir(qor).exists());
        QVERIFY(QDir(qor).isEmpty());
    }

    // The sample content as a student meets it: "Tümünü İndir" on "1. Ünite: Çarpanlar ve Katlar"
    // passes over "Soru 11" (no narration, no download offered) and fetches the rest, "Soru 12"
    // (id "A-12") too; the lesson under "ogretmen-1" is downloaded alone. Offline, both sources list
    // their lessons, seen on the screen.
    void sampleLessonsDownloadedAndListed()
    {
        ContentServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        // "Öğretmen Paketi" is listed for its catalogue code only.
        AppFixture fixture(
            QJsonObject{{u"BASE"_s, server.serviceBase()}, {u"STATUS_CODE_APP"_s, u"filter"_s}});
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        Main *main = app.main();
        // Created before any download starts, because a spy records only the signals emitted after
        // its construction.
        QSignalSpy alerts(app.overlays(), &Overlays::alertAdded);
        QTRY_COMPARE_WITH_TIMEOUT(main->activeScreen(), u"SCREEN_CODE"_s, 10000);
        QVERIFY(settled(app));
        app.codeScreen()->setText(u"mavi2026"_s);
        app.codeScreen()->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(main->activeScreen(), u"SCREEN_LIST"_s, 10000);
        // The start advertisement first: closed, so the pictures below show the screens.
        QTRY_VERIFY_WITH_TIMEOUT(named(app, u"adClose"_s), 10000);
        QVERIFY(click(app, u"adClose"_s));
        QTRY_VERIFY(!app.startAdvertisement()->panel());
        ScreenList *list = app.screenList();
        // Opens an entry of the online list by name: waits until loading is over and the name is
        // listed, then selects its row. The index cannot be -1, since the wait has just seen the
        // name. False means ten seconds passed without it.
        const auto open = [&](const QString &name) {
            if (!QTest::qWaitFor([&] { return !list->busy() && list->model()->names().contains(name); },
                                 10000))
                return false;
            list->select(int(list->model()->names().indexOf(name)));
            return true;
        };
        ScreenQuestionList *questions = app.questionList();
        using SB = QuestionListModel::StoreButton;
        // Runs a batch download and returns an empty string when the expected alert came,
        // otherwise the text shown or "no alert", so a failing QCOMPARE prints what happened.
        // Counting the alerts beforehand keeps an older one from being taken for the answer. The
        // alert is closed as well, or it would cover the screens that follow.
        const auto downloadAll = [&](const QString &alert) {
            const int before = int(alerts.count());
            questions->downloadAll();
            if (!QTest::qWaitFor([&] { return alerts.count() > before; }, 30000))
                return QStringLiteral("no alert");
            const QString shown = alerts.last().at(2).toString();
            app.overlays()->alertClosed(alerts.last().at(0).toInt());
            return shown == alert ? QString() : shown;
        };
        const auto leaveQuestions = [&] {
            questions->back();
            return QTest::qWaitFor([&] { return main->activeScreen() == u"SCREEN_LIST"_s; }, 10000) &&
                   settled(app);
        };

        QVERIFY(settled(app));
        QVERIFY(open(u"LGS Hazırlık Serisi"_s));
        QVERIFY(open(u"8. Sınıf Matematik Soru Bankası"_s));
        QVERIFY(open(u"1. Ünite: Çarpanlar ve Katlar"_s));
        QTRY_COMPARE_WITH_TIMEOUT(main->activeScreen(), u"SCREEN_QUESTION_LIST"_s, 10000);
        QVERIFY(settled(app));
        // Waits for the last row's button and not just for the rows, since the buttons may be
        // decided later. Rows count from 0, so row 11 is "Soru 12" and row 10 is "Soru 11".
        QTRY_VERIFY_WITH_TIMEOUT(questions->model()->rowCount() == 12 &&
                                     questions->model()->storeButton(11) == SB::Download,
                                 10000);
        QCOMPARE(questions->model()->storeButton(10), SB::None); // Soru 11: no narration
        // The second text is expected because the batch passed over a lesson; the download of the
        // teacher's single lesson below ends with the first text alone.
        QCOMPARE(downloadAll(Texts::DOWNLOAD_COMPLETE + Texts::DOWNLOAD_TYPE_ALERT), QString());
        // Rows 0 to 3 and 11 are "Soru 1" to "Soru 4" and "Soru 12", the same five that the
        // offline list must show at the end.
        for (int row : {0, 1, 2, 3, 11})
            QTRY_COMPARE(questions->model()->storeButton(row), SB::Delete);
        QCOMPARE(questions->model()->storeButton(10), SB::None);
        QVERIFY(leaveQuestions());

        // Leaving the lessons returns to the inside of the book, two levels below the top: book to
        // series, series to top. Each step back waits until the list has finished loading.
        for (int level = 0; level < 2; ++level) {
            QTRY_VERIFY_WITH_TIMEOUT(!list->busy(), 10000);
            list->back();
        }
        QVERIFY(open(u"Öğretmen Paketi"_s));
        QVERIFY(open(u"Öğretmen Kılavuzu: Çarpanlar ve Katlar"_s));
        QTRY_COMPARE_WITH_TIMEOUT(main->activeScreen(), u"SCREEN_QUESTION_LIST"_s, 10000);
        QVERIFY(settled(app));
        QTRY_VERIFY_WITH_TIMEOUT(questions->model()->storeButton(0) == SB::Download, 10000);
        QCOMPARE(downloadAll(Texts::DOWNLOAD_COMPLETE), QString());
        QTRY_COMPARE(questions->model()->storeButton(0), SB::Delete);
        QVERIFY(leaveQuestions());

        main->screenEvent(u"SCREEN_LIST"_s, u"OPEN_DOWNLOADED_CONTENTS"_s);
        QTRY_COMPARE(main->activeScreen(), u"SCREEN_DOWNLOADED_LIST"_s);
        QVERIFY(settled(app));
        ScreenDownloadedList *catalogue = app.downloadedList();
        QTRY_COMPARE(catalogue->model()->names(),
                     (QStringList{u"LGS Hazırlık Serisi"_s, u"Öğretmen Paketi"_s}));
        // One way through the offline catalogue: the names to select from the top level down, the
        // lessons expected in their order, and the file name of the picture.
        struct Walk
        {
            QStringList path;
            QStringList lessons;
            const char *shot;
        };
        // "Soru 12" is expected after "Soru 4"; sorting the names as text would put it straight
        // after "Soru 1".
        const Walk walks[] = {
            {{u"Öğretmen Paketi"_s, u"Öğretmen Kılavuzu: Çarpanlar ve Katlar"_s},
             {u"Soru 1"_s},
             "downloaded-sample-teacher.png"},
            {{u"LGS Hazırlık Serisi"_s, u"8. Sınıf Matematik Soru Bankası"_s,
              u"1. Ünite: Çarpanlar ve Katlar"_s},
             {u"Soru 1"_s, u"Soru 2"_s, u"Soru 3"_s, u"Soru 4"_s, u"Soru 12"_s},
             "downloaded-sample-unit.png"},
        };
        ScreenDownloadedQuestionList *lessons = app.downloadedQuestionList();
        for (const Walk &walk : walks) {
            // Each level is recognised by the next name appearing in it, and only then is the row
            // selected. The last name of a path opens the lesson list.
            for (const QString &name : walk.path) {
                QTRY_VERIFY(catalogue->model()->names().contains(name));
                catalogue->select(int(catalogue->model()->names().indexOf(name)));
            }
            QTRY_COMPARE(main->activeScreen(), u"SCREEN_DOWNLOADED_QUESTION_LIST"_s);
            QVERIFY(settled(app));
            QCOMPARE(lessons->model()->names(), walk.lessons);
            const QImage picture = app.window()->grabWindow();
            QVERIFY(picture.save(QDir(m_out).filePath(QString::fromLatin1(walk.shot))));
            for (const QString &name : walk.lessons) {
                QQuickItem *label = withText(current(app), name);
                QVERIFY2(label, qPrintable(name));
                // Glyphs on the row's white ground, not a pop-up's colour over it.
                const QRect glyphs = PixelProbe::textRectOf(label, picture);
                // Two conditions on the same rectangle: some ink shows that the name is drawn, and
                // a large share of white shows that it stands on the row's own ground.
                QVERIFY2(PixelProbe::shareInk(picture, glyphs, Qt::white) > 0.05, qPrintable(name));
                QVERIFY2(PixelProbe::shareNear(picture, glyphs, Qt::white) > 0.4, qPrintable(name));
            }
            QVERIFY(QMetaObject::invokeMethod(named(app, u"headerBack"_s), "clicked"));
            QTRY_COMPARE(main->activeScreen(), u"SCREEN_DOWNLOADED_LIST"_s);
            QVERIFY(settled(app));
            // Climbs until no back button is offered, whatever the depth, because the next path
            // starts at the top level.
            while (catalogue->backVisible())
                catalogue->back();
        }
    }

    // Each book's size on disk beside its name, and the total with the device's free space, in
    // Turkish number format: looked for in the picture, not only in the properties.
    void sizesOnTheDownloadedScreen()
    {
        ContentServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), server.serviceBase()}});
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        Main *main = app.main();
        QTRY_COMPARE_WITH_TIMEOUT(main->activeScreen(), QStringLiteral("SCREEN_LIST"), 10000);
        QVERIFY(settled(app));
        const QString qor = QDir(fixture.storageDir()).filePath(QStringLiteral("qor"));
        // Sparse files: the lengths are what counts.
        const QList<QPair<QString, qint64>> files{{QStringLiteral("a.xml"), 1200000},
                                                  {QStringLiteral("a.mp3"), 28800000},
                                                  {QStringLiteral("b.xml"), 800000},
                                                  {QStringLiteral("b.mp3"), 17500000}};
        // resize sets the length without writing data. Book A comes to 1,200,000 + 28,800,000 =
        // 30,000,000 bytes, shown as "30,0 MB", and book B to 18,300,000, shown as "18,3 MB"; a
        // megabyte is a million bytes here.
        for (const auto &[name, size] : files) {
            QFile f(QDir(qor).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(size));
        }
        const QString host = server.baseUrl().toString() + QStringLiteral("files/");
        // A tree of a single node that is root and lesson holder in one, so each book is a row of
        // the top level with its own size.
        auto book = [](int id, const QString &nm) {
            return QJsonArray{QJsonObject{{QStringLiteral("id"), id},
                                          {QStringLiteral("pid"), QStringLiteral("-1")},
                                          {QStringLiteral("nm"), nm},
                                          {QStringLiteral("status"), true}}};
        };
        // The movie entry repeats the document's address, so that file must count once: counted
        // twice, book A would show 31,2 MB instead of 30,0 MB.
        auto lesson = [&](int id, const QString &stem) {
            return QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("nm"), QStringLiteral("Soru %1").arg(id)},
                               {QStringLiteral("order"), 1},
                               {QStringLiteral("video"), host + stem + QStringLiteral(".xml")},
                               {QStringLiteral("audio"), host + stem + QStringLiteral(".mp3")},
                               {QStringLiteral("swf"), host + stem + QStringLiteral(".xml")}};
        };
        QVERIFY(store(app.database(), lesson(700, QStringLiteral("a")), book(70, QStringLiteral("Kitap A"))));
        QVERIFY(store(app.database(), lesson(701, QStringLiteral("b")), book(71, QStringLiteral("Kitap B"))));
        // Replaces the real query of the device with a fixed value, which makes the line below the
        // same on every machine. It is set before the screen opens and reads the figure.
        app.downloadedList()->setFreeSpace([] { return qint64(2100000000); });

        main->screenEvent(QStringLiteral("SCREEN_LIST"), QStringLiteral("OPEN_DOWNLOADED_CONTENTS"));
        QTRY_COMPARE(main->activeScreen(), QStringLiteral("SCREEN_DOWNLOADED_LIST"));
        // 30,000,000 + 18,300,000 bytes give "48,3 MB" and 2,100,000,000 give "2,1 GB", with a
        // decimal comma.
        const QString total = QStringLiteral("Toplam 48,3 MB · Boş alan 2,1 GB");
        QTRY_COMPARE(app.downloadedList()->sizes(), total);
        QVERIFY(settled(app));
        QTRY_VERIFY(texts(current(app)).contains(QStringLiteral("30,0 MB")));
        QVERIFY(texts(current(app)).contains(QStringLiteral("18,3 MB")));
        QVERIFY(texts(current(app)).contains(total));

        const QImage shot = app.window()->grabWindow();
        QVERIFY(shot.save(QDir(m_out).filePath(QStringLiteral("downloaded-sizes.png"))));
        const qreal dpr = shot.devicePixelRatio();
        // Ink: pixels clearly darker than the light background, inside an item's own rectangle.
        auto inkIn = [&](QQuickItem *item) {
            // Item geometry is in logical pixels and the picture in device pixels: at a ratio of
            // 2, an item from y 10 to 30 is scanned over the picture rows 20 to 59.
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            int ink = 0;
            for (int y = int(r.top() * dpr); y < int(r.bottom() * dpr); ++y) {
                for (int x = int(r.left() * dpr); x < int(r.right() * dpr); ++x) {
                    // An item may reach beyond the window, and QImage::pixel must not be asked for
                    // a position outside the picture, so the bounds are tested first.
                    if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height() &&
                        qGray(shot.pixel(x, y)) < 190)
                        ++ink;
                }
            }
            return ink;
        };
        QQuickItem *sizes = named(app, QStringLiteral("downloadedSizes"));
        QVERIFY(sizes && sizes->isVisible() && sizes->height() > 0);
        QVERIFY2(inkIn(sizes) > 100, "the total line is not drawn");
        QQuickItem *list = named(app, QStringLiteral("downloadedNodes"));
        QVERIFY(list);
        // The total line must end above the list; the 1 leaves room for rounding in the layout.
        QVERIFY(sizes->mapToScene(QPointF(0, sizes->height())).y() <=
                list->mapToScene(QPointF(0, 0)).y() + 1);
        int drawn = 0;
        QList<QQuickItem *> items;
        // A std::function and not auto, because the lambda calls itself by name. It collects the
        // list item and everything below it, the rows included.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            items.append(at);
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(list);
        for (QQuickItem *item : items) {
            // Rows are made by the view, so the size labels are recognised by object name, and
            // hidden ones are passed over.
            if (item->objectName() != QLatin1String("downloadedNodeSize") || !item->isVisible())
                continue;
            QVERIFY(!item->property("text").toString().isEmpty());
            QVERIFY2(inkIn(item) > 40, qPrintable(item->property("text").toString()));
            // Beside the name, at the right of the row.
            QVERIFY(item->mapToScene(QPointF(0, 0)).x() >
                    list->mapToScene(QPointF(list->width() / 2, 0)).x());
            ++drawn;
        }
        // Without this count the loop would also pass if it had found no size label at all; there
        // is one for each of the two books.
        QCOMPARE(drawn, 2);
    }
};

int main(int argc, char *argv[])
{
    return runAppSuite<TestDownloadedViews>(argc, argv);
}
#include "tst_downloadedviews.moc"
