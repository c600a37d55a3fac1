#include "audio/virtualaudiodevice.h"
#include "config/server.h"
#include "device/qorstageorientation.h"
#include "overlays/overlays.h"
#include "screens/screensolution.h"
#include "solution/lumimageloader.h"
#include "solution/lumswf.h"
#include "solution/nativevideo.h"
#include "solution/panelads.h"
#include "solution/solutionlesson.h"
#include "solutionrig.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// The solution screen against the sample catalogue on the content server: real overlays of the
// main controller, real lesson loading and view logs; the browser, the share sheet and the
// platform player are the test's.
class TestScreenSolution : public QObject
{
    Q_OBJECT

    std::unique_ptr<SolutionRig> m_rig;
    std::unique_ptr<Overlays> m_overlays;
    std::unique_ptr<CountingBrowser> m_browser;
    std::unique_ptr<RecordingShareSheet> m_share;
    std::unique_ptr<RecordingVideoPlayer> m_player;
    // Declared after the services it points to, so that destruction of the members, which runs in
    // reverse order, also takes the screen first.
    std::unique_ptr<ScreenSolution> m_screen;
    std::unique_ptr<QSignalSpy> m_alerts;
    // Read once in initTestCase. Tests that need other questions change a copy of its list, so
    // this one stays as the server sent it.
    QJsonObject m_source111;

    ScreenSolution &screen() { return *m_screen; }
    // Takes the third argument of each alert added since init, in order, so value(0) is the first
    // alert of the running test, or an empty string if there was none.
    QStringList alertTexts() const
    {
        QStringList out;
        for (const QList<QVariant> &a : *m_alerts)
            out << a.at(2).toString();
        return out;
    }
    // The list of source 111 with or without its advertisements, opened at a question.
    void open(int index, bool withAds = false, const QJsonArray &list = {})
    {
        // An empty list stands for the source's own list, so this helper cannot open a screen
        // without questions.
        QVariantMap data{
            {u"list"_s, (list.isEmpty() ? m_source111.value(u"contents"_s).toArray() : list).toVariantList()},
            {u"index"_s, index}};
        // Without advertisements the key is left out altogether instead of being passed as an
        // empty list.
        if (withAds)
            data.insert(u"ads"_s, m_source111.value(u"ads"_s).toArray().toVariantList());
        screen().setData(data);
        // Only the start of the opening is signalled. A test that needs a drawn lesson to load
        // must call openingFinished itself, unless it steps or an advertisement comes first.
        screen().openingStarted();
    }
    int views(const QString &id) const
    {
        int n = 0;
        // The id is read as a string, and a JSON number would read as empty here, so only logs
        // that carry the id as text are counted.
        for (const QJsonObject &v : m_rig->server->received(u"views"_s))
            n += v.value(u"id"_s).toString() == id;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_rig = std::make_unique<SolutionRig>();
        QString error;
        QVERIFY2(m_rig->isValid(&error), qPrintable(error));
        m_source111 = m_rig->contentList(u"111"_s);
        // The tests below address questions by fixed index, from 0 to 11, so a list of another
        // length should stop the run here.
        QCOMPARE(m_source111.value(u"contents"_s).toArray().size(), 12);
    }

    void init()
    {
        // The configuration belongs to the shared rig and one test switches both off, so they are
        // set again before each test.
        m_rig->configure({{u"STATUS_SHARE"_s, true}, {u"STATUS_COMMENT"_s, true}});
        m_overlays = std::make_unique<Overlays>();
        m_browser = std::make_unique<CountingBrowser>();
        m_share = std::make_unique<RecordingShareSheet>();
        m_player = std::make_unique<RecordingVideoPlayer>();
        ScreenSolution::Services s;
        s.network = &m_rig->network;
        s.overlays = m_overlays.get();
        s.storageFolder = m_rig->storage.path();
        s.browser = m_browser.get();
        s.shareSheet = m_share.get();
        s.videoPlayer = m_player.get();
        // This name comes back in the view log as the second os value, after "Mobil/".
        s.manufacturer = [] { return u"Linux Masaüstü"_s; };
        // The share text joins these names with slashes, root first, and puts the question's name
        // behind them.
        s.treePath = [] {
            return QJsonArray{QJsonObject{{u"id"_s, 1}, {u"nm"_s, u"Matematik"_s}},
                              QJsonObject{{u"id"_s, 11}, {u"nm"_s, u"Sayılar & İşlemler"_s}}};
        };
        s.audio = [] { return std::make_unique<VirtualAudioDevice>(VirtualAudioDevice::Pacing::Manual); };
        // Sizes of the placeholder are doubled on their way to the player: 700 by 300 becomes 1400
        // by 600.
        s.contentScale = [] { return 2.0; };
        s.audibleAds = false;
        m_screen = std::make_unique<ScreenSolution>(s);
        m_alerts = std::make_unique<QSignalSpy>(m_overlays.get(), &Overlays::alertAdded);
    }

    void cleanup()
    {
        // The screen goes first, while the overlays and the other services it points to still
        // exist. The recorders stay until the next init replaces them, which is harmless once the
        // screen is gone.
        m_screen.reset();
        m_alerts.reset();
        m_overlays.reset();
    }

    void bottomButtons_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<bool>("previousEnabled");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("nextEnabled");
        QTest::newRow("one question") << 1 << 0 << u"Önceki Soru"_s << false << u"Sonraki Soru"_s << false;
        QTest::newRow("first") << 12 << 0 << u"Önceki Soru"_s << false << u"Soru 2"_s << true;
        // Index 6 is the seventh question, so its neighbours are named 6 and 8.
        QTest::newRow("middle") << 12 << 6 << u"Soru 6"_s << true << u"Soru 8"_s << true;
        // The list is cut to nine questions, which makes index 8 the end. With no neighbour there,
        // the button falls back to its general text and is disabled.
        QTest::newRow("last") << 9 << 8 << u"Soru 8"_s << true << u"Sonraki Soru"_s << false;
    }
    void bottomButtons()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        // Link questions (6, 7) and an image (9) are ready at once or soon; start from a browser one.
        QJsonArray list = m_source111.value(u"contents"_s).toArray();
        QJsonArray part;
        if (count == 1) {
            part << list.at(6);
        } else {
            for (int i = 0; i < count; ++i)
                part << list.at(i);
        }
        QJsonArray shown = part;
        // The shown question is a link question, so the bar comes at once.
        QJsonObject q = shown.at(index).toObject();
        q.insert(u"solved_type"_s, u"browser"_s);
        shown.replace(index, q);
        open(index, false, shown);
        QVERIFY(screen().barShown());
        QTEST(screen().previousLabel(), "previous");
        QTEST(screen().previousEnabled(), "previousEnabled");
        QTEST(screen().nextLabel(), "next");
        QTEST(screen().nextEnabled(), "nextEnabled");
        QVERIFY(!m_overlays->loadingShown());
    }

    void viewLogCarriesIdAndOsTwice()
    {
        // Ids of this test only: other tests' logs may still be arriving.
        QJsonArray list = m_source111.value(u"contents"_s).toArray();
        for (int i : {5, 6}) {
            QJsonObject q = list.at(i).toObject();
            // The ids go in as the numbers 70005 and 70006 and are looked up as text below,
            // because the log carries them as strings.
            q.insert(u"id"_s, 70000 + i);
            list.replace(i, q);
        }
        open(6, false, list); // "Soru 7", a link
        QTRY_COMPARE(views(u"70006"_s), 1);
        QJsonObject view;
        for (const QJsonObject &v : m_rig->server->received(u"views"_s))
            if (v.value(u"id"_s).toString() == u"70006"_s)
                view = v;
        // Comparing whole arrays fixes the order of the two values as well as their number.
        QCOMPARE(view.value(u"os"_s).toArray(), (QJsonArray{u"android"_s, u"Mobil/Linux Masaüstü"_s}));
        // Every showing of an online question logs again, also a step.
        screen().previous(); // "Soru 6", youtube
        QTRY_COMPARE(views(u"70005"_s), 1);
        screen().next();
        // One log from the opening and one from the return to the same question.
        QTRY_COMPARE(views(u"70006"_s), 2);
    }

    void stepRefusesQuestionsWithoutSolution_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("alert");
        // Soru 11 is a lesson without its narration; Soru 10 has no solution at all.
        QTest::newRow("lesson without audio") << 11 << 10 << u"Soru 11 çözümü eklenmemiştir."_s;
        QTest::newRow("no solution") << 10 << 9 << u"Soru 10 çözümü eklenmemiştir."_s;
    }
    void stepRefusesQuestionsWithoutSolution()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QJsonArray list = m_source111.value(u"contents"_s).toArray();
        QJsonObject q = list.at(from).toObject();
        // The starting question becomes a link, so the bar is there at once and a step can be
        // tried without waiting for a load.
        q.insert(u"solved_type"_s, u"browser"_s);
        list.replace(from, q);
        open(from, false, list);
        QVERIFY(screen().barShown());
        // A single step is made, so a row's two indexes must be neighbours. The alert names the
        // question refused, not the one shown.
        to < from ? screen().previous() : screen().next();
        QTEST(alertTexts().value(0), "alert");
        // The refusal must come before anything is torn down: index, bar and viewer are still
        // those of the starting question.
        QCOMPARE(screen().index(), from);
        QVERIFY(screen().barShown());
        QCOMPARE(screen().viewerKind(), u"native"_s);
    }

    // The side list of wide screens: its names are the list's, and a pick opens as a step does,
    // refusing what the bar's buttons refuse.
    void sideListOpensTheQuestionPicked()
    {
        open(6); // "Soru 7", a link
        const QStringList names = screen().questionNames();
        QCOMPARE(names.size(), m_source111.value(u"contents"_s).toArray().size());
        QCOMPARE(names.value(0), u"Soru 1"_s);
        QCOMPARE(names.value(8), u"Soru 9"_s);
        screen().openQuestion(9); // no solution
        QCOMPARE(alertTexts().value(0), u"Soru 10 çözümü eklenmemiştir."_s);
        QCOMPARE(screen().index(), 6);
        // The size is one more than the last index, 12 against 11, so this is the first value out
        // of range.
        screen().openQuestion(int(names.size())); // past the end
        QCOMPARE(screen().index(), 6);
        QSignalSpy steps(&screen(), &ScreenSolution::indexChanged);
        screen().openQuestion(6); // the one shown: not opened again
        // The spy is attached after the refused picks, so it sees only the pick of the question
        // already shown.
        QCOMPARE(steps.count(), 0);
        QCOMPARE(screen().viewerKind(), u"native"_s);
        // This question has a solution, so the pick goes through and the viewer changes from the
        // link placeholder to the image.
        screen().openQuestion(8);
        QCOMPARE(screen().index(), 8);
        QCOMPARE(screen().title(), u"Soru 9"_s);
        QCOMPARE(screen().viewerKind(), u"image"_s);
    }

    void drawnLessonLoadsAfterTheOpeningTransition()
    {
        open(0); // "Soru 1", kisa.xml
        QCOMPARE(screen().viewerKind(), u"tamiro"_s);
        QVERIFY(screen().lesson());
        // The player shows its own progress: the global indicator goes at once.
        QVERIFY(!m_overlays->loadingShown());
        // The lesson exists as soon as the opening starts, but its loading is held back until
        // openingFinished. Bar and share button wait for the loading in turn.
        QVERIFY(!screen().lesson()->loadStarted());
        QVERIFY(!screen().barShown());
        QVERIFY(!screen().shareVisible());
        screen().openingFinished();
        QVERIFY(screen().lesson()->loadStarted());
        QTRY_VERIFY_WITH_TIMEOUT(screen().barShown(), 15000);
        QVERIFY(screen().lesson()->panel());
        QVERIFY(screen().shareVisible());
        QVERIFY(screen().commentVisible());
        QCOMPARE(screen().title(), u"Soru 1"_s);
        QCOMPARE(screen().nextLabel(), u"Soru 2"_s);
        // A step starts the next lesson's loading at once.
        screen().next();
        QVERIFY(screen().lesson());
        // Checked without running the event loop, so the loading has to start within next. The
        // opening is over by now, and there is no transition left to wait for.
        QVERIFY(screen().lesson()->loadStarted());
        QVERIFY(!screen().barShown());
    }

    void failedLessonRunsTheBackHandling()
    {
        // Set before the screen opens, so that the lesson's files are already cut off when
        // openingFinished starts the loading.
        m_rig->server->setFault(u"/files/lessons/"_s, ContentServer::Drop);
        QSignalSpy complete(&screen(), &ScreenSolution::complete);
        open(0);
        screen().openingFinished();
        QVERIFY(complete.wait(15000));
        // The server is shared with the tests that follow, which need these files again.
        m_rig->server->clearFaults();
        QVERIFY(alertTexts().contains(
            u"İşlem sırasında hata oluştu. İnternet bağlantını kontrol et. İnternet "
            u"bağlantında sorun yoksa sunuculardaki yoğunluktan kaynaklanıyor olabilir. "
            u"Lütfen tekrar dene."_s));
    }

    void advertisementComesFirstOnEveryShowing()
    {
        open(1, true); // "Soru 2" has reklam-1.png, 5 s
        QVERIFY(screen().ad());
        // The question's own viewer is not built while the advertisement is up, so its kind is
        // empty and the loading indicator stays.
        QCOMPARE(screen().viewerKind(), QString());
        QVERIFY(m_overlays->loadingShown());
        QCOMPARE(screen().advertisement().value(u"url"_s).toString(),
                 m_rig->file(u"reklamlar/reklam-1.png"_s));
        // The back key does nothing while it is up.
        QSignalSpy complete(&screen(), &ScreenSolution::complete);
        screen().back();
        QCOMPARE(complete.size(), 0);
        // Its end builds the viewer with the loading at once.
        QPointer<PanelADS> panel = screen().ad();
        // The test plays the view's part: it starts the panel and reports the picture as loaded,
        // after which there is a close button to press.
        panel->start();
        panel->imageLoaded();
        QVERIFY(panel->closeButton());
        panel->closePressed();
        QTRY_COMPARE(screen().viewerKind(), u"tamiro"_s);
        QVERIFY(!screen().ad());
        QVERIFY(screen().lesson()->loadStarted());
        QTRY_VERIFY_WITH_TIMEOUT(screen().barShown(), 15000);
        // Back to Soru 1 (no advertisement) and forward again: the advertisement is shown again.
        screen().previous();
        QVERIFY(!screen().ad());
        QTRY_VERIFY_WITH_TIMEOUT(screen().barShown(), 15000);
        screen().next();
        QVERIFY(screen().ad());
        QCOMPARE(screen().index(), 1);
    }

    void advertisementIdMatchesAsNumberOrText()
    {
        QJsonArray list = m_source111.value(u"contents"_s).toArray();
        QJsonObject q = list.at(8).toObject(); // Soru 9, ad id 1009 as number
        // The question's id becomes text while the advertisement keeps its number, so the match
        // has to hold across the two JSON types.
        q.insert(u"id"_s, u"1009"_s);
        list.replace(8, q);
        QVariantMap data{{u"list"_s, list.toVariantList()},
                         {u"index"_s, 8},
                         {u"ads"_s, m_source111.value(u"ads"_s).toArray().toVariantList()}};
        screen().setData(data);
        screen().openingStarted();
        QVERIFY(screen().ad());
        QCOMPARE(screen().advertisement().value(u"url"_s).toString(),
                 m_rig->file(u"reklamlar/reklam-2.png"_s));
        // Of two for the same question, the last one counts.
        QJsonArray ads = m_source111.value(u"ads"_s).toArray();
        // The source's own entry for 1009 points to reklam-2.png. The one added behind it points
        // to reklam-1.png, and that address must win.
        ads << QJsonObject{
            {u"id"_s, 1009}, {u"type"_s, u"image"_s}, {u"url"_s, m_rig->file(u"reklamlar/reklam-1.png"_s)}};
        QCOMPARE(ScreenSolution::advertisementFor(ads, QJsonValue(u"1009"_s)).value(u"url"_s).toString(),
                 m_rig->file(u"reklamlar/reklam-1.png"_s));
        // A question without an advertisement gives an empty object, which is how a caller tells
        // that there is none.
        QVERIFY(ScreenSolution::advertisementFor(ads, QJsonValue(1010)).isEmpty());
    }

    void turningRestartsTheAdvertisement()
    {
        open(1, true);
        QPointer<PanelADS> first = screen().ad();
        QVERIFY(first);
        first->start();
        QVERIFY(first->finishTimerActive());
        // A turn is played by emitting its two signals by hand. The first must remove and stop the
        // running panel, and the second must build a new one for the same question.
        Q_EMIT QORStageOrientation::instance()->orientationChanging();
        QVERIFY(!screen().ad());
        QVERIFY(!first->isActive());
        Q_EMIT QORStageOrientation::instance()->orientationChanged();
        QVERIFY(screen().ad());
        QVERIFY(screen().ad() != first);
        // The old panel may already be deleted; the guarded pointer is then null and the new
        // record is compared with itself.
        QCOMPARE(screen().ad()->record(), first ? first->record() : screen().ad()->record());
        QVERIFY(!screen().ad()->closeButton());
        // Deletion may wait for the event loop, which this check keeps running while it polls.
        QTRY_VERIFY(!first);
    }

    void imageAdvertisementShowsForItsTime()
    {
        open(1, true);
        PanelADS *panel = screen().ad();
        panel->start();
        QCOMPARE(panel->displayTimeMs(), 5000);
        QElapsedTimer clock;
        clock.start();
        QSignalSpy viewer(&screen(), &ScreenSolution::viewerChanged);
        // Nobody presses a close button here, so the change of viewer has to come from the panel's
        // own timer. The limit leaves three seconds beyond the display time.
        QVERIFY(viewer.wait(8000));
        QVERIFY(clock.elapsed() >= 5000);
        QCOMPARE(screen().viewerKind(), u"tamiro"_s);
    }

    void linkOpensOnceAfterThreeQuarters()
    {
        // The clock starts before the screen opens: the delay runs from the placeholder's showing.
        QElapsedTimer clock;
        clock.start();
        open(6);
        QCOMPARE(screen().viewerKind(), u"native"_s);
        QVERIFY(screen().barShown());
        QCOMPARE(screen().nativeVideo()->label(), u"İZLE"_s);
        QSignalSpy opened(screen().nativeVideo(), &NativeVideo::linkOpened);
        QVERIFY(opened.wait(3000));
        // The wait above bounds the delay from above, and this bounds it from below.
        QVERIFY(clock.elapsed() >= 750);
        QCOMPARE(m_browser->opened, (QList<QUrl>{QUrl(m_rig->file(u"sayfalar/cozum-7.html"_s))}));
        // "İZLE" opens it again each time.
        screen().nativeVideo()->pressed();
        screen().nativeVideo()->pressed();
        // One automatic opening and two presses.
        QCOMPARE(m_browser->opened.size(), 3);
    }

    void watchBeforeTheDelayCancelsTheAutomaticOpening()
    {
        open(5); // youtube
        screen().nativeVideo()->pressed();
        QCOMPARE(m_browser->opened.size(), 1);
        // The press opens the link itself and must also drop the pending start, or the page would
        // open a second time.
        QVERIFY(!screen().nativeVideo()->startPending());
        QTest::qWait(1000); // proves an absence: nothing more may open
        QCOMPARE(m_browser->opened.size(), 1);
    }

    void leavingBeforeTheDelayOpensNothing()
    {
        open(4); // video
        QVERIFY(screen().nativeVideo()->startPending());
        screen().closingStarted();
        // Closing has to cancel the pending start as well as hide the placeholder, or the player
        // would be asked for a view after the screen has gone.
        QVERIFY(!screen().nativeVideo()->startPending());
        QVERIFY(!screen().nativeVideo()->shown());
        QTest::qWait(1000); // proves an absence
        QVERIFY(m_player->requests.isEmpty());
        QVERIFY(m_browser->opened.isEmpty());
    }

    void videoViewLiesOverThePlaceholder()
    {
        open(4);
        NativeVideo *video = screen().nativeVideo();
        QCOMPARE(video->label(), u"Yükleniyor"_s);
        video->placeholderResized(QRectF(0.4, 60.2, 400, 500.3));
        video->pressed(); // does nothing for a video
        QVERIFY(video->startPending());
        QSignalSpy created(video, &NativeVideo::viewCreated);
        QVERIFY(created.wait(3000));
        QCOMPARE(m_player->requests.size(), 1);
        // Doubling the placeholder gives 0.8, 120.4, 800 and 1000.6, which round to 1, 120, 800
        // and 1001 device pixels.
        QCOMPARE(m_player->requests[0].viewport, QRect(1, 120, 800, 1001));
        QVERIFY(m_player->requests[0].autoplay && m_player->requests[0].controls);
        RecordingVideoView *view = m_player->views.value(0);
        QCOMPARE(view->loads, (QList<QUrl>{QUrl(m_rig->file(u"videolar/soru-5.webm"_s))}));
        // A turn that briefly shrinks the placeholder leaves the view; the next size moves it.
        video->placeholderResized(QRectF(0, 60, 20, 300));
        video->placeholderResized(QRectF(0, 60, 300, 15));
        // The first size is too narrow at 20 and the second too low at 15. Either alone is enough
        // to leave the view where it was.
        QVERIFY(view->resizes.isEmpty());
        video->placeholderResized(QRectF(0, 60, 700, 300));
        QCOMPARE(view->resizes, (QList<QRect>{QRect(0, 120, 1400, 600)}));
        // The back key in full screen only leaves full screen.
        view->setFullScreen(true);
        QVERIFY(video->fullScreen());
        QSignalSpy complete(&screen(), &ScreenSolution::complete);
        screen().back();
        // The first back reaches the player as a call to leave full screen and does not complete
        // the screen; only the second one does.
        QCOMPARE(view->fullScreenCalls.last(), false);
        QVERIFY(!video->fullScreen());
        QCOMPARE(complete.size(), 0);
        screen().back();
        QCOMPARE(complete.size(), 1);
        // Tear-down destroys the view.
        screen().closingStarted();
        // The recorder is still read after the tear-down, so it has to outlive the destruction it
        // records.
        QVERIFY(view->destroyed);
    }

    void noPlayerKeepsThePlaceholder_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("refuse");
        QTest::newRow("no player") << false << false;
        QTest::newRow("refused") << true << true;
    }
    void noPlayerKeepsThePlaceholder()
    {
        QFETCH(bool, supported);
        QFETCH(bool, refuse);
        m_player->supported = supported;
        m_player->refuse = refuse;
        open(4);
        // Called directly, so the test need not wait out the delay before the automatic start.
        screen().nativeVideo()->start();
        QVERIFY(!screen().nativeVideo()->view());
        QCOMPARE(screen().nativeVideo()->label(), u"Yükleniyor"_s);
        QVERIFY(screen().nativeVideo()->shown());
        // A player that is not supported is not even asked. One that refuses has been asked once,
        // and the placeholder stays in both cases.
        QCOMPARE(m_player->requests.size(), refuse ? 1 : 0);
    }

    void imageViewerBackLeavesFullScreenOnly()
    {
        open(8); // image; its advertisement is not in the list's data
        QCOMPARE(screen().viewerKind(), u"image"_s);
        QVERIFY(m_overlays->loadingShown());
        QVERIFY(!screen().barShown());
        // The test reports the picture as loaded itself. That one call takes the loading indicator
        // away and brings the bar.
        screen().imageViewer()->imageLoaded();
        QVERIFY(!m_overlays->loadingShown());
        QVERIFY(screen().barShown());
        screen().imageViewer()->setFullScreen(true);
        QSignalSpy complete(&screen(), &ScreenSolution::complete);
        screen().back();
        QVERIFY(!screen().imageViewer()->fullScreen());
        QCOMPARE(complete.size(), 0);
    }

    void movieViewerReadyWhenTheMovieLoads()
    {
        open(7); // swf
        QCOMPARE(screen().viewerKind(), u"swf"_s);
        QVERIFY(m_overlays->loadingShown());
        QTRY_VERIFY_WITH_TIMEOUT(screen().barShown(), 10000);
        QVERIFY(!m_overlays->loadingShown());
        QVERIFY(screen().movieViewer()->layer()->movie());
    }

    void viewerThatCannotLoadReleasesTheScreen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("url");
        // The rows differ in where things go wrong: a file that is not there, a page in place of a
        // movie, and a type that has no viewer. The screen must end in the same state for all
        // three.
        QTest::newRow("missing movie") << u"swf"_s << u"hareketli/yok.swf"_s;
        QTest::newRow("damaged movie") << u"swf"_s << u"sayfalar/cozum-7.html"_s;
        QTest::newRow("unknown kind") << u"slides"_s << u"sayfalar/cozum-7.html"_s;
    }
    void viewerThatCannotLoadReleasesTheScreen()
    {
        QFETCH(QString, kind);
        QFETCH(QString, url);
        QJsonObject q{
            {u"id"_s, 77}, {u"nm"_s, u"Soru 77"_s}, {u"solved_type"_s, kind}, {u"url"_s, m_rig->file(url)}};
        // The second question is a link, which gives the step at the end somewhere to go.
        open(0, false, QJsonArray{q, m_source111.value(u"contents"_s).toArray().at(6)});
        QTRY_VERIFY_WITH_TIMEOUT(screen().barShown(), 10000);
        QVERIFY(!m_overlays->loadingShown());
        // The user is told exactly once, and the bar still comes so that the question can be left.
        QCOMPARE(alertTexts().size(), 1);
        QVERIFY(!screen().shareVisible());
        QVERIFY(screen().nextEnabled());
        screen().next();
        QCOMPARE(screen().index(), 1);
    }

    void lateSignalOfATornDownViewerIsIgnored()
    {
        open(8);
        // Guarded, because closing lets go of the viewer, which may be deleted at once or a little
        // later. The late signal is sent only if the object still exists.
        QPointer<LumImageLoader> image = screen().imageViewer();
        screen().next(); // the bar is not there yet: nothing happens
        QCOMPARE(screen().index(), 8);
        screen().closingStarted();
        QVERIFY(!screen().imageViewer());
        if (image)
            image->imageLoaded();
        // Had the signal still been connected to the screen, it would have brought the bar, as it
        // does for a live image.
        QVERIFY(!screen().barShown());
    }

    void localQuestionNeitherLogsNorShares()
    {
        QJsonArray list = m_source111.value(u"contents"_s).toArray();
        QJsonObject q = list.at(6).toObject();
        q.insert(u"local"_s, true);
        // An id used nowhere else in this class, so a count of zero at the end can only concern
        // this question.
        q.insert(u"id"_s, 99007);
        list.replace(6, q);
        open(6, false, list);
        screen().share();
        QCOMPARE(alertTexts(), (QStringList{u"Çevrimdışı modda paylaşım yapamazsınız."_s}));
        QVERIFY(m_share->texts.isEmpty());
        // The next question's log, sent after it, arrives: the local one was never sent.
        screen().previous();
        // Asks for more than zero rather than for one, because other tests open this question too
        // and the server keeps their logs.
        QTRY_VERIFY(views(u"1006"_s) > 0);
        QCOMPARE(views(u"99007"_s), 0);
    }

    void shareTextCarriesPathAndEncodedLink()
    {
        open(11); // "A-12"
        screen().share();
        QCOMPARE(m_share->texts.size(), 1);
        const QStringList lines = m_share->texts[0].split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], u"Mavikuş Yayınları"_s);
        // The names stand here as they are, with the space and the ampersand; only the link on the
        // next line is encoded.
        QCOMPARE(lines[1], u"Matematik/Sayılar & İşlemler/Soru 12"_s);
        QCOMPARE(lines[2], u"https://paylas.mavikus.example/mavikusplumora/share.php?action=open_plumora_app"
                           u"&p=mavikus&app=com.mavikus.cozum&id=A-12"_s);
        // Without a share sheet nothing happens.
        m_share->available = false;
        screen().share();
        QCOMPARE(m_share->texts.size(), 1);
    }

    void uriEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // Characters that structure an address stay as they are, so a whole link can be passed in
        // without breaking its query.
        QTest::newRow("kept") << u"aZ09@-_.!~*'();/?:&=+$,#"_s << u"aZ09@-_.!~*'();/?:&=+$,#"_s;
        // Each letter outside ASCII becomes the bytes of its UTF-8 form, so "ğ" turns into %C4%9F,
        // while the plain "i" stays.
        QTest::newRow("Turkish letters") << u"ğüşiöçİ"_s << u"%C4%9F%C3%BC%C5%9Fi%C3%B6%C3%A7%C4%B0"_s;
        // The percent sign is encoded too, so text that is already encoded would be encoded again:
        // %20 would become %2520.
        QTest::newRow("space, percent, brackets") << u"a b%[]"_s << u"a%20b%25%5B%5D"_s;
    }
    void uriEncoding()
    {
        QFETCH(QString, text);
        QTEST(ScreenSolution::encodeUri(text), "encoded");
    }

    void commentRaisesTheQuestionId()
    {
        open(11);
        QSignalSpy comment(&screen(), &ScreenSolution::openComment);
        screen().comment();
        QCOMPARE(comment.size(), 1);
        QCOMPARE(comment[0][0].toString(), u"A-12"_s);
    }

    void switchesOffHideShareAndComment()
    {
        // Overrides the settings from init after the screen was built but before it opens, so the
        // switches must not be fixed at construction.
        m_rig->configure({{u"STATUS_SHARE"_s, false}, {u"STATUS_COMMENT"_s, false}});
        open(6);
        QVERIFY(screen().barShown());
        QVERIFY(!screen().shareVisible());
        QVERIFY(!screen().commentVisible());
    }

    void turnsResetTheViewers()
    {
        open(8);
        LumImageLoader *image = screen().imageViewer();
        image->imageLoaded();
        image->gestureStep(0, 0, 2, 0, QPointF(100, 100));
        // Makes sure there is a zoom to lose, since the identity check after the turn would
        // otherwise prove nothing.
        QVERIFY(!image->transform().isIdentity());
        // Both signals are sent in the order of a real turn. Unlike an advertisement, the image
        // viewer is kept: the same pointer is read again afterwards.
        Q_EMIT QORStageOrientation::instance()->orientationChanging();
        Q_EMIT QORStageOrientation::instance()->orientationChanged();
        QVERIFY(image->transform().isIdentity());
    }
};

QTEST_MAIN(TestScreenSolution)
#include "tst_screensolution.moc"
