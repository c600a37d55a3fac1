#include "appfixture.h"
#include "appsuitemain.h"
#include "audio/qorsound.h"
#include "composition.h"
#include "contentserver.h"
#include "pixelprobe.h"
#include "player/lessonresume.h"
#include "player/paneltamirovideo.h"
#include "quicktree.h"
#include "screens/main.h"
#include "screens/screenlist.h"
#include "screens/screenquestionlist.h"
#include "screens/screensolution.h"
#include "solution/solutionlesson.h"
#include "solution/startadvertisement.h"
#include "store/watchhistory.h"
#include "testpaths.h"
#include "theme/qortheme.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QORPlugin)

using namespace Qt::StringLiterals;

// The student's history through the whole app on the content server: a lesson left half-way and
// one watched to the end show on the question list, and after a restart of the app (same data
// folder, a real SQLite file) the half-watched one opens where it was left.
class TestWatchedRoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContentServer> m_server;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Composition> m_app;
    QString m_out;

    bool start()
    {
        m_app = std::make_unique<Composition>(
            Composition::Options{m_fixture->installDir(), m_fixture->storageDir(), m_fixture->storeFolder(),
                                 nullptr, nullptr, true});
        if (!m_app->load())
            return false;
        m_app->window()->resize(480, 800);
        if (!QTest::qWaitForWindowExposed(m_app->window()))
            return false;
        // The start advertisement comes first at every start; closed as the student would.
        StartAdvertisement *ad = m_app->startAdvertisement();
        return QTest::qWaitFor([&] { return ad->panel() && QuickTree::named(*m_app, u"adClose"_s); },
                               10000) &&
               QuickTree::click(*m_app, u"adClose"_s) && QTest::qWaitFor([&] { return !ad->panel(); }, 5000);
    }
    // Down the sample catalogue to the first unit's questions (source 111).
    void toTheQuestions()
    {
        ScreenList *list = m_app->screenList();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->main()->activeScreen(), u"SCREEN_LIST"_s, 10000);
        for (int level = 0; level < 3; ++level) {
            QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->model()->rowCount() > 0, 10000);
            QVERIFY(QuickTree::settled(*m_app));
            list->select(0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_app->main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s, 10000);
        ScreenQuestionList *questions = m_app->questionList();
        QTRY_VERIFY_WITH_TIMEOUT(questions->model()->rowCount() >= 4 && !questions->busy(), 10000);
        QVERIFY(QuickTree::settled(*m_app));
    }
    // Opens the question at row and waits for its lesson to play.
    PanelTamiroVideo *open(int row)
    {
        m_app->questionList()->select(row);
        ScreenSolution *solution = m_app->solution();
        if (!QTest::qWaitFor(
                [&] {
                    // Started, and its document read: a seek before that has nothing to seek in.
                    return solution->lesson() && solution->lesson()->panel() &&
                           solution->lesson()->panel()->isStarted() &&
                           !solution->lesson()->panel()->loading();
                },
                20000))
            return nullptr;
        return solution->lesson()->panel();
    }
    void back()
    {
        QVERIFY(QuickTree::settled(*m_app));
        m_app->solution()->back();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s, 5000);
        QVERIFY(QuickTree::settled(*m_app));
    }
    // The row of the question list whose name is name: its label's box.
    QQuickItem *rowOf(const QString &name) const
    {
        QQuickItem *label = QuickTree::withText(QuickTree::current(*m_app), name);
        return label ? label->parentItem() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_out = QDir(TestPaths::binDir()).absoluteFilePath(u"../screenshots"_s);
        QVERIFY(QDir().mkpath(m_out));
        m_server = std::make_unique<ContentServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_fixture = std::make_unique<AppFixture>(QJsonObject{{u"BASE"_s, m_server->serviceBase()}});
        QVERIFY(m_fixture->isValid());
        QVERIFY(start());
    }
    void cleanupTestCase() { m_app.reset(); }

    void marksThenResumeAfterARestart()
    {
        toTheQuestions();
        // "Soru 2" (27 s) left at 15 s by a pause.
        PanelTamiroVideo *panel = open(1);
        QVERIFY(panel);
        panel->seekToTime(15);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->seekPending(), 10000);
        panel->setPaused(true);
        WatchHistory *history = m_app->history();
        QTRY_VERIFY(history->entry(u"1002"_s));
        back();
        // What the pause and the leaving wrote.
        const double left = history->entry(u"1002"_s)->place;
        QVERIFY2(left > 14.5 && left < 16, qPrintable(QString::number(left)));
        // "Soru 1" (13 s) played to its end.
        panel = open(0);
        QVERIFY(panel);
        panel->seekToTime(12.5);
        QTRY_VERIFY_WITH_TIMEOUT(panel->completed(), 15000);
        QTRY_VERIFY(history->entry(u"1001"_s) && history->entry(u"1001"_s)->finished);
        back();

        // The list's marks: a full line and the check for "Soru 1", a line of 15/27 for "Soru 2",
        // nothing for "Soru 3".
        QQuickItem *first = rowOf(u"Soru 1"_s);
        QQuickItem *second = rowOf(u"Soru 2"_s);
        QQuickItem *third = rowOf(u"Soru 3"_s);
        QVERIFY(first && second && third);
        QTRY_VERIFY(QuickTree::find(second, u"watchLine"_s));
        QVERIFY(QuickTree::find(first, u"watchedMark"_s));
        QVERIFY(!QuickTree::find(second, u"watchedMark"_s));
        QVERIFY(!QuickTree::find(third, u"watchLine"_s) && !QuickTree::find(third, u"watchedMark"_s));
        QTest::qWait(100); // a frame for the picture
        const QImage picture = m_app->window()->grabWindow();
        QVERIFY(picture.save(QDir(m_out).filePath(u"question-list-watched.png"_s)));
        const QColor brand = m_app->theme()->brand();
        QQuickItem *line = QuickTree::find(second, u"watchLine"_s);
        QQuickItem *fill = QuickTree::find(second, u"watchLineFill"_s);
        QVERIFY(qAbs(fill->width() / line->width() - left / 27.167) < 0.02);
        QVERIFY(PixelProbe::shareNear(picture, PixelProbe::rectOf(fill, picture), brand, 40) > 0.8);
        // The rest of the line is the faint track, not the brand.
        QRect rest = PixelProbe::rectOf(line, picture);
        rest.setLeft(PixelProbe::rectOf(fill, picture).right() + 3);
        QVERIFY(PixelProbe::shareNear(picture, rest, brand, 40) < 0.1);
        QVERIFY(PixelProbe::shareNear(picture, rest, QColor(0xE0E0E0), 20) > 0.8);
        // Under the name.
        QVERIFY(line->mapToScene(QPointF(0, 0)).y() >=
                QuickTree::withText(second, u"Soru 2"_s)->mapToScene(QPointF(0, 0)).y() + 10);
        QVERIFY(PixelProbe::shareNear(picture,
                                      PixelProbe::rectOf(QuickTree::find(first, u"watchLineFill"_s), picture),
                                      brand, 40) > 0.8);
        QQuickItem *check = QuickTree::find(first, u"watchedMark"_s);
        QVERIFY(PixelProbe::shareNear(picture, PixelProbe::textRectOf(check, picture), brand, 60) > 0.15);

        // A restart of the app: the same data folder.
        m_app.reset();
        QVERIFY(start());
        toTheQuestions();
        QTRY_VERIFY(QuickTree::find(rowOf(u"Soru 2"_s), u"watchLine"_s));
        panel = open(1);
        QVERIFY(panel);
        LessonResume *resume = m_app->solution()->lesson()->resume();
        QVERIFY(resume);
        QCOMPARE(resume->openedAt(), left);
        QVERIFY(resume->noticeShown());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->seekPending(), 10000);
        QVERIFY(panel->sound()->soundTime() >= left - 0.6);
        QQuickItem *notice = nullptr;
        QTRY_VERIFY((notice = QuickTree::named(*m_app, u"resumeNotice"_s)));
        QTRY_COMPARE(notice->opacity(), 1.0);
        // Over the lesson's picture, near its top.
        const qreal top = QuickTree::named(*m_app, u"backgroundArea"_s)->mapToScene(QPointF(0, 0)).y();
        QVERIFY(notice->mapToScene(QPointF(0, 0)).y() >= top &&
                notice->mapToScene(QPointF(0, 0)).y() < top + 40);
        const QImage resumed = m_app->window()->grabWindow();
        QVERIFY(resumed.save(QDir(m_out).filePath(u"lesson-resumed.png"_s)));
        QVERIFY(PixelProbe::shareNear(resumed, PixelProbe::rectOf(notice, resumed), QColor(0x212121), 100) >
                0.5);
        QQuickItem *restart = QuickTree::named(*m_app, u"resumeRestart"_s);
        QVERIFY(restart);
        QVERIFY(PixelProbe::shareNear(resumed, PixelProbe::rectOf(restart, resumed), brand, 40) > 0.4);
        // A jump of under 10 s is written by the leaving alone.
        panel->seekToTime(20);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->seekPending(), 10000);
        const double at = panel->sound()->soundTime();
        QVERIFY(at > left + 3);
        QVERIFY(m_app->history()->entry(u"1002"_s)->place < at - 3);
        back();
        const double leftAt = m_app->history()->entry(u"1002"_s)->place;
        QVERIFY2(leftAt >= at && leftAt < at + 1, qPrintable(QString::number(leftAt)));
    }
};

int main(int argc, char *argv[])
{
    return runAppSuite<TestWatchedRoad>(argc, argv);
}
#include "tst_watchedroad.moc"
