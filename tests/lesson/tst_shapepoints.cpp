// The shape's compact element store against the path it stands in for: the same elements from
// the same commands, wherever the path itself merges or drops one.
#include "lesson/canvasshape.h"
#include "lesson/shapepoints.h"

#include <QPainterPath>
#include <QTest>
#include <functional>

namespace {

// A command applied to both, the path and the store.
struct Command
{
    enum Kind { Move, Line, Close, Ellipse } kind;
    QRectF at; // the point is its top left; an ellipse's box
};

// Feeds both sides the same commands in the same order, so their current points and open subpaths
// stay in step and a difference in the elements comes from the store.
void apply(const QList<Command> &commands, QPainterPath &path, ShapePoints &points)
{
    for (const Command &c : commands) {
        switch (c.kind) {
        case Command::Move:
            path.moveTo(c.at.topLeft());
            points.moveTo(c.at.topLeft());
            break;
        case Command::Line:
            path.lineTo(c.at.topLeft());
            points.lineTo(c.at.topLeft());
            break;
        case Command::Close:
            path.closeSubpath();
            points.closeSubpath();
            break;
        // The ellipse is built as a path of its own and appended to both, so the two sides receive
        // identical curve elements.
        case Command::Ellipse: {
            QPainterPath e;
            e.addEllipse(c.at);
            path.addPath(e);
            points.addPath(e);
            break;
        }
        }
    }
}

// Holds the point as a rectangle without size, which apply() reads back through topLeft().
Command mv(double x, double y)
{
    return {Command::Move, QRectF(x, y, 0, 0)};
}
Command ln(double x, double y)
{
    return {Command::Line, QRectF(x, y, 0, 0)};
}

// Checks the count first, and a mismatch returns before the loop, so indexes stay within both. A
// failed check leaves just this helper: the test is marked failed, but the calling method runs on.
void compareElements(const QPainterPath &path, const ShapePoints &points)
{
    QCOMPARE(points.size(), path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        QCOMPARE(points.type(i), e.type);
        // Stored at float precision: well within a thousandth of a unit at canvas sizes.
        QVERIFY2(std::abs(points.at(i).x() - e.x) < 1e-3 && std::abs(points.at(i).y() - e.y) < 1e-3,
                 qPrintable(QStringLiteral("element %1").arg(i)));
    }
}

} // namespace

class TestShapePoints : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameElementsAsAPath_data()
    {
        QTest::addColumn<QList<Command>>("commands");
        QTest::newRow("free hand") << QList<Command>{mv(10.25, 20.5), ln(11.3, 21.7), ln(13.01, 22.99),
                                                     ln(512.37, 288.63), ln(1023.99, 575.01)};
        // Three elements are expected, as the path itself adds the start at (0, 0).
        QTest::newRow("line without a start begins at the origin") << QList<Command>{ln(5, 5), ln(7, 3)};
        QTest::newRow("a move after a move replaces it") << QList<Command>{mv(1, 1), mv(2, 2), ln(3, 3)};
        // Five commands leave three elements: the start, (150, 250) and the way back. Float can't
        // hold 100.1 exactly, so the store has to compare the new point as it would be stored;
        // against the raw double the repeat would look like a new point.
        QTest::newRow("a line to where it stands adds nothing") << QList<Command>{
            mv(100.1, 200.2), ln(100.1, 200.2), ln(150, 250), ln(150, 250), ln(100.1, 200.2)};
        QTest::newRow("dashes") << QList<Command>{mv(0, 0),  ln(4, 0),  mv(8, 0),
                                                  ln(12, 0), mv(16, 0), ln(20, 0)};
        // Closing adds a line back to (10, 10), making four elements. In the next row the line
        // already ends there, so closing adds nothing and three remain.
        QTest::newRow("closed polygon")
            << QList<Command>{mv(10, 10), ln(90, 10), ln(50, 80), Command{Command::Close, {}}};
        QTest::newRow("closed where it started")
            << QList<Command>{mv(10, 10), ln(90, 10), ln(10, 10), Command{Command::Close, {}}};
        QTest::newRow("ellipse") << QList<Command>{Command{Command::Ellipse, QRectF(30.5, 40.25, 200, 120)}};
        // A start with no line after it is dropped when a path is appended, so the move to (3, 3)
        // must not appear among the elements.
        QTest::newRow("ellipse after a move")
            << QList<Command>{mv(3, 3), Command{Command::Ellipse, QRectF(-20, -10, 40, 20)}};
    }
    void sameElementsAsAPath()
    {
        QFETCH(QList<Command>, commands);
        QPainterPath path;
        ShapePoints points;
        apply(commands, path, points);
        compareElements(path, points);
        // Works because the rows with an ellipse have it as their last command; a row that goes on
        // after one would need another test here.
        QCOMPARE(points.hasCurves(), commands.last().kind == Command::Ellipse);
        // And back: the path it gives has the same elements again.
        compareElements(points.toPath(), points);
        // Whole-number rectangles absorb the float rounding of the stored points.
        QCOMPARE(points.toPath().boundingRect().toAlignedRect(), path.boundingRect().toAlignedRect());
        QVERIFY(std::abs(points.controlPointRect().width() - path.controlPointRect().width()) < 1e-3);
    }

    void tailStartsAtItsFirstElement()
    {
        ShapePoints points;
        points.moveTo({0, 0});
        for (int i = 1; i <= 6; ++i)
            points.lineTo({i * 10.0, (i % 2) * 5.0});
        // The seven elements have indexes 0 to 6, so a tail from 3 has four. Its first was
        // recorded as a line and has to become a move, or the tail would start with a line from
        // the origin. Starting at 7, one past the end, gives an empty path.
        const QPainterPath tail = points.toPath(3);
        QCOMPARE(tail.elementCount(), 4);
        QVERIFY(tail.elementAt(0).isMoveTo());
        QCOMPARE(QPointF(tail.elementAt(0)), QPointF(30, 5));
        QCOMPARE(QPointF(tail.elementAt(3)), QPointF(60, 0));
        QVERIFY(points.toPath(7).isEmpty());
    }

    void clippedLineStaysOneLine()
    {
        // Each recorded segment goes through the clip and must join the line it continues,
        // compared as stored, or every segment becomes a piece of its own.
        CanvasShape shape(QStringLiteral("s"));
        shape.setClip(QRectF(0, 0, 1024, 576));
        shape.lineStyle(3, 0x336699, 1, Qt::RoundCap, Qt::RoundJoin);
        shape.moveTo({100.37, 200.91});
        // The points stay well inside the clip, with x up to 258.87 and y within 20.03 of 200.91,
        // so nothing is cut: one start and 50 lines make the 51 elements expected.
        for (int i = 1; i <= 50; ++i)
            shape.lineTo({100.37 + i * 3.17, 200.91 + std::sin(i * 0.3) * 20.03});
        shape.finish();
        QCOMPARE(shape.elementCount(), 51);
        for (int i = 1; i < shape.elementCount(); ++i)
            QVERIFY(!shape.points().isMoveTo(i));
    }

    void absurdCoordinatesStayFinite()
    {
        ShapePoints points;
        // Far beyond the largest float, about 3.4e38, so a plain conversion wouldn't give a finite
        // value. The store has to limit it, and still keep enough spread for a rectangle with
        // positive width and height.
        points.moveTo({1e300, -1e300});
        points.lineTo({0, 1e200});
        for (int i = 0; i < points.size(); ++i)
            QVERIFY(std::isfinite(points.at(i).x()) && std::isfinite(points.at(i).y()));
        QVERIFY(points.controlPointRect().isValid());
    }
};

QTEST_APPLESS_MAIN(TestShapePoints)
#include "tst_shapepoints.moc"
