#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "config/texts.h"
#include "contentserver.h"
#include "finger.h"
#include "linkcatcher.h"
#include "net/qorjson.h"
#include "net/requests.h"
#include "overlays/overlays.h"
#include "quicktree.h"
#include "screens/main.h"
#include "screens/screenquestionlist.h"
#include "screens/screensolution.h"
#include "solution/lumimageloader.h"
#include "solution/nativevideo.h"
#include "solution/panelads.h"
#include "solution/solutionlesson.h"
#include "solution/startadvertisement.h"
#include "testpaths.h"

#include <QNetworkAccessManager>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QORPlugin)

using namespace Qt::StringLiterals;

// The whole app on the sample catalogue of the content server, under real input: the start
// advertisement, then every kind of solution from a question list, each photographed into
// build/screenshots/ and checked for what must be on it.
class TestSolutionUi : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContentServer> m_server;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Composition> m_app;
    LinkCatcher m_links;
    QString m_out;

    QQuickWindow *window() const { return m_app->window(); }
    Main *main() const { return m_app->main(); }
    ScreenSolution *solution() const { return m_app->solution(); }
    QQuickItem *item(const char *name) const
    {
        QQuickItem *root = window()->contentItem();
        while (root->parentItem())
            root = root->parentItem();
        return QuickTree::find(root, QString::fromLatin1(name));
    }
    Finger m_finger;
    bool click(QQuickItem *target) { return m_finger.tap(target); }
    bool shoot(const QString &name) { return window()->grabWindow().save(QDir(m_out).filePath(name)); }
    static int countNear(const QImage &image, QColor colour, int tolerance = 30)
    {
        int n = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) <=
                     tolerance;
            }
        return n;
    }
    int views(const QString &id) const
    {
        int n = 0;
        for (const QJsonObject &v : m_server->received(u"views"_s))
            n += v.value(u"id"_s).toString() == id;
        return n;
    }
    // The questions and advertisements of source 111, as the content service lists them.
    QJsonObject m_source111;
    // The question list's open event for the question at row of source 111.
    void openQuestion(int row)
    {
        openList(m_source111.value(u"contents"_s).toArray(), row, m_source111.value(u"ads"_s).toArray());
    }
    void openList(const QJsonArray &list, int row, const QJsonArray &ads)
    {
        if (main()->activeScreen() == u"SCREEN_SOLUTION"_s) {
            QVERIFY(click(item("headerBack")));
            QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_LIST"_s, 5000);
        }
        QTRY_VERIFY(!window()->findChild<QQuickItem *>(u"stack"_s)->property("busy").toBool());
        QVariantMap payload{
            {u"list"_s, list.toVariantList()}, {u"index"_s, row}, {u"ads"_s, ads.toVariantList()}};
        main()->screenOpen(u"SCREEN_QUESTION_LIST"_s, payload);
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_out = QDir(TestPaths::binDir()).absoluteFilePath(u"../screenshots"_s);
        QDir().mkpath(m_out);
        m_server = std::make_unique<ContentServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_fixture = std::make_unique<AppFixture>(QJsonObject{
            {u"BASE"_s, m_server->serviceBase()}, {u"STATUS_SHARE"_s, true}, {u"STATUS_COMMENT"_s, true}});
        QVERIFY(m_fixture->isValid());
        QDesktopServices::setUrlHandler(u"http"_s, &m_links, "open");
        m_app = std::make_unique<Composition>(
            Composition::Options{m_fixture->installDir(), m_fixture->storageDir(), m_fixture->storeFolder(),
                                 nullptr, nullptr, true});
        QVERIFY(m_app->load());
        window()->resize(480, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_LIST"_s, 10000);
        {
            QNetworkAccessManager network;
            auto *json = new QORJSON(&network, Requests::contentList(u"111"_s), true);
            connect(json, &QORJSON::completed, this,
                    [this](const QJsonValue &v) { m_source111 = v.toObject(); });
            json->start();
            QTRY_VERIFY_WITH_TIMEOUT(!m_source111.isEmpty(), 10000);
        }
    }
    void cleanupTestCase()
    {
        m_app.reset();
        QDesktopServices::unsetUrlHandler(u"http"_s);
    }

    void startAdvertisementFirstShows()
    {
        StartAdvertisement *start = m_app->startAdvertisement();
        QTRY_VERIFY_WITH_TIMEOUT(start->panel(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item("adClose"), 10000);
        QTest::qWait(400); // the pop-up's fade-in, for the picture only
        QVERIFY(shoot(u"start-advertisement.png"_s));
        QVERIFY(click(item("adClose")));
        QTRY_VERIFY(!start->panel());
        QTRY_VERIFY(!item("panelADS"));
    }

    void drawnLessonWithItsBar()
    {
        openQuestion(0);
        QTRY_VERIFY_WITH_TIMEOUT(solution()->barShown(), 20000);
        QTRY_VERIFY(item("previousButton"));
        QCOMPARE(item("previousButton")->property("text").toString(), u"Önceki Soru"_s);
        QVERIFY(!item("previousButton")->isEnabled());
        QCOMPARE(item("nextButton")->property("text").toString(), u"Soru 2"_s);
        QVERIFY(item("nextButton")->isEnabled());
        QVERIFY(item("shareButton") && item("commentButton"));
        QTRY_COMPARE(views(u"1001"_s), 1);
        const QJsonArray os = m_server->received(u"views"_s).last().value(u"os"_s).toArray();
        QCOMPARE(os.size(), 2);
        QVERIFY(os[1].toString().startsWith(u"Mobil/"_s));
        QTRY_VERIFY_WITH_TIMEOUT(item("panelView"), 5000);
        QTest::qWait(1500); // lets the lesson draw for a moment before the picture
        QVERIFY(shoot(u"solution-lesson.png"_s));
    }

    void imageAdvertisementShowsFiveSecondsBeforeTheLesson()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(click(item("nextButton")));
        QTRY_VERIFY(solution()->ad());
        QTRY_VERIFY_WITH_TIMEOUT(item("adClose"), 5000);
        QTest::qWait(400); // the pop-up's fade-in, for the picture only
        QVERIFY(shoot(u"solution-advertisement.png"_s));
        QTRY_COMPARE_WITH_TIMEOUT(solution()->viewerKind(), u"tamiro"_s, 8000);
        QVERIFY(clock.elapsed() >= 5000);
        QVERIFY(!item("panelADS"));
        QTRY_VERIFY_WITH_TIMEOUT(solution()->barShown(), 20000);
        QCOMPARE(item("previousButton")->property("text").toString(), u"Soru 1"_s);
    }

    void linkOpensOnceAfterItShows()
    {
        openQuestion(6);
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY(item("videoPlaceholder"));
        QCOMPARE(item("videoPlaceholderLabel")->property("text").toString(), u"İZLE"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_links.links.size(), 1, 3000);
        QVERIFY(clock.elapsed() >= 750);
        QCOMPARE(m_links.links[0], m_server->fileUrl(u"sayfalar/cozum-7.html"_s));
        QVERIFY(shoot(u"solution-link.png"_s));
        QTest::qWait(1000); // proves an absence: it opened once
        QCOMPARE(m_links.links.size(), 1);
        QVERIFY(click(item("videoPlaceholder")));
        QTRY_COMPARE(m_links.links.size(), 2);
    }

    void imageZoomsAndGoesFullScreen()
    {
        openQuestion(8); // its advertisement has a close button and no time
        QTRY_VERIFY_WITH_TIMEOUT(item("adClose"), 8000);
        QVERIFY(click(item("adClose")));
        QTRY_VERIFY_WITH_TIMEOUT(solution()->barShown(), 10000);
        LumImageLoader *viewer = solution()->imageViewer();
        QVERIFY(viewer);
        QTRY_VERIFY_WITH_TIMEOUT(!window()->findChild<QQuickItem *>(u"stack"_s)->property("busy").toBool(),
                                 5000);
        QQuickItem *area = item("pictureArea");
        QVERIFY(area);
        // Two fingers spreading to twice the size about the area's centre.
        viewer->gestureStep(0, 0, 2, 0, QPointF(area->width() / 2, area->height() / 2));
        QTRY_COMPARE(area->mapToScene(QPointF(area->width(), 0)).x() - area->mapToScene(QPointF()).x(),
                     2 * area->width());
        QVERIFY(shoot(u"solution-image-zoomed.png"_s));
        QCOMPARE(item("fullScreenButton")->property("text").toString(), u"TAM EKRAN"_s);
        QVERIFY(click(item("fullScreenButton")));
        QTRY_VERIFY(viewer->fullScreen());
        QVERIFY(viewer->transform().isIdentity());
        QTRY_COMPARE(item("fullScreenButton")->property("text").toString(), u"KAPAT"_s);
        QTRY_COMPARE(item("imageViewer")->width(), qreal(window()->width()));
        QTest::qWait(400); // the pop-up's fade-in, for the picture only
        const QImage full = window()->grabWindow();
        QVERIFY(full.save(QDir(m_out).filePath(u"solution-image-fullscreen.png"_s)));
        // The solution's ink (the publisher colour of its text) on the full-screen picture.
        QVERIFY(countNear(full, QColor(0x2E7D9A)) > 200);
        // The back key in full screen only leaves full screen.
        solution()->back();
        QTRY_VERIFY(!viewer->fullScreen());
        QCOMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
    }

    // Image solutions the app must not show: one that decodes past the picture limit (69 MB of grey)
    // and a local file named by its address. The viewer fails, the bar comes, the area stays empty.
    void imageSolutionsNotShown_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("past the picture limit") << false;
        QTest::newRow("local file") << true;
    }
    void imageSolutionsNotShown()
    {
        QFETCH(bool, local);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"files/buyuk"_s) && QDir(dir.path()).mkpath(u"data"_s));
        std::unique_ptr<ContentServer> other;
        QString url;
        QColor ink;
        if (local) {
            url = QUrl::fromLocalFile(ContentServer::sampleContentDir() + u"/files/cozumler/soru-9.png"_s)
                      .toString();
            ink = QColor(0x2E7D9A);
        } else {
            QImage grey(8300, 8300, QImage::Format_Grayscale8);
            grey.fill(QColor(128, 128, 128));
            QVERIFY(grey.save(dir.filePath(u"files/buyuk/resim.png"_s), "PNG"));
            const QDir sample(ContentServer::sampleContentDir() + u"/data"_s);
            for (const QString &f : sample.entryList(QDir::Files))
                QVERIFY(QFile::copy(sample.filePath(f), dir.filePath(u"data/"_s + f)));
            other = std::make_unique<ContentServer>(dir.path());
            QVERIFY2(other->isRunning(), qPrintable(other->errorString()));
            url = other->fileUrl(u"buyuk/resim.png"_s).toString();
            ink = QColor(128, 128, 128);
        }
        const QJsonObject question{
            {u"id"_s, 9901}, {u"nm"_s, u"Soru X"_s}, {u"solved_type"_s, u"image"_s}, {u"url"_s, url}};
        openList(QJsonArray{question}, 0, QJsonArray());
        QTRY_VERIFY_WITH_TIMEOUT(solution()->barShown(), 20000);
        QVERIFY(solution()->imageViewer());
        QVERIFY(solution()->imageViewer()->hasFailed());
        QTRY_VERIFY(!window()->findChild<QQuickItem *>(u"stack"_s)->property("busy").toBool());
        // The viewer's failure alert, closed as the student would.
        QTRY_VERIFY(item("alertButton"));
        QVERIFY(QMetaObject::invokeMethod(item("alertButton"), "clicked"));
        QTRY_VERIFY(!item("alert") || !item("alert")->isVisible());
        QTest::qWait(400); // the alert's fade-out, for the picture only
        const QImage shot = window()->grabWindow();
        QVERIFY(shot.save(QDir(m_out).filePath(local ? u"solution-image-local-refused.png"_s
                                                     : u"solution-image-too-large.png"_s)));
        QQuickItem *area = item("pictureArea");
        QVERIFY(area);
        const QRectF bounds = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
        const qreal dpr = shot.devicePixelRatio();
        const QImage picture = shot.copy(QRectF(bounds.topLeft() * dpr, bounds.size() * dpr).toRect());
        QVERIFY(picture.width() > 100 && picture.height() > 100);
        QCOMPARE(countNear(picture, ink, 6), 0);
    }

    void movieOnItsLayer()
    {
        openQuestion(7);
        QTRY_VERIFY_WITH_TIMEOUT(solution()->barShown(), 10000);
        QTRY_VERIFY(item("movieLayer"));
        QTest::qWait(500); // a few of the movie's frames
        const QImage shot = window()->grabWindow();
        QVERIFY(shot.save(QDir(m_out).filePath(u"solution-movie.png"_s)));
        QVERIFY(countNear(shot, Qt::white) > 1000);
    }

    void videoAfterItsAdvertisement()
    {
        openQuestion(4); // its advertisement is an 8-second video without a close button
        QTRY_VERIFY(solution()->ad());
        QTRY_VERIFY_WITH_TIMEOUT(solution()->ad() && solution()->ad()->isReady(), 10000);
        QVERIFY(!item("adClose"));
        QTest::qWait(500);
        QVERIFY(shoot(u"solution-video-advertisement.png"_s));
        QTRY_COMPARE_WITH_TIMEOUT(solution()->viewerKind(), u"native"_s, 12000);
        QCOMPARE(item("videoPlaceholderLabel")->property("text").toString(), u"Yükleniyor"_s);
        QTRY_VERIFY_WITH_TIMEOUT(item("nativeVideoView"), 3000);
        QQuickItem *video = item("nativeVideoView");
        QQuickItem *placeholder = item("videoPlaceholder");
        QCOMPARE(video->mapToScene(QPointF()), placeholder->mapToScene(QPointF()));
        QCOMPARE(video->width(), placeholder->width());
        QTest::qWait(1500); // some frames of the video
        QVERIFY(shoot(u"solution-video.png"_s));
        // Its full-screen button names its state as the lesson player's does: "fullscreen-off",
        // the glyph that offers to enter.
        QQuickItem *full = item("nativeVideoFullScreen");
        QVERIFY(full);
        const QQuickItem *icon = full->property("contentItem").value<QQuickItem *>();
        QVERIFY(icon);
        QCOMPARE(icon->property("name").toString(), u"fullscreen-off"_s);
        QCOMPARE(icon->property("text").toString(), QString(QChar(0xe5d0)));
        // Leaving the question takes the view away.
        QVERIFY(click(item("headerBack")));
        QTRY_VERIFY(!item("nativeVideoView"));
    }

    void lastQuestionDisablesNext()
    {
        openQuestion(11);
        QTRY_VERIFY_WITH_TIMEOUT(solution()->barShown(), 20000);
        QCOMPARE(item("nextButton")->property("text").toString(), u"Sonraki Soru"_s);
        QVERIFY(!item("nextButton")->isEnabled());
        QCOMPARE(item("previousButton")->property("text").toString(), u"Soru 11"_s);
        // Soru 11 has no narration: the step is refused with its alert.
        QVERIFY(click(item("previousButton")));
        QTRY_VERIFY(!m_app->overlays()->alerts().isEmpty());
        QCOMPARE(solution()->index(), 11);
        QVERIFY(shoot(u"solution-step-refused.png"_s));
    }
    // Last: the turns leave the pop-up layer's dimming behind (see the report).
    void startAdvertisementAndItsTurns()
    {
        // The start check's advertisement once more, as the check's reply gave it.
        m_links.links.clear();
        StartAdvertisement *start = m_app->startAdvertisement();
        QVERIFY(!main()->startAdvertisement().isEmpty());
        start->show(main()->startAdvertisement());
        QVERIFY(start->panel());
        QPointer<PanelADS> first = start->panel();
        QTRY_VERIFY_WITH_TIMEOUT(item("adClose"), 10000);
        // A turn of the device shows it again from its beginning.
        window()->resize(800, 480);
        QTRY_VERIFY(start->panel() && start->panel() != first);
        QTRY_VERIFY_WITH_TIMEOUT(item("adClose"), 10000);
        QTest::qWait(400); // the pop-up's fade-in, for the picture only
        QVERIFY(shoot(u"start-advertisement-landscape.png"_s));
        // A tap on it opens the advertiser's page and it stays; its close button ends it.
        QVERIFY(click(item("panelADS")));
        QTRY_COMPARE(m_links.links.size(), 1);
        QCOMPARE(m_links.links[0], m_server->fileUrl(u"sayfalar/kampanya.html"_s));
        QVERIFY(start->panel());
        QVERIFY(click(item("adClose")));
        QTRY_VERIFY(!start->panel());
        QTRY_VERIFY(!item("panelADS"));
        m_links.links.clear();
        window()->resize(480, 800);
        // Once done, a turn brings nothing back.
        QVERIFY(!start->panel());
    }

    // One back key on the solution screen goes back one screen: the question list under it, active
    // by the key's release, must not close as well.
    // A lesson whose files fail while streaming, or whose document cannot be read, closes the
    // solution screen and leaves the error alert up over the list.
    void failedLessonShowsTheAlert_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("fault");
        QTest::newRow("dropped") << u"/files/lessons/"_s << int(ContentServer::Drop);
        QTest::newRow("narration cut short") << u"/files/lessons/kisa.mp3"_s << int(ContentServer::Short);
        QTest::newRow("document not a lesson") << u"/files/lessons/kisa.xml"_s << int(ContentServer::Garbage);
    }
    void failedLessonShowsTheAlert()
    {
        QFETCH(QString, target);
        QFETCH(int, fault);
        for (int id : m_app->overlays()->alerts())
            m_app->overlays()->alertClosed(id);
        QTRY_VERIFY(!item("alertMessage") || !item("alertMessage")->isVisible());
        QVERIFY(m_server->setFault(target, ContentServer::Fault(fault)));
        openQuestion(0);
        QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_LIST"_s, 20000);
        m_server->clearFaults();
        QTRY_VERIFY(!m_app->overlays()->alerts().isEmpty());
        QTRY_VERIFY(item("alertMessage") && item("alertMessage")->isVisible());
        QQuickItem *message = item("alertMessage");
        QCOMPARE(message->property("text").toString(), Texts::ALERT_ERROR);
        // On the screen: the message's place holds its text's dark pixels once it has faded in.
        const QRect place = message->mapRectToScene(message->boundingRect()).toRect();
        auto inked = [&] {
            const QImage shot = window()->grabWindow();
            const qreal dpr = shot.devicePixelRatio();
            int n = 0;
            for (int y = int(place.top() * dpr); y < int(place.bottom() * dpr); ++y)
                for (int x = int(place.left() * dpr); x < int(place.right() * dpr); ++x)
                    n += shot.pixelColor(x, y).value() < 110;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(inked() > 100, 5000);
        QVERIFY(shoot(u"solution-failed-lesson-%1.png"_s.arg(
            QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));
        QVERIFY(click(item("alertButton")));
        QTRY_VERIFY(m_app->overlays()->alerts().isEmpty());
    }

    void backKeyGoesBackOneScreen()
    {
        auto idle = [this] {
            return !window()->findChild<QQuickItem *>(u"stack"_s)->property("busy").toBool();
        };
        if (main()->activeScreen() == u"SCREEN_SOLUTION"_s) {
            QVERIFY(click(item("headerBack")));
            QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_LIST"_s, 5000);
        }
        QTRY_VERIFY(idle());
        main()->screenOpen(u"SCREEN_LIST"_s, QVariantMap{{u"id"_s, 111}, {u"nm"_s, u"1. Ünite"_s}});
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s);
        QTRY_VERIFY(idle());
        QVariantMap payload{{u"list"_s, m_source111.value(u"contents"_s).toArray().toVariantList()},
                            {u"index"_s, 2}};
        main()->screenOpen(u"SCREEN_QUESTION_LIST"_s, payload);
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
        QTRY_VERIFY(idle());
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s);
        QTRY_VERIFY(idle());
        QTest::qWait(300); // nothing further may follow
        QCOMPARE(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s);
    }

    // The lesson's keys reach the player through the screen's one key handler, and no key that the
    // player takes also goes back.
    void lessonKeysTakeNoBackKey()
    {
        openQuestion(0);
        QTRY_VERIFY_WITH_TIMEOUT(solution()->lesson() && solution()->lesson()->panel(), 20000);
        PanelTamiroVideo *panel = solution()->lesson()->panel();
        QTRY_VERIFY_WITH_TIMEOUT(panel->isStarted(), 10000);
        QTRY_VERIFY(item("panelView"));
        QTRY_VERIFY(!window()->findChild<QQuickItem *>(u"stack"_s)->property("busy").toBool());
        window()->requestActivate();
        QTest::keyClick(window(), Qt::Key_F);
        QVERIFY(panel->fullScreen());
        QTest::keyClick(window(), Qt::Key_Space);
        QVERIFY(panel->paused());
        // In full screen Escape only leaves it.
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(!panel->fullScreen());
        QCoreApplication::processEvents();
        QCOMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
        QTest::keyClick(window(), Qt::Key_Space);
        QVERIFY(!panel->paused());
        // Outside it, Escape is the back key.
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s);
    }
};

int main(int argc, char *argv[])
{
    return runAppSuite<TestSolutionUi>(argc, argv, true);
}
#include "tst_solutionui.moc"
