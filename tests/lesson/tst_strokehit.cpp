/*
 * Plays short lists of actions on a real canvas and checks which shape is found under a point,
 * within a tolerance. Each data row gives the actions, the kind of canvas, the point and the name
 * expected; small helpers build the actions. The test feeds them to the canvas in list order, then
 * hands its graphics and drawing layers to the hit search and compares the name of the shape
 * returned. Order within a row matters: an eraser affects what was drawn before it, and of two
 * shapes on one layer the later lies on top.
 */
#include "canvasprobe.h"
#include "lesson/strokehit.h"
#include "lesson/viewswf.h"

#include <QGuiApplication>
#include <QTest>

// The stroke under a finger, on shapes the real canvas draws from actions.
class TestStrokeHit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void topmost_data();
    void topmost();
};

namespace {

using CanvasProbe::action;

LessonAction line(const QString &name, QPointF a, QPointF b, double size = 2)
{
    return action(QStringLiteral("line"), {a, b}, size, 0x202020, name);
}

LessonAction dashed(const QString &name, QPointF a, QPointF b, double size)
{
    LessonAction l = line(name, a, b, size);
    l.dashed = QStringLiteral("true");
    return l;
}

LessonAction eraser(QPointF a, QPointF b, double size)
{
    return action(QStringLiteral("eraser"), {a, b}, size, 0xFFFFFF, QStringLiteral("e"));
}

// Five points, going round the corners from p and ending on p again, so the outline is closed by
// the points themselves.
LessonAction rectangle(const QString &name, QPointF p, QPointF q, bool filled)
{
    LessonAction r = action(QStringLiteral("rectangle"),
                            {p, QPointF(q.x(), p.y()), q, QPointF(p.x(), q.y()), p}, 2, 0x3050A0, name);
    if (filled)
        r.fill = QStringLiteral("true");
    return r;
}

// The shape to remove goes in objectID; the action's own name is a separate one and plays no part
// in the choice.
LessonAction removal(const QString &name)
{
    LessonAction d = action(QStringLiteral("delete"), {}, 0, 0, QStringLiteral("d"));
    d.objectID = name;
    return d;
}

} // namespace

void TestStrokeHit::topmost_data()
{
    QTest::addColumn<QList<LessonAction>>("actions");
    QTest::addColumn<bool>("mobile");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QString>("expected"); // empty: no shape

    // The variable none is left empty because topmost() turns a null hit into an empty string.
    // Shapes in the rows therefore need a name, or a hit would look like a miss.
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), none;
    // Reach is half the line's size plus the tolerance, here 1 + 12 = 13. That makes 12 units
    // beside it a hit, and 14 beside it or 14 past the end a miss. For the line of size 20 the
    // reach is 22, so 21 away still hits.
    const QList<LessonAction> one{line(a, {100, 100}, {300, 100})};
    QTest::newRow("on the line") << one << false << QPointF(200, 100) << 12.0 << a;
    QTest::newRow("beside, within reach") << one << false << QPointF(200, 112) << 12.0 << a;
    QTest::newRow("beside, out of reach") << one << false << QPointF(200, 114) << 12.0 << none;
    QTest::newRow("past the end") << one << false << QPointF(314, 100) << 12.0 << none;
    QTest::newRow("a thick line's edge") << QList<LessonAction>{line(a, {100, 100}, {300, 100}, 20)} << false
                                         << QPointF(200, 121) << 12.0 << a;
    // The eraser clears 20 units around its line, so the nearest ink left is at least 50 units
    // from the point, well out of reach.
    QTest::newRow("erased where pointed")
        << QList<LessonAction>{line(a, {100, 100}, {300, 100}), eraser({150, 100}, {250, 100}, 40)} << false
        << QPointF(200, 100) << 12.0 << none;
    // This eraser ends at 190 with a half width of 5, so it clears no further than 195 and the
    // line is still there at 200.
    QTest::newRow("erased beside, ink left within reach")
        << QList<LessonAction>{line(a, {100, 100}, {300, 100}), eraser({150, 100}, {190, 100}, 10)} << false
        << QPointF(200, 100) << 12.0 << a;
    QTest::newRow("an eraser before the line erases nothing of it")
        << QList<LessonAction>{eraser({150, 100}, {250, 100}, 40), line(a, {100, 100}, {300, 100})} << false
        << QPointF(200, 100) << 12.0 << a;
    QTest::newRow("an eraser is never hit") << QList<LessonAction>{eraser({150, 100}, {250, 100}, 40)}
                                            << false << QPointF(200, 100) << 12.0 << none;
    QTest::newRow("covered: the later of two")
        << QList<LessonAction>{line(a, {100, 100}, {300, 100}), line(b, {200, 50}, {200, 150})} << false
        << QPointF(200, 100) << 12.0 << b;
    // The point lies exactly on the first line and 8 units from the second. Both are within reach,
    // and stacking order decides, not distance.
    QTest::newRow("the later one near wins over the earlier one under")
        << QList<LessonAction>{line(a, {100, 100}, {300, 100}), line(b, {100, 108}, {300, 108})} << false
        << QPointF(200, 100) << 12.0 << b;
    // Off the mobile canvas, rectangles go to the graphics layer, under every line.
    QTest::newRow("the drawing layer over the graphics layer")
        << QList<LessonAction>{line(b, {200, 60}, {200, 140}), rectangle(a, {100, 50}, {300, 150}, true)}
        << false << QPointF(200, 100) << 12.0 << b;
    QTest::newRow("deleted") << QList<LessonAction>{line(a, {100, 100}, {300, 100}), removal(a)} << false
                             << QPointF(200, 100) << 12.0 << none;
    QTest::newRow("the upper deleted, the lower shows")
        << QList<LessonAction>{line(a, {100, 100}, {300, 100}), line(b, {200, 50}, {200, 150}), removal(b)}
        << false << QPointF(200, 100) << 12.0 << a;
    // Size 10: dashes of 15 every 35 from x = 100, so 115 to 135 is a gap (ink to 120 and from 130).
    QTest::newRow("dashed, in a gap") << QList<LessonAction>{dashed(a, {100, 100}, {400, 100}, 10)} << false
                                      << QPointF(125, 100) << 2.0 << none;
    // The point at 107 is inside the first dash, 100 to 115. These two rows use a tolerance of 2
    // because 12 would bridge the gap: its middle, 125, is just 5 units from ink on either side.
    QTest::newRow("dashed, on a dash") << QList<LessonAction>{dashed(a, {100, 100}, {400, 100}, 10)} << false
                                       << QPointF(107, 100) << 2.0 << a;
    QTest::newRow("inside a fill") << QList<LessonAction>{rectangle(a, {100, 100}, {300, 300}, true)} << false
                                   << QPointF(200, 200) << 12.0 << a;
    // The centre is 100 units from each side, so without a fill nothing is in reach. In the next
    // row 295 is 5 units from the side at 300 and hits.
    QTest::newRow("inside an outline only")
        << QList<LessonAction>{rectangle(a, {100, 100}, {300, 300}, false)} << false << QPointF(200, 200)
        << 12.0 << none;
    QTest::newRow("on an outline") << QList<LessonAction>{rectangle(a, {100, 100}, {300, 300}, false)}
                                   << false << QPointF(295, 200) << 12.0 << a;
    // The mobile canvas matters, as there the rectangle isn't put on the separate graphics layer
    // and the eraser can cut into it. The cleared band reaches 20 units from the point, more than
    // the tolerance of 12.
    QTest::newRow("a fill erased where pointed, on the mobile canvas")
        << QList<LessonAction>{rectangle(a, {100, 100}, {300, 300}, true), eraser({150, 200}, {250, 200}, 40)}
        << true << QPointF(200, 200) << 12.0 << none;
    // The line at y = 150 is on top but 100 units away, so the search has to go on to the layer
    // below and find the fill.
    QTest::newRow("a fill under a line, off the line")
        << QList<LessonAction>{rectangle(a, {100, 100}, {300, 300}, true), line(b, {100, 150}, {300, 150})}
        << false << QPointF(200, 250) << 12.0 << a;
}

void TestStrokeHit::topmost()
{
    QFETCH(QList<LessonAction>, actions);
    QFETCH(bool, mobile);
    QFETCH(QPointF, point);
    QFETCH(double, tolerance);
    QFETCH(QString, expected);
    ViewSWF canvas({}, CanvasProbe::info(800, 450), mobile);
    // Actions go in one by one in list order, since erasing, deleting and stacking all depend on
    // what is already on the canvas.
    for (LessonAction &a : actions)
        canvas.newProcess(a, true);
    const CanvasShape *hit =
        StrokeHit::topmost(canvas.layerGraphics(), canvas.layerDrawing(), point, tolerance);
    QCOMPARE(hit ? hit->name() : QString(), expected);
}

QTEST_MAIN(TestStrokeHit)
#include "tst_strokehit.moc"
