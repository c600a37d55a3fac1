#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "contentserver.h"
#include "finger.h"
#include "linkcatcher.h"
#include "pixelprobe.h"
#include "player/paneltamirovideo.h"
#include "quicktree.h"
#include "screens/main.h"
#include "screens/screensolution.h"
#include "solution/lumimageloader.h"
#include "solution/lumswf.h"
#include "solution/nativevideo.h"
#include "solution/panelads.h"
#include "solution/solutionlesson.h"
#include "solution/startadvertisement.h"
#include "testpaths.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantList>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QORPlugin)

using namespace Qt::StringLiterals;

namespace {
const QColor publisherColour(0x2E7D9A); // the sample publisher's COLOR
const QColor buttonGrey(0xEEEEEE);      // the viewers' "TAM EKRAN" / "KAPAT" button
} // namespace

// The road a student takes through the whole app on the sample content: down the catalogue to a
// question, every kind of solution, full screen and back, the comment screen and back, the next
// question. After each step the picture is taken (build/screenshots/road-*.png) and checked for
// what must show on it. The suite also runs at a device pixel ratio of 1.25.
class TestSolutionRoad : public QObject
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
    QQuickItem *top() const { return QuickTree::top(*m_app); }
    QQuickItem *item(const QString &name) const { return QuickTree::find(top(), name); }
    QQuickItem *text(const QString &t) const { return QuickTree::withText(top(), t); }
    bool settled() const { return QuickTree::settled(*m_app); }
    Finger m_finger;
    bool tap(QQuickItem *target) { return m_finger.tap(target); }
    // The picture, kept under name for a look by eye.
    QImage shoot(const QString &name)
    {
        QImage picture = window()->grabWindow();
        picture.save(QDir(m_out).filePath(u"road-%1%2.png"_s.arg(name, m_suffix)));
        return picture;
    }
    QString m_suffix;
    int views(const QString &id) const
    {
        int n = 0;
        for (const QJsonObject &v : m_server->received(u"views"_s))
            n += v.value(u"id"_s).toString() == id;
        return n;
    }
    // The pop-up's fade-in and the screens' transitions come to rest before a picture.
    void rest()
    {
        QVERIFY(settled());
        QTest::qWait(450); // the pop-ups' 300 ms fade, for the picture only
    }
    // Back from the solution screen to the question list.
    void backToQuestions()
    {
        QVERIFY(tap(item(u"headerBack"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s, 5000);
        QVERIFY(settled());
    }
    void openRow(const QString &name)
    {
        QTRY_VERIFY_WITH_TIMEOUT(text(name), 10000);
        QVERIFY(settled());
        QVERIFY(tap(text(name)));
    }
    // The viewer's picture area shows something other than its white ground.
    static void checkInk(const QImage &picture, QQuickItem *area, qreal atLeast, const char *what)
    {
        QVERIFY2(area, what);
        const qreal ink = PixelProbe::shareInk(picture, PixelProbe::rectOf(area, picture), Qt::white);
        QVERIFY2(ink >= atLeast, qPrintable(u"%1: %2 of the area inked"_s.arg(QLatin1String(what)).arg(ink)));
    }
    // The button reads label and is drawn in its grey over its whole width.
    void checkFullButton(const QImage &picture, const QString &label)
    {
        QQuickItem *button = item(u"fullScreenButton"_s);
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), label);
        const QRect r = PixelProbe::rectOf(button, picture);
        QVERIFY2(r.height() > 20, "the button is on the picture");
        QVERIFY2(PixelProbe::shareNear(picture, r, buttonGrey, 12) > 0.6, "the button's grey");
        const QRect text =
            PixelProbe::textRectOf(qvariant_cast<QQuickItem *>(button->property("contentItem")), picture);
        QVERIFY2(PixelProbe::shareInk(picture, text, buttonGrey, 90) > 0.1, "the button's label");
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_suffix = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                       ? u"@"_s + QString::fromLocal8Bit(qgetenv("QT_SCALE_FACTOR"))
                       : QString();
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
        // The start advertisement comes first; its close button ends it.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->startAdvertisement()->panel(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"adClose"_s), 10000);
        QVERIFY(tap(item(u"adClose"_s)));
        QTRY_VERIFY(!item(u"panelADS"_s));
    }
    void cleanupTestCase()
    {
        m_app.reset();
        QDesktopServices::unsetUrlHandler(u"http"_s);
    }

    void downTheCatalogueToTheQuestions()
    {
        const QStringList levels{u"LGS Hazırlık Serisi"_s, u"8. Sınıf Matematik Soru Bankası"_s,
                                 u"1. Ünite: Çarpanlar ve Katlar"_s};
        for (const QString &level : levels) {
            QTRY_VERIFY_WITH_TIMEOUT(text(level), 10000);
            rest();
            const QImage picture = shoot(u"catalogue-"_s + QString::number(levels.indexOf(level)));
            // The row's name is drawn where its label is.
            const QRect row = PixelProbe::textRectOf(text(level), picture);
            QVERIFY2(PixelProbe::shareInk(picture, row, QColor(0xFAFAFA), 120) > 0.05, qPrintable(level));
            openRow(level);
        }
        QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(text(u"Soru 1"_s), 10000);
        rest();
        const QImage picture = shoot(u"questions"_s);
        QVERIFY(PixelProbe::shareInk(picture, PixelProbe::textRectOf(text(u"Soru 1"_s), picture),
                                     QColor(0xFAFAFA), 120) > 0.05);
    }

    // A paused lesson, the comment screen above it and back: the same lesson, still paused, at the
    // same place, no second view log.
    void lessonKeepsItsStateAcrossTheCommentScreen()
    {
        openRow(u"Soru 1"_s);
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
        QTRY_VERIFY_WITH_TIMEOUT(solution()->barShown(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(solution()->lesson() && solution()->lesson()->panel(), 10000);
        QPointer<SolutionLesson> lesson = solution()->lesson();
        QPointer<PanelTamiroVideo> panel = lesson->panel();
        QTRY_VERIFY_WITH_TIMEOUT(panel->progress() > 0.02, 10000);
        panel->setPaused(true);
        QVERIFY(panel->paused());
        rest();
        const QImage before = shoot(u"lesson-paused"_s);
        checkInk(before, item(u"panelView"_s), 0.05, "the lesson");
        QVERIFY(PixelProbe::shareNear(before, PixelProbe::rectOf(item(u"solutionBar"_s), before),
                                      publisherColour, 40) > 0.5);
        const qreal progress = panel->progress();
        QTRY_COMPARE(views(u"1001"_s), 1);

        QVERIFY(tap(item(u"commentButton"_s)));
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_COMMENT"_s);
        rest();
        const QImage comment = shoot(u"comment"_s);
        QVERIFY(item(u"commentText"_s));
        QVERIFY(PixelProbe::shareInk(comment, PixelProbe::rectOf(item(u"commentSend"_s), comment),
                                     QColor(0xFAFAFA), 60) > 0.05);
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
        rest();
        const QImage after = shoot(u"lesson-after-comment"_s);

        QVERIFY(lesson && solution()->lesson() == lesson);
        QVERIFY(panel && lesson->panel() == panel);
        QVERIFY(panel->paused());
        QCOMPARE(panel->progress(), progress);
        QCOMPARE(solution()->title(), u"Soru 1"_s);
        QCOMPARE(views(u"1001"_s), 1);
        // The same picture: the paused lesson, its bar and the header.
        QVERIFY(PixelProbe::shareChanged(before, after, before.rect()) < 0.02);
    }

    // The movie in its place, over the whole screen, and back by "KAPAT".
    void movieGoesFullScreenAndBack()
    {
        backToQuestions();
        openRow(u"Soru 8"_s);
        QTRY_VERIFY_WITH_TIMEOUT(solution()->barShown(), 10000);
        QPointer<LumSWF> movie = solution()->movieViewer();
        QVERIFY(movie);
        QTRY_VERIFY(item(u"movieLayer"_s));
        rest();
        const QImage placed = shoot(u"movie"_s);
        QQuickItem *layer = item(u"movieLayer"_s);
        QQuickItem *area = item(u"pictureArea"_s);
        QCOMPARE(layer->mapRectToScene(QRectF(0, 0, layer->width(), layer->height())),
                 area->mapRectToScene(QRectF(0, 0, area->width(), area->height())));
        checkInk(placed, area, 0.02, "the movie");
        checkFullButton(placed, u"TAM EKRAN"_s);

        QVERIFY(tap(item(u"fullScreenButton"_s)));
        QTRY_VERIFY(movie->fullScreen());
        rest();
        const QImage full = shoot(u"movie-fullscreen"_s);
        // The layer lies on the area at rest: from the window's corner, above "KAPAT".
        const QRectF layerRect = layer->mapRectToScene(QRectF(0, 0, layer->width(), layer->height()));
        const QQuickItem *close = item(u"fullScreenButton"_s);
        const QRectF closeRect = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
        QCOMPARE(layerRect.topLeft(), QPointF(0, 0));
        QCOMPARE(layerRect.width(), qreal(window()->width()));
        QCOMPARE(layerRect.bottom(), closeRect.top());
        // "KAPAT" sits at the window's bottom edge: no cut-out, no inset.
        QCOMPARE(closeRect.bottom(), qreal(window()->height()));
        checkFullButton(full, u"KAPAT"_s);
        checkInk(full, item(u"pictureArea"_s), 0.02, "the movie in full screen");

        QVERIFY(tap(item(u"fullScreenButton"_s)));
        QTRY_VERIFY(!movie->fullScreen());
        rest();
        const QImage back = shoot(u"movie-back"_s);
        QVERIFY(item(u"movieViewer"_s));
        checkFullButton(back, u"TAM EKRAN"_s);
        QCOMPARE(layer->mapRectToScene(QRectF(0, 0, layer->width(), layer->height())),
                 area->mapRectToScene(QRectF(0, 0, area->width(), area->height())));
        checkInk(back, area, 0.02, "the movie back in its place");
    }

    // The next question's advertisement, then the image; full screen and back by Escape; the comment
    // screen and back keeps the stepped-to question.
    void nextQuestionImageFullScreenAndComment()
    {
        QVERIFY(tap(item(u"nextButton"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(item(u"adClose"_s), 10000);
        QVERIFY(tap(item(u"adClose"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(solution()->barShown(), 10000);
        QCOMPARE(solution()->title(), u"Soru 9"_s);
        QPointer<LumImageLoader> image = solution()->imageViewer();
        QVERIFY(image);
        rest();
        const QImage placed = shoot(u"image"_s);
        QQuickItem *area = item(u"pictureArea"_s);
        checkInk(placed, area, 0.005, "the image");
        QVERIFY(PixelProbe::shareNear(placed, PixelProbe::rectOf(area, placed), publisherColour, 60) > 0.002);
        checkFullButton(placed, u"TAM EKRAN"_s);
        // Every control label of the screen is bold: header, viewer, bottom bar.
        const QStringList plain = QuickTree::plainButtonLabels(top());
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QLatin1Char('|'))));

        QVERIFY(tap(item(u"fullScreenButton"_s)));
        QTRY_VERIFY(image->fullScreen());
        rest();
        const QImage full = shoot(u"image-fullscreen"_s);
        checkFullButton(full, u"KAPAT"_s);
        const QQuickItem *close = item(u"fullScreenButton"_s);
        QCOMPARE(close->mapRectToScene(QRectF(0, 0, close->width(), close->height())).bottom(),
                 qreal(window()->height()));
        checkInk(full, item(u"pictureArea"_s), 0.005, "the image in full screen");

        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!image->fullScreen());
        QCOMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
        rest();
        const QImage back = shoot(u"image-back"_s);
        checkFullButton(back, u"TAM EKRAN"_s);
        QVERIFY(PixelProbe::shareChanged(placed, back, placed.rect()) < 0.02);

        const int viewsBefore = views(u"1009"_s);
        QVERIFY(tap(item(u"commentButton"_s)));
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_COMMENT"_s);
        QVERIFY(settled());
        QVERIFY(tap(item(u"commentClose"_s)));
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
        rest();
        const QImage returned = shoot(u"image-after-comment"_s);
        QCOMPARE(solution()->title(), u"Soru 9"_s);
        QVERIFY(image && solution()->imageViewer() == image);
        QVERIFY(!solution()->ad());
        QVERIFY(!item(u"panelADS"_s));
        QCOMPARE(views(u"1009"_s), viewsBefore);
        QVERIFY(PixelProbe::shareChanged(placed, returned, placed.rect()) < 0.02);
    }

    void linkShowsItsPlaceholder()
    {
        backToQuestions();
        openRow(u"Soru 7"_s);
        QTRY_VERIFY(item(u"videoPlaceholder"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_links.links.size(), 1, 3000);
        rest();
        const QImage picture = shoot(u"link"_s);
        QQuickItem *placeholder = item(u"videoPlaceholder"_s);
        QCOMPARE(item(u"videoPlaceholderLabel"_s)->property("text").toString(), u"İZLE"_s);
        // The play icon in its rose tint.
        QVERIFY(PixelProbe::shareNear(picture, PixelProbe::rectOf(placeholder, picture), QColor(0xD8737F),
                                      40) > 0.005);
    }

    // The video on its placeholder at its place and size; after a tap on its controls the keys
    // still reach the screen: Escape leaves the video's full screen, then the screen.
    void videoSitsOnItsPlaceholderAndKeysReachTheScreen()
    {
        backToQuestions();
        openRow(u"Soru 5"_s);
        QTRY_VERIFY(solution()->ad());
        QTRY_COMPARE_WITH_TIMEOUT(solution()->viewerKind(), u"native"_s, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"nativeVideoView"_s), 3000);
        QQuickItem *video = item(u"nativeVideoView"_s);
        QQuickItem *placeholder = item(u"videoPlaceholder"_s);
        const QRectF placeholderRect =
            placeholder->mapRectToScene(QRectF(0, 0, placeholder->width(), placeholder->height()));
        QTRY_VERIFY(qAbs(video->mapToScene(QPointF()).x() - placeholderRect.x()) < 1);
        QVERIFY(qAbs(video->mapToScene(QPointF()).y() - placeholderRect.y()) < 1);
        QVERIFY(qAbs(video->width() - placeholderRect.width()) < 1);
        QVERIFY(qAbs(video->height() - placeholderRect.height()) < 1);
        QTest::qWait(1000); // some frames of the video, for the picture
        const QImage picture = shoot(u"video"_s);
        // The header stays uncovered: its back arrow is drawn.
        QQuickItem *back = item(u"headerBack"_s);
        QVERIFY(video->mapToScene(QPointF()).y() >= back->mapToScene(QPointF(0, back->height())).y() - 1);
        QVERIFY(PixelProbe::shareNear(picture, PixelProbe::rectOf(video, picture), Qt::black, 60) > 0.1);

        QVERIFY(tap(item(u"nativeVideoPlay"_s)));
        QVERIFY(tap(item(u"nativeVideoFullScreen"_s)));
        QTRY_VERIFY(solution()->nativeVideo()->fullScreen());
        QTRY_COMPARE(video->width(), qreal(window()->contentItem()->width()));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!solution()->nativeVideo()->fullScreen());
        QCOMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
        QTRY_VERIFY(qAbs(video->width() - placeholderRect.width()) < 1);
        QVERIFY(tap(item(u"nativeVideoPlay"_s)));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s);
        QTRY_VERIFY(!item(u"nativeVideoView"_s));
    }

    // A long name is wrapped over as many lines as it takes; the header grows and every line shows.
    void longTitleShowsWhole()
    {
        QVERIFY(settled());
        const QString name =
            u"Soru 9: Üslü ifadelerde çarpma ve bölme kurallarını kullanarak sonucu bulunuz"_s;
        QJsonObject record{{u"id"_s, 1009},
                           {u"nm"_s, name},
                           {u"solved_type"_s, u"image"_s},
                           {u"url"_s, m_server->fileUrl(u"cozumler/soru-9.png"_s).toString()}};
        main()->screenOpen(u"SCREEN_QUESTION_LIST"_s,
                           QVariantMap{{u"list"_s, QVariantList{record.toVariantMap()}}, {u"index"_s, 0}});
        QTRY_COMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
        QTRY_VERIFY_WITH_TIMEOUT(solution()->barShown(), 10000);
        rest();
        const QImage picture = shoot(u"long-title"_s);
        QQuickItem *title = item(u"headerTitle"_s);
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), name);
        QVERIFY(title->property("lineCount").toInt() >= 2);
        // The whole text lies inside the header, and each line carries ink.
        QVERIFY(title->property("contentHeight").toReal() <= title->height());
        const QRect text = PixelProbe::textRectOf(title, picture);
        const int lines = title->property("lineCount").toInt();
        for (int i = 0; i < lines; ++i) {
            const QRect line(text.x(), text.y() + text.height() * i / lines, text.width(),
                             text.height() / lines);
            QVERIFY2(PixelProbe::shareInk(picture, line, Qt::white, 120) > 0.03,
                     qPrintable(QString::number(i)));
        }
        // The picture starts below the grown header.
        QQuickItem *area = item(u"pictureArea"_s);
        QVERIFY(area->mapToScene(QPointF()).y() >= title->mapToScene(QPointF(0, title->height())).y());
    }
};

int main(int argc, char *argv[])
{
    return runAppSuite<TestSolutionRoad>(argc, argv, true);
}
#include "tst_solutionroad.moc"
