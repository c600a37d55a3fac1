#include "audio/qorsound.h"
#include "historystore.h"
#include "player/lessonresume.h"
#include "playerrig.h"
#include "store/qordatabase.h"
#include "store/watchhistory.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The store with the place of the one lesson these tests play.
struct Store : HistoryStore
{
    using HistoryStore::HistoryStore;
    double place() const { return history->entry(u"1001"_s) ? history->entry(u"1001"_s)->place : -1; }
};

const QString Key = u"1001"_s;
constexpr double Duration = 40.104; // tests/data/player/tone40.mp3
} // namespace

// A lesson keeps its place in the watch history while it plays and opens there again: the panel on
// the forty-second narration, stepped by hand, over a real SQLite file.
class TestLessonResume : public QObject
{
    Q_OBJECT

    static PlayerRig *rig()
    {
        return new PlayerRig(PlayerRig::transportOf(u"resume.xml"_s), nullptr, {}, u"tone40.mp3"_s);
    }

private Q_SLOTS:
    // Written at a pause, after every 10 s of narration, at a jump, at the end and on leaving; the
    // next run reads what was written.
    void writesWhileItPlays()
    {
        QTemporaryDir dir;
        auto store = std::make_unique<Store>(dir.path());
        std::unique_ptr<PlayerRig> r(rig());
        LessonResume resume(store->history.get(), Key);
        resume.follow(&r->panel());
        r->layOut();
        QCOMPARE(resume.openedAt(), 0.0);
        r->playUntil(9.9);
        QCOMPARE(store->place(), -1.0);
        r->playUntil(10.0);
        QVERIFY2(store->place() >= 10 && store->place() < 10.05, qPrintable(QString::number(store->place())));

        r->playUntil(14);
        r->panel().setPaused(true);
        QTRY_VERIFY(qAbs(store->place() - r->panel().sound()->soundTime()) < 1e-9);
        QVERIFY(store->place() >= 14 && store->place() < 14.05);
        r->panel().setPaused(false);
        r->playUntil(17);
        QVERIFY(store->place() < 14.05);
        // Leaving.
        resume.save();
        QVERIFY(store->place() >= 17 && store->place() < 17.05);

        // A jump of more than 10 s is written with the next frame.
        r->seekToTime(30);
        r->frames(1);
        QVERIFY2(store->place() > 29.5 && store->place() < 30.1, qPrintable(QString::number(store->place())));
        QVERIFY(!store->history->entry(Key)->finished);

        r->playUntil(Duration - 0.2);
        for (int i = 0; i < 100 && !r->panel().completed(); ++i)
            r->frames(1);
        QVERIFY(r->panel().completed());
        QTRY_VERIFY(store->history->entry(Key)->finished);
        QCOMPARE(store->place(), r->panel().sound()->duration());

        r.reset();
        // The next run opens the file once this one has closed it.
        store.reset();
        store = std::make_unique<Store>(dir.path());
        QVERIFY(store->history->entry(Key));
        QVERIFY(store->history->entry(Key)->finished);
        QCOMPARE(store->history->entry(Key)->share(), 1.0);
    }

    // The stored place opens the lesson there, picture and narration together, with the notice;
    // outside 10 s from either end the lesson starts at 0.
    void opensWhereLeft_data()
    {
        QTest::addColumn<double>("place");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<double>("opens");
        QTest::addColumn<int>("shapes");
        QTest::newRow("under 10 s") << 8.0 << false << 0.0 << 0;
        QTest::newRow("after the second stroke") << 12.8 << false << 12.8 << 2;
        QTest::newRow("after the third") << 25.0 << false << 25.0 << 3;
        QTest::newRow("inside the last 10 s") << 31.0 << false << 0.0 << 0;
        QTest::newRow("watched to the end") << Duration << true << 0.0 << 0;
    }
    void opensWhereLeft()
    {
        QFETCH(double, place);
        QFETCH(bool, finished);
        QFETCH(double, opens);
        QFETCH(int, shapes);
        QTemporaryDir dir;
        Store store(dir.path());
        store.history->record(Key, place, Duration, finished);
        std::unique_ptr<PlayerRig> r(rig());
        LessonResume resume(store.history.get(), Key);
        QSignalSpy notice(&resume, &LessonResume::noticeShownChanged);
        resume.follow(&r->panel());
        r->layOut();
        QCOMPARE(resume.openedAt(), opens);
        QCOMPARE(resume.noticeShown(), opens > 0);
        // The narration waits for the picture of the place. Laying out waits for the document's
        // read, so the picture may be ready already; until it is, the narration has not moved on.
        if (opens > 0)
            QVERIFY(r->panel().seekPending() || r->panel().sound()->soundTime() <= opens + 0.01);
        else
            QVERIFY(!r->panel().seekPending());
        r->waitForPicture();
        const double t = r->panel().sound()->soundTime();
        QVERIFY2(t >= opens - 0.15 && t <= opens + 0.01, qPrintable(QString::number(t)));
        QCOMPARE(r->shapeCount(), shapes);
        // Opening writes nothing of its own.
        r->frames(2);
        QCOMPARE(store.place(), place);
        if (opens > 0) {
            // The notice goes after its four seconds.
            QVERIFY(notice.wait(LessonResume::NOTICE_MS + 2000));
            QVERIFY(!resume.noticeShown());
        }
    }

    // "Baştan izle" starts the lesson again at 0 and hides the notice; the next run opens at 0.
    void restartFromTheStart()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        store.history->record(Key, 25, Duration, false);
        std::unique_ptr<PlayerRig> r(rig());
        LessonResume resume(store.history.get(), Key);
        resume.follow(&r->panel());
        r->layOut();
        r->waitForPicture();
        QVERIFY(resume.noticeShown());
        resume.restart();
        QVERIFY(!resume.noticeShown());
        r->waitForPicture();
        QVERIFY(r->panel().sound()->soundTime() < 0.05);
        QCOMPARE(r->shapeCount(), 0);
        r->frames(1);
        QVERIFY(store.place() < 0.1);
        QCOMPARE(store.history->entry(Key)->openingPlace(), 0.0);
    }
};

QTEST_MAIN(TestLessonResume)
#include "tst_lessonresume.moc"
