/*
 * Checks how LessonSteps cuts a list of actions into steps and how it moves between them. Each row
 * of starts builds its actions with act and gives the expected start times; jumps then asks for
 * the current, previous and next step at a time t on a fixed list of steps. Times are in seconds.
 */
#include "lesson/lessonsteps.h"

#include <QTest>

// The cut of a lesson into steps, on plain action lists.
class TestLessonSteps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void starts_data();
    void starts();
    void jumps_data();
    void jumps();
};

namespace {

// Shapes that do not matter by name share "s". A switch or delete passes an empty name and puts
// what it acts on in target.
LessonAction act(const char *type, double start, double duration, const char *name = "s",
                 const char *target = "")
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

void TestLessonSteps::starts_data()
{
    QTest::addColumn<QList<LessonAction>>("actions");
    QTest::addColumn<QList<double>>("steps");
    QTest::newRow("no actions") << QList<LessonAction>{} << QList<double>{0};
    QTest::newRow("steady drawing is one step")
        << QList<LessonAction>{act("line", 0.5, 1), act("line", 2, 1), act("circle", 4, 2)}
        << QList<double>{0};
    QTest::newRow("a late first action is still step one")
        << QList<LessonAction>{act("line", 6, 1)} << QList<double>{0};
    // The pause counts from where the drawing ends, not from where it starts.
    QTest::newRow("pause of 2.5 s after the end")
        << QList<LessonAction>{act("line", 1, 2), act("line", 5.5, 1)} << QList<double>{0, 5.5};
    // The drawing ends at 1 + 2 = 3 s, so 5.49 leaves a gap of 2.49 s. In the row above the gap is
    // exactly 2.5 s, and that already counts.
    QTest::newRow("pause just short of 2.5 s")
        << QList<LessonAction>{act("line", 1, 2), act("line", 5.49, 1)} << QList<double>{0};
    // The first stroke lasts until 7 s, so the gap before 7.5 is 0.5 s, although the stroke listed
    // last before it ended at 2 s.
    QTest::newRow("a long stroke covers the gap")
        << QList<LessonAction>{act("line", 1, 6), act("line", 2, 0), act("line", 7.5, 1)} << QList<double>{0};
    QTest::newRow("a movie switch begins a step")
        << QList<LessonAction>{act("line", 1, 1), act("swf", 2.2, 0, "", "xx1-1"), act("line", 2.3, 1)}
        << QList<double>{0, 2.2};
    QTest::newRow("a switch at 0 adds nothing")
        << QList<LessonAction>{act("swf", 0, 0, "", "xx1-1"), act("line", 0.5, 1)} << QList<double>{0};
    // The step begins with the next drawing at 4 s, not with the delete that emptied the canvas at
    // 3.5 s.
    QTest::newRow("after the canvas is emptied")
        << QList<LessonAction>{act("line", 1, 1, "a"), act("line", 2, 1, "b"), act("delete", 3, 0, "", "a"),
                               act("delete", 3.5, 0, "", "b"), act("line", 4, 1, "c")}
        << QList<double>{0, 4};
    QTest::newRow("a delete that leaves shapes")
        << QList<LessonAction>{act("line", 1, 1, "a"), act("line", 2, 1, "b"), act("delete", 3, 0, "", "a"),
                               act("line", 4, 1, "c")}
        << QList<double>{0};
    // With "a" down twice, one delete does not empty the canvas.
    QTest::newRow("an added copy keeps the canvas drawn")
        << QList<LessonAction>{act("line", 1, 1, "a"), act("add", 2, 0, "", "a"),
                               act("delete", 3, 0, "", "a"), act("line", 3.5, 1, "c")}
        << QList<double>{0};
    QTest::newRow("deleting an unknown name empties nothing")
        << QList<LessonAction>{act("delete", 1, 0, "", "zz"), act("line", 1.5, 1, "c")} << QList<double>{0};
    // If the note at 3.5 s counted, no gap would reach 2.5 s. Passed over, it leaves 5 - 2 = 3 s
    // and a step at 5.
    QTest::newRow("unknown kinds and no time are passed over")
        << QList<LessonAction>{act("line", 1, 1), act("note", 3.5, 0), act("line", qQNaN(), 0),
                               act("line", 5, 1)}
        << QList<double>{0, 5};
    // The switch gives 3, the emptied canvas 4.4, and the pause from 5.4 to 10 the last one.
    QTest::newRow("every rule in one lesson")
        << QList<LessonAction>{act("line", 0, 2, "a"),         act("swf", 3, 0, "", "xx1-1"),
                               act("line", 3, 1, "b"),         act("delete", 4, 0, "", "a"),
                               act("delete", 4.2, 0, "", "b"), act("circle", 4.4, 1, "c"),
                               act("line", 10, 1, "d")}
        << QList<double>{0, 3, 4.4, 10};
}

void TestLessonSteps::starts()
{
    QFETCH(QList<LessonAction>, actions);
    QFETCH(QList<double>, steps);
    QCOMPARE(LessonSteps::starts(actions), steps);
}

void TestLessonSteps::jumps_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("current");
    QTest::addColumn<double>("previous");
    QTest::addColumn<double>("next");
    // Steps at 0, 10 and 20 s.
    QTest::newRow("at the start") << 0.0 << 0 << 0.0 << 10.0;
    QTest::newRow("inside the first") << 4.0 << 0 << 0.0 << 10.0;
    // A time slightly before a step already belongs to it: 9.9 counts as the step at 10, 9.5 does
    // not. Otherwise "next" would lead back to the same step after a seek.
    QTest::newRow("where a seek to 10 s resumes") << 9.9 << 1 << 0.0 << 20.0;
    QTest::newRow("well before 10 s") << 9.5 << 0 << 0.0 << 10.0;
    QTest::newRow("inside the second") << 15.0 << 1 << 0.0 << 20.0;
    // -1 means that there is no next step.
    QTest::newRow("inside the last") << 25.0 << 2 << 10.0 << -1.0;
    QTest::newRow("not a number") << qQNaN() << 0 << 0.0 << 10.0;
}

// previous gives the start of the step before the current one, not of the current one: 15 s leads
// to 0, not to 10.
void TestLessonSteps::jumps()
{
    QFETCH(double, t);
    QFETCH(int, current);
    QFETCH(double, previous);
    QFETCH(double, next);
    const QList<double> steps{0, 10, 20};
    QCOMPARE(LessonSteps::current(steps, t), current);
    QCOMPARE(LessonSteps::previous(steps, t), previous);
    QCOMPARE(LessonSteps::next(steps, t), next);
}

QTEST_GUILESS_MAIN(TestLessonSteps)
#include "tst_lessonsteps.moc"
