/*
 * Checks how a point on the progress bar becomes a narration time, and which actions fire as the
 * narration moves on. Both work on small hand-built lists, without a panel, sound or canvas. The
 * firing test depends on its order of calls, because each one marks actions in the list that the
 * next one reads.
 */
#include "player/lessonsync.h"

#include <QTest>

// The player's timing rules on plain action lists.
class TestLessonSync : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void seekTime_data();
    void seekTime();
    void dueFiresOnceInOrder();
};

namespace {

LessonAction act(const char *type, const char *name, double start, double duration, const char *target = "")
{
    LessonAction a;
    a.setType(QLatin1String(type));
    a.id = QLatin1String(name);
    a.startTime = start;
    a.duration = duration;
    a.objectID = QLatin1String(target);
    return a;
}

} // namespace

void TestLessonSync::seekTime_data()
{
    QTest::addColumn<double>("tempo");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("time");
    // "b" runs from 1 s for 2 s of speed 1, "c" from 4 s for 4 s; the narration is 12 s.
    QTest::newRow("inside b snaps to its start") << 1.0 << 2.0 / 12 << 1.0;
    // b ends at 3 s and c starts at 4 s, so 3.5 s lies in no action and is kept.
    QTest::newRow("between b and c stays") << 1.0 << 3.5 / 12 << 3.5;
    QTest::newRow("7 s inside c at speed 1") << 1.0 << 7.0 / 12 << 4.0;
    // Speed 2 halves c to 2 s, so it ends at 6 s and 7 s is free. At speed 1 it lasts until 8 s
    // and the same point snaps back to 4 s.
    QTest::newRow("7 s past c at speed 2") << 2.0 << 7.0 / 12 << 7.0;
    QTest::newRow("not a number") << 1.0 << qQNaN() << 0.0;
    // -0.5 * 12 = -6: the seek time is not clamped here, only resumeAt() stops at 0.
    QTest::newRow("left of the bar") << 1.0 << -0.5 << -6.0;
}

void TestLessonSync::seekTime()
{
    QFETCH(double, tempo);
    QFETCH(double, fraction);
    QFETCH(double, time);
    const QList<LessonAction> parsed{act("line", "a", 0.2, 0), act("line", "b", 1, 2),
                                     act("rectangle", "c", 4, 4)};
    QList<LessonAction> list = parsed;
    // The durations are scaled from the untouched parsed list.
    LessonSync::rescale(list, parsed, tempo);
    QCOMPARE(LessonSync::seekTime(list, fraction, 12), time);
    // Playing resumes 0.1 s early: 4 gives 3.9, and -6 gives 0.
    QCOMPARE(LessonSync::resumeAt(time), std::max(0.0, time - 0.1));
}

void TestLessonSync::dueFiresOnceInOrder()
{
    // An add at 1 s draws "x", whose own time is 2 s: "x" is then not drawn again.
    QList<LessonAction> list{act("add", "plus", 1, 0, "x"), act("line", "x", 2, 1), act("line", "y", 2, 0),
                             act("line", "never", qQNaN(), 0)};
    const QHash<QString, int> first = LessonSync::firstByName(list);
    QVERIFY(LessonSync::due(list, 0.5, first).isEmpty());
    // The add fires as index 0 and draws its target, index 1, at once, which marks x as done too.
    const QList<LessonReplay::Fire> one = LessonSync::due(list, 1.5, first);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().index, 0);
    QCOMPARE(one.first().target, 1);
    QVERIFY(one.first().atOnce);
    QVERIFY(list.at(1).status);
    // By 5 s both x and y have come due, but x is already marked, so y alone is left. The NaN
    // start is never reached.
    const QList<LessonReplay::Fire> two = LessonSync::due(list, 5, first);
    QCOMPARE(two.size(), 1);
    QCOMPARE(two.first().index, 2);
    QVERIFY(!list.at(3).status);
    QCOMPARE(LessonSync::progress(6, 12), 0.5);
    QCOMPARE(LessonSync::progress(13, 12), 1.0);
    QCOMPARE(LessonSync::progress(qQNaN(), 12), 0.0);
}

QTEST_GUILESS_MAIN(TestLessonSync)
#include "tst_lessonsync.moc"
