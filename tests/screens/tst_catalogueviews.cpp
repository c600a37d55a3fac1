/*
 * Drives the whole application against served content and checks walking the catalogue, the back
 * key, pulling to refresh, pop-ups and downloads. Tests that only need the sample content share
 * the server from initTestCase; those that need particular lessons write a ContentFixture first
 * and start their own server on it. Each test loads its own Composition and alternates an action
 * with a wait, since levels, pop-ups and downloads finish through the event loop. State is read
 * from the screen models and the item tree, and where looks matter from window pictures measured
 * in device pixels.
 */
#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "config/texts.h"
#include "contentfixture.h"
#include "contentserver.h"
#include "finger.h"
#include "overlays/overlays.h"
#include "pixelprobe.h"
#include "quicktree.h"
#include "screens/main.h"
#include "screens/screenlist.h"
#include "screens/screenquestionlist.h"
#include "search/qorautocomplete.h"
#include "solution/startadvertisement.h"
#include "theme/qortheme.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace QuickTree;
using namespace Qt::StringLiterals;

// The whole app against the sample content served by qor-content-server: the catalogue's names on
// the screen, walking down to a question list and back, and the search field's pop-up.
class TestCatalogueViews : public QObject
{
    Q_OBJECT
    std::unique_ptr<ContentServer> m_server;
    QString m_out;

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase keeps Qt Test from running the other test functions, so they
        // can rely on the server and the picture folder.
        m_server = std::make_unique<ContentServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_out =
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
        QVERIFY(QDir().mkpath(m_out));
    }

    void walkDownAndBack()
    {
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), m_server->serviceBase()}});
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_LIST"), 10000);
        ScreenList *list = app.screenList();
        // Both halves are needed: a list that is not busy may simply not have started loading, and
        // rows may be there while a load still runs.
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 0 && !list->busy(), 10000);
        QTRY_VERIFY(texts(current(app)).contains(QStringLiteral("LGS Hazırlık Serisi")));
        QVERIFY(texts(current(app)).contains(QStringLiteral("Yeni Nesil Soru Kitapçığı")));
        // Checked only after the other names have appeared; on a list still empty this absence
        // would prove nothing.
        QVERIFY(!texts(current(app)).contains(QStringLiteral("Videolar")));
        QVERIFY(app.window()->grabWindow().save(QDir(m_out).filePath(QStringLiteral("catalogue.png"))));

        // A folded search offers the Turkish names.
        QORAutoComplete *field = list->search();
        field->setText(QStringLiteral("yeni nesil"));
        field->suggestNow();
        // A Qt Quick Popup is a QObject and not a visual item, so it is looked up in the window's
        // object tree.
        auto *popup = app.window()->findChild<QObject *>(QStringLiteral("suggestions"));
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("visible").toBool());
        // The pop-up lines up with the search field: both must be equally wide.
        QCOMPARE(popup->property("width").toDouble(),
                 app.window()->findChild<QQuickItem *>(QStringLiteral("listSearch"))->width());
        field->dismiss();
        QTRY_VERIFY(!popup->property("visible").toBool());
        // Shown again on the next suggestions after a dismissal.
        field->setText(QStringLiteral("lgs"));
        field->suggestNow();
        QTRY_VERIFY(popup->property("visible").toBool());
        // Emptying the field is a second way to close the pop-up, without a call to dismiss().
        field->setText(QString());
        QTRY_VERIFY(!popup->property("visible").toBool());

        list->select(0); // LGS Hazırlık Serisi
        QTRY_VERIFY_WITH_TIMEOUT(
            !list->busy() && texts(current(app)).contains(QStringLiteral("8. Sınıf Matematik Soru Bankası")),
            10000);
        list->select(0);
        // The exact count of 3 tells this level from the one before and is compared again after
        // coming back from the question list.
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->model()->rowCount() == 3, 10000);
        list->select(0); // a leaf: the question list comes in
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_QUESTION_LIST"), 10000);
        QVERIFY(settled(app));
        ScreenQuestionList *questions = app.questionList();
        QTRY_VERIFY_WITH_TIMEOUT(questions->model()->rowCount() > 0 && !questions->busy(), 10000);
        QCOMPARE(questions->title(), QStringLiteral("1. Ünite: Çarpanlar ve Katlar"));
        QTRY_VERIFY(texts(current(app)).contains(QStringLiteral("Soru 1")));
        QVERIFY(texts(current(app)).contains(QStringLiteral("1. Ünite: Çarpanlar ve Katlar")));
        const QImage shot = app.window()->grabWindow();
        QVERIFY(shot.save(QDir(m_out).filePath(QStringLiteral("question-list.png"))));
        const QStringList plain = plainButtonLabels(top(app));
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QLatin1Char('|'))));
        // A row's extra-button icons stand as high as its play icon, not as the button around them.
        QQuickItem *extra = named(app, QStringLiteral("extraIcon"));
        QVERIFY(extra);
        // The icon loads on its own time; a picture taken before it is ready would show an empty
        // button and measure no ink.
        QTRY_COMPARE(extra->property("status").toInt(), 1); // Image.Ready
        const QImage icons = app.window()->grabWindow();
        // The icon sits two levels below its button. The whole button is measured, so an icon
        // drawn too large is caught even where it leaves its own item.
        QQuickItem *button = extra->parentItem()->parentItem();
        const int extraHeight =
            PixelProbe::inkRows(icons, PixelProbe::rectOf(button, icons), Qt::white).height();
        // The limit is 24 points plus one pixel for rounding: 25 pixels at a ratio of 1, 49 at a
        // ratio of 2. A height of 0 fails too, since it means that no icon was drawn.
        QVERIFY2(extraHeight > 0 && extraHeight <= qRound(24 * icons.devicePixelRatio()) + 1,
                 qPrintable(QString::number(extraHeight)));

        questions->back();
        QTRY_COMPARE(app.main()->activeScreen(), QStringLiteral("SCREEN_LIST"));
        QVERIFY(settled(app));
        // Leaving empties the question list's model, while the catalogue behind it keeps its rows.
        QCOMPARE(questions->model()->rowCount(), 0);
        // The list shows the level it showed, without loading it again.
        QCOMPARE(list->model()->rowCount(), 3);
        QCOMPARE(list->path().size(), 3);
    }

    // The device's back key reaches the screen on top from the start and after taps, and one
    // press does one thing: with the suggestions open it only closes them.
    void backKeyOnePressOneAction()
    {
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), m_server->serviceBase()}});
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_LIST"), 10000);
        ScreenList *list = app.screenList();
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 0 && !list->busy(), 10000);
        QVERIFY(settled(app));
        // The keys are the catalogue's from the start.
        QTRY_VERIFY(current(app)->hasActiveFocus());
        // The advertisement opens some time after the start. It is waited for and closed here, so
        // that it cannot come up later and take a tap or a key meant for the list.
        QTRY_VERIFY_WITH_TIMEOUT(app.startAdvertisement()->panel(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(named(app, QStringLiteral("adClose")), 10000);
        QVERIFY(click(app, QStringLiteral("adClose")));
        QTRY_VERIFY(!app.startAdvertisement()->panel());
        QTRY_VERIFY(!named(app, QStringLiteral("panelADS")));
        QTest::qWait(400); // the pop-up's fade-out: its dimming takes the taps until it has gone
        // Depths are compared with this starting value, so the test does not depend on how long
        // the path is at the top level.
        const qsizetype root = list->path().size();

        // A tap on a row walks down; the back key then walks up again.
        Finger finger;
        // The row is looked up at each tap, because the items of an earlier level may be gone
        // after walking down or up.
        auto tapText = [&](const QString &text) { return finger.tap(withText(top(app), text)); };
        QTRY_VERIFY(withText(top(app), QStringLiteral("LGS Hazırlık Serisi")));
        QVERIFY(tapText(QStringLiteral("LGS Hazırlık Serisi")));
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->path().size() == root + 1, 10000);
        QTRY_VERIFY(withText(top(app), QStringLiteral("8. Sınıf Matematik Soru Bankası")));
        // Escape plays the device's back key on the desktop.
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->path().size() == root, 10000);
        QTRY_VERIFY(withText(top(app), QStringLiteral("LGS Hazırlık Serisi")));

        // With the suggestions open, a press closes them and nothing else.
        QVERIFY(settled(app));
        QVERIFY(tapText(QStringLiteral("LGS Hazırlık Serisi")));
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->path().size() == root + 1, 10000);
        QORAutoComplete *field = list->search();
        // Typed with a plain i, while the catalogue's name has the dotless letter in "Sınıf":
        // suggestions appear because the search folds both to the same form.
        field->setText(QStringLiteral("8. sinif"));
        field->suggestNow();
        auto *popup = app.window()->findChild<QObject *>(QStringLiteral("suggestions"));
        QTRY_VERIFY(popup && popup->property("visible").toBool());
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QTest::qWait(200); // proves an absence: the level stays
        // Still one level down: had the same press also reached the screen, the depth would have
        // dropped to root.
        QCOMPARE(list->path().size(), root + 1);
        QCOMPARE(app.main()->activeScreen(), QStringLiteral("SCREEN_LIST"));
        // The next press is the screen's again.
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->path().size() == root, 10000);
    }

    // A tap into a pop-up's text field gives the field the keys; the back key still reaches the
    // screen, which closes the pop-up, and then walks up as ever.
    void backKeyWithTheFocusInAPopUp()
    {
        // The code entry is switched on for this test, which opens it with the qrEnter button.
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), m_server->serviceBase()},
                                       {QStringLiteral("STATUS_QR"), true}});
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        ScreenList *list = app.screenList();
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 0 && !list->busy(), 10000);
        QVERIFY(settled(app));
        // The walk one level down gives the back key something to do after the pop-up: closing it
        // must leave root + 1, and the next press must give root.
        const qsizetype root = list->path().size();
        list->select(0);
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->path().size() == root + 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(named(app, QStringLiteral("adClose")), 10000);
        QVERIFY(click(app, QStringLiteral("adClose")));
        QTRY_VERIFY(!named(app, QStringLiteral("panelADS")));
        QVERIFY(click(app, QStringLiteral("qrEnter")));
        QQuickItem *field = nullptr;
        // QTRY_VERIFY evaluates its expression again on each try, so the assignment inside it
        // fills the pointer as soon as the field exists.
        QTRY_VERIFY((field = named(app, QStringLiteral("codeEntryField"))) != nullptr);
        QQuickItem *popUp = field;
        // Climbs from the field to the item Qt Quick Controls puts around a pop-up's content,
        // since that is the item whose opacity fades. Without such an ancestor the climb ends at
        // the topmost item.
        while (popUp->parentItem() && !popUp->inherits("QQuickPopupItem"))
            popUp = popUp->parentItem();
        // Waits for the end of the fade-in, so that the click and the picture meet the pop-up
        // fully drawn.
        QTRY_COMPARE(popUp->opacity(), 1.0);
        // The click needs window coordinates, so the field's middle is mapped from the field to
        // the scene.
        QTest::mouseClick(app.window(), Qt::LeftButton, {},
                          field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
        // The focused field's line in the publisher colour: the style's own pink accent nowhere.
        const QImage focused = app.window()->grabWindow();
        const QRect box = PixelProbe::rectOf(field, focused);
        // Counts the pixels of the field's box that come near each colour. The wider tolerance for
        // pink catches paler edges of the accent as well, and not one such pixel is accepted.
        int brand = 0, pink = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                brand += PixelProbe::near(focused.pixelColor(x, y), QColor(0x2E7D9A), 40);
                pink += PixelProbe::near(focused.pixelColor(x, y), QColor(0xE91E63), 60);
            }
        // A line under the field covers most of its width: in a box 200 pixels wide at least 160
        // pixels must have the publisher colour.
        QVERIFY2(brand >= box.width() * 8 / 10, qPrintable(QString::number(brand)));
        QCOMPARE(pink, 0);
        // As the student's window is: the one with the keyboard.
        app.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window()));
        // The field still takes what is typed.
        for (const char c : {'M', 'V', 'K'})
            QTest::keyClick(app.window(), c, Qt::ShiftModifier);
        QCOMPARE(field->property("text").toString(), QStringLiteral("MVK"));

        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!list->codeEntryOpen());
        QTRY_VERIFY(!named(app, QStringLiteral("codeEntryBox")));
        QCOMPARE(list->path().size(), root + 1);
        // The focus has to be back on the screen before the next press, or that key would not
        // reach it.
        QTRY_VERIFY(current(app)->hasActiveFocus());
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->path().size() == root, 10000);
    }

    // A pull of a little more than the threshold loads the level again; a short one does not. By a
    // finger as on a phone, and by the mouse on the desktop.
    void pullRefreshesAtTheThreshold_data()
    {
        // The test body runs once for each row, with a fresh application each time but the same
        // server.
        QTest::addColumn<bool>("touch");
        QTest::newRow("finger") << true;
        QTest::newRow("mouse") << false;
    }
    void pullRefreshesAtTheThreshold()
    {
        QFETCH(bool, touch);
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), m_server->serviceBase()}});
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        ScreenList *list = app.screenList();
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 0 && !list->busy(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(named(app, QStringLiteral("adClose")), 10000);
        QVERIFY(click(app, QStringLiteral("adClose")));
        QTRY_VERIFY(!named(app, QStringLiteral("panelADS")));
        QTest::qWait(400); // the pop-up's fade-out: its dimming takes the presses until it has gone
        // The server's log also holds the requests of earlier tests and of this start, so callers
        // compare two readings and never rely on the number itself.
        auto loads = [&] {
            int n = 0;
            for (const QJsonObject &r : m_server->received(QStringLiteral("requests")))
                n += r.value(QStringLiteral("action")).toString() == QLatin1String("source_list");
            return n;
        };
        QQuickItem *rows = named(app, QStringLiteral("sourceList"));
        QVERIFY(rows);
        const qreal threshold = rows->property("threshold").toReal();
        // Fixes the distance the factors below work on: 0.6 gives a pull of 60 points, clearly
        // short, and 1.3 gives 130, clearly past the threshold.
        QCOMPARE(threshold, 100.0); // a natural pull, in points
        Finger finger;
        auto pull = [&](qreal distance) {
            // Starts 40 points below the list's top edge, in the middle of its width, so that the
            // whole way down stays a pull on the list.
            const QPoint from = rows->mapToScene(QPointF(rows->width() / 2, 40)).toPoint();
            if (touch) {
                finger.drag(app.window(), from, from + QPoint(0, int(distance)));
                return;
            }
            QTest::mousePress(app.window(), Qt::LeftButton, {}, from);
            // A drag has to be seen as movement, not as one jump: the way is split into 12 moves
            // about a frame apart. For 130 points the first ends at 10 and the last at 130.
            for (int i = 1; i <= 12; ++i)
                QTest::mouseMove(app.window(), from + QPoint(0, int(distance * i / 12)), 16);
            QTest::mouseRelease(app.window(), Qt::LeftButton, {}, from + QPoint(0, int(distance)), 16);
        };
        // Read after the start's own load has ended, so that load is already in the number.
        const int before = loads();
        pull(threshold * 0.6);
        QTest::qWait(300); // proves an absence: a short pull loads nothing
        QCOMPARE(loads(), before);
        QTRY_VERIFY(!list->busy());
        // While the list refreshes, the gap above its rows opens, and closes after.
        auto *gap = rows->property("headerItem").value<QQuickItem *>();
        QVERIFY(gap);
        QCOMPARE(gap->width(), rows->width());
        // Closed before the pull; otherwise the open gap seen later could not be put down to the
        // refresh.
        QCOMPARE(gap->height(), 0.0);
        // Holds back the next catalogue answer for 3000 ms. A local server could otherwise answer
        // before the open gap is seen.
        QVERIFY(m_server->setFault(QStringLiteral("source_list"), ContentServer::Delay, 3000, 1));
        pull(threshold * 1.3);
        // The wait of 2500 ms ends before the delayed answer is due, so the gap must open during
        // the load and not after it.
        QTRY_COMPARE_WITH_TIMEOUT(gap->height(), app.theme()->property("minTouchSize").toReal(), 2500);
        // Exactly one request more: a single pull must not load the level twice.
        QTRY_COMPARE_WITH_TIMEOUT(loads(), before + 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->model()->rowCount() > 0, 10000);
        QTRY_COMPARE(gap->height(), 0.0);
    }

    // The pop-ups of the question list in the real app: the extra-button panel, the download
    // panel with its end alert, and the confirmation that deletes the download again.
    void popUpsOfTheQuestionList()
    {
        IsolatedFolders folders;
        ContentFixture content;
        // One lesson with its three files and one extra button. The narration and the picture are
        // mere byte patterns, which is enough because this test downloads the lesson but does not
        // open it.
        const QJsonObject lesson{
            {QStringLiteral("id"), 501},
            {QStringLiteral("nm"), QStringLiteral("Soru 1")},
            {QStringLiteral("solved_type"), QStringLiteral("tamiro")},
            {QStringLiteral("video"),
             content.writeFile(QStringLiteral("l/a.xml"), ContentFixture::lessonDocument(2000))},
            {QStringLiteral("audio"),
             content.writeFile(QStringLiteral("l/a.mp3"), ContentFixture::pattern(3000))},
            {QStringLiteral("swf"),
             content.writeFile(QStringLiteral("l/a.png"), ContentFixture::pattern(100))},
            {QStringLiteral("order"), 1},
            {QStringLiteral("buttons"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("icon"), content.writeImage(QStringLiteral("i/not.png"), 30, 30)},
                 {QStringLiteral("type"), QStringLiteral("text")},
                 {QStringLiteral("content"), QStringLiteral("<b>Not:</b> önce kökleri bul.")}}}}};
        // The source under "-1" is what the catalogue shows first, and its id 50 is the key of the
        // lessons below. If the two differed, the question list would have nothing to show.
        content.setJson(
            QStringLiteral("sources"),
            QJsonObject{{QStringLiteral("-1"),
                         QJsonArray{QJsonObject{{QStringLiteral("id"), 50},
                                                {QStringLiteral("nm"), QStringLiteral("Deneme")}}}}});
        content.setJson(QStringLiteral("contents"),
                        QJsonObject{{QStringLiteral("50"),
                                     QJsonObject{{QStringLiteral("contents"), QJsonArray{lesson}}}}});
        // Started only now, after the fixture's files and JSON have been written.
        ContentServer server(content.dir());
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), server.serviceBase()}});
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QSignalSpy alerts(app.overlays(), &Overlays::alertAdded);
        ScreenList *list = app.screenList();
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() == 1 && !list->busy(), 10000);
        list->select(0);
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_QUESTION_LIST"), 10000);
        ScreenQuestionList *questions = app.questionList();
        // The row's button, not just the row, is waited for: the download below starts from the
        // state in which the lesson is not stored.
        QTRY_VERIFY_WITH_TIMEOUT(
            questions->model()->storeButton(0) == QuestionListModel::StoreButton::Download, 10000);

        // Both numbers count from zero: the first lesson and its only extra button.
        questions->openExtra(0, 0);
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = named(app, QStringLiteral("extraText"))) != nullptr);
        QVERIFY(text->property("text").toString().contains(QStringLiteral("önce kökleri bul")));
        QVERIFY(app.overlays()->overlayShown());
        QQuickItem *panel = named(app, QStringLiteral("extraButtonPanel"));
        QVERIFY(panel);
        QCOMPARE(panel->width(), app.window()->contentItem()->width());
        QVERIFY(QMetaObject::invokeMethod(named(app, QStringLiteral("extraPanelClose")), "clicked"));
        QTRY_VERIFY(!named(app, QStringLiteral("extraText")));

        questions->downloadRow(0);
        // Either outcome of the download raises an alert, so the wait ends on a failure too and
        // the text check below tells which one it was.
        QTRY_VERIFY_WITH_TIMEOUT(!alerts.isEmpty(), 10000);
        QCOMPARE(alerts.last().at(2).toString(), Texts::DOWNLOAD_COMPLETE);
        const QString qor = QDir(fixture.storageDir()).filePath(QStringLiteral("qor"));
        // The file was served as l/a.xml but is stored under its bare name in the qor folder.
        QVERIFY(QFile::exists(QDir(qor).filePath(QStringLiteral("a.xml"))));
        QTRY_COMPARE(questions->model()->storeButton(0), QuestionListModel::StoreButton::Delete);
        QTRY_VERIFY(!named(app, QStringLiteral("downloadPanel")));

        // This only opens the question; the file and the Delete button stay until the confirmation
        // is clicked.
        questions->deleteRow(0);
        QQuickItem *message = nullptr;
        QTRY_VERIFY((message = named(app, QStringLiteral("confirmMessage"))) != nullptr);
        QCOMPARE(message->property("text").toString(), Texts::DOWNLOAD_DELETE);
        QVERIFY(QMetaObject::invokeMethod(named(app, QStringLiteral("confirmYes")), "clicked"));
        QTRY_COMPARE(questions->model()->storeButton(0), QuestionListModel::StoreButton::Download);
        // Retried, as the file may vanish a little after the button has changed back.
        QTRY_VERIFY(!QFile::exists(QDir(qor).filePath(QStringLiteral("a.xml"))));
        QTRY_VERIFY(!named(app, QStringLiteral("confirmMessage")));
    }

    // A download or a failed one, in a list scrolled half way: the list keeps its place and its rows
    // (seen in the picture too); only the downloaded row's button changes.
    void downloadKeepsTheListsPlace()
    {
        IsolatedFolders folders;
        ContentFixture content;
        // The lessons share these three files but have ids of their own, from 601 to 630. The
        // picture check below thus also shows that downloading one lesson leaves the other rows'
        // buttons alone.
        const QString document = content.writeFile(u"l/a.xml"_s, ContentFixture::lessonDocument(2000));
        const QString narration = content.writeFile(u"l/a.mp3"_s, ContentFixture::pattern(3000));
        const QString movie = content.writeFile(u"l/a.png"_s, ContentFixture::pattern(100));
        QJsonArray lessons;
        for (int n = 1; n <= 30; ++n) {
            // Soru 17's document is not on the server: its download fails.
            lessons.append(QJsonObject{{u"id"_s, 600 + n},
                                       {u"nm"_s, u"Soru %1"_s.arg(n)},
                                       {u"solved_type"_s, u"tamiro"_s},
                                       {u"video"_s, n == 17 ? u"{HOST}/files/l/yok.xml"_s : document},
                                       {u"audio"_s, narration},
                                       {u"swf"_s, movie},
                                       {u"order"_s, n}});
        }
        content.setJson(
            u"sources"_s,
            QJsonObject{{u"-1"_s, QJsonArray{QJsonObject{{u"id"_s, 60}, {u"nm"_s, u"Uzun Liste"_s}}}}});
        content.setJson(u"contents"_s, QJsonObject{{u"60"_s, QJsonObject{{u"contents"_s, lessons}}}});
        ContentServer server(content.dir());
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        AppFixture fixture(QJsonObject{{u"BASE"_s, server.serviceBase()}});
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QSignalSpy alerts(app.overlays(), &Overlays::alertAdded);
        ScreenList *list = app.screenList();
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() == 1 && !list->busy(), 10000);
        list->select(0);
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s, 10000);
        QVERIFY(settled(app));
        ScreenQuestionList *questions = app.questionList();
        // The last row's button is checked along with the count, so the loop's rows are in the
        // model down to the end.
        QTRY_VERIFY_WITH_TIMEOUT(questions->model()->rowCount() == 30 &&
                                     questions->model()->storeButton(29) ==
                                         QuestionListModel::StoreButton::Download,
                                 10000);
        QQuickItem *view = named(app, u"questionList"_s);
        QVERIFY(view);
        // Half of the way the list can scroll: with 2400 points of rows in a view 600 high this is
        // 900. In the middle, a jump to either end would show.
        const qreal scrolled = (view->property("contentHeight").toReal() - view->height()) / 2;
        QVERIFY2(scrolled > 100, "the list must be long enough to scroll");
        view->setProperty("contentY", scrolled);
        // Takes a height within the view. indexAt wants content coordinates, hence the added
        // contentY, and gives -1 where there is no row. It is called by name because the list
        // view's C++ class is private to Qt.
        const auto rowAt = [view](qreal y) {
            int index = -1;
            QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index),
                                      Q_ARG(qreal, view->width() / 2),
                                      Q_ARG(qreal, view->property("contentY").toReal() + y));
            return index;
        };
        const int first = rowAt(1);
        const int last = rowAt(view->height() - 1);
        // With first above 0 the list has really scrolled, and at least four rows are in view.
        QVERIFY2(first > 0 && last > first + 2, "rows must be visible");
        const int middle = (first + last) / 2;
        QCOMPARE(questions->model()->storeButton(middle), QuestionListModel::StoreButton::Download);
        // Row 16 is Soru 17, the one that fails. It must be in view for its button to be found,
        // and it must not be the middle row, which has to succeed. Rows 12 to 18, for example,
        // give 15 as the middle.
        QVERIFY(middle != 16 && first <= 16 && 16 <= last);
        // The place of a row's store button in the picture: the delegate under the list's middle.
        const auto storeButtonOf = [&](const QString &name) -> QQuickItem * {
            QQuickItem *label = withText(view, name);
            // Climbs from the name until an ancestor contains a store button. The first to do so
            // is the row itself; further up, the search could return another row's button. Rows
            // without an item give null.
            for (QQuickItem *row = label; row; row = row->parentItem()) {
                if (QQuickItem *button = find(row, u"storeButton"_s))
                    return button;
            }
            return nullptr;
        };
        QTest::qWait(0);
        QTRY_VERIFY(withText(view, u"Soru %1"_s.arg(middle + 1)));
        const QImage before = app.window()->grabWindow();
        QVERIFY(before.save(QDir(m_out).filePath(u"question-list-scrolled.png"_s)));

        // One download and what must follow it: the row counted from zero, the alert's text, the
        // button's state afterwards and the picture's file name.
        struct Step
        {
            int row;
            QString alert;
            QuestionListModel::StoreButton after;
            const char *shot;
        };
        // The success comes first and the failure second. The failed row must offer Download
        // again, as before.
        const Step steps[] = {
            {middle, Texts::DOWNLOAD_COMPLETE, QuestionListModel::StoreButton::Delete,
             "question-list-downloaded.png"},
            {16, Texts::fill(Texts::DOWNLOAD_FAILED_ONE, u"Soru 17"_s),
             QuestionListModel::StoreButton::Download, "question-list-failed.png"},
        };
        // Each step is compared with the picture after the step before it, so the first row's new
        // icon does not count as a change in the second.
        QImage previous = before;
        for (const Step &step : steps) {
            QQuickItem *button = storeButtonOf(u"Soru %1"_s.arg(step.row + 1));
            // Alerts add up over both steps, so a new one is recognised by the count having grown.
            const int alertsBefore = int(alerts.count());
            questions->downloadRow(step.row);
            QTRY_VERIFY_WITH_TIMEOUT(alerts.count() > alertsBefore, 10000);
            QCOMPARE(alerts.last().at(2).toString(), step.alert);
            QTRY_VERIFY(!named(app, u"downloadPanel"_s));
            QTRY_COMPARE(questions->model()->storeButton(step.row), step.after);
            QTRY_VERIFY(alertTexts(top(app)).contains(step.alert));
            QVERIFY(app.window()->grabWindow().save(
                QDir(m_out).filePath(QString::fromLatin1(step.shot).replace(u".png"_s, u"-alert.png"_s))));
            QVERIFY(click(app, u"alertButton"_s));
            QTRY_VERIFY(alertTexts(top(app)).isEmpty());
            // The dimming behind the alert must be gone before the list is pictured, or nearly all
            // of its pixels would differ.
            QTRY_VERIFY(!app.overlays()->overlayShown());
            // The position must be exactly the same, not just close: a reset followed by scrolling
            // back to about the same place would fail here.
            QCOMPARE(view->property("contentY").toReal(), scrolled);
            QCOMPARE(rowAt(1), first);
            QCOMPARE(rowAt(view->height() - 1), last);
            const QImage after = app.window()->grabWindow();
            QVERIFY(after.save(QDir(m_out).filePath(QString::fromLatin1(step.shot))));
            // The rows' names stand where they stood; only the changed row's button differs.
            const QRect area = PixelProbe::rectOf(view, after);
            // Without a button the rectangle is empty, with its bottom at -1, so the loops below
            // paint nothing and the entire list is compared.
            const QRect changedButton = button ? PixelProbe::rectOf(button, after) : QRect();
            QImage masked = after;
            QImage reference = previous;
            // Paints the button white in both pictures, which takes its expected change out of the
            // comparison.
            for (QImage *img : {&masked, &reference})
                for (int y = changedButton.top(); y <= changedButton.bottom(); ++y)
                    for (int x = changedButton.left(); x <= changedButton.right(); ++x)
                        img->setPixelColor(x, y, Qt::white);
            // Less than half a percent of the list may differ: in an area of 400 by 600 pixels
            // that is under 1200 pixels, far less than rows moved out of place would change.
            QVERIFY2(PixelProbe::shareChanged(reference, masked, area) < 0.005,
                     qPrintable(
                         u"%1 of the list changed"_s.arg(PixelProbe::shareChanged(reference, masked, area))));
            if (step.after == QuestionListModel::StoreButton::Delete) {
                QVERIFY(button);
                // The counterpart of the masking: after a success the button itself must look
                // different, by more than 2 percent of its area. A failure leaves the icon as it
                // was, so it is not asked for there.
                QVERIFY(PixelProbe::shareChanged(previous, after, changedButton) >
                        0.02); // the icon is another
            }
            previous = after;
        }
    }
};

int main(int argc, char *argv[])
{
    return runAppSuite<TestCatalogueViews>(argc, argv);
}
#include "tst_catalogueviews.moc"
