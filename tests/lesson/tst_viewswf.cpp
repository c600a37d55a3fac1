/*
 * Checks a canvas and its renderer by their results: actions go into a ViewSWF, a stepped clock or
 * advanceTo moves the time, a CanvasRenderer renders, and pixels, changed rectangles or counters
 * are compared with what is expected. The expected picture comes from a canvas drawn at once, from
 * a fresh renderer, or from the layers painted whole one after the other. With true as its second
 * argument newProcess draws an action at once; without it an action with a duration can be
 * animated and needs further time to finish. The pixel checks follow a render(), which brings the
 * picture up to the canvas.
 */
#include "canvasprobe.h"
#include "lesson/canvaslayer.h"
#include "lesson/canvasshape.h"
#include "lesson/lessondocument.h"
#include "lesson/lessonreplay.h"
#include "picturemovies.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <mutex>

using namespace CanvasProbe;
using namespace Qt::StringLiterals;

// Lets the data tables below carry a LessonAction, alone or in a list, as a column that QFETCH
// reads back.
Q_DECLARE_METATYPE(LessonAction)

namespace {

// The switches of an action are texts, not bools, so turning one on means storing this word.
const QString kTrue = QStringLiteral("true");

// Works on its own copy, so one base action can serve several rows: the plain line and its
// highlighted twin come from the same object. A field name other than the three handled gives the
// action back unchanged, so a misspelt one would test the plain shape without a failure here.
LessonAction styled(LessonAction a, const QString &field, const QString &value)
{
    if (field == QLatin1String("dashed"))
        a.dashed = value;
    else if (field == QLatin1String("fill"))
        a.fill = value;
    else if (field == QLatin1String("hl"))
        a.highlight = value;
    return a;
}

// A circle is given by its bounding box and not by points, so the list of points stays empty. The
// name is the same for all circles made here.
LessonAction circle(const QRectF &box, double size = 2, quint32 color = 0)
{
    LessonAction a = action(QStringLiteral("circle"), {}, size, color, QStringLiteral("c"));
    a.rectangle = box;
    return a;
}

// For actions that work on something already known, such as delete and add: objectID says which
// shape or action is meant, and there are no points of its own.
LessonAction target(const QString &type, const QString &objectID)
{
    LessonAction a = action(type);
    a.objectID = objectID;
    return a;
}

// A wavy line of n points across a 400 x 300 canvas, starting at row y.
LessonAction wave(int n, double y, const QString &name, quint32 color = 0x3050A0)
{
    // The points are 360 / n apart and start at x = 20, so the last one falls one step short of
    // 380: with n = 40 the step is 9 and the last x is 371. The sine keeps y within 8 units of the
    // row, which tells how far apart two waves must be to stay clear of each other.
    QList<QPointF> pts;
    for (int k = 0; k < n; ++k)
        pts << QPointF(20 + k * 360.0 / n, y + 8 * std::sin(k * 0.7));
    return action(QStringLiteral("line"), pts, 3, color, name);
}

// The picture a renderer should show, from the canvas's layers painted whole and stacked: white
// or nothing, the movie, the graphics layer, then the drawing layer as a group of its own; the
// animated shape of a layer painted opaque and laid on at its opacity (an eraser clears).
QImage stackedLayers(const ViewSWF &canvas, const QSize &size, double scale, bool background)
{
    // The format has to be that of the renderer's picture, since differingPixels treats two
    // formats as wholly different.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(background ? Qt::white : Qt::transparent);
    QPainter p(&picture);
    // The movie belongs to the background: without a background it is left out even if the canvas
    // has one.
    if (Movie *movie = background ? canvas.currentMovie() : nullptr) {
        // The movie is painted on a clear picture first and laid on afterwards, so whatever it
        // does with composition modes works on its own pixels and not on the white below.
        QImage frame(size, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter m(&frame);
        m.setRenderHint(QPainter::Antialiasing);
        m.setRenderHint(QPainter::SmoothPixmapTransform);
        m.scale(scale, scale);
        // The offset is applied before the movie's own scale, so it counts in canvas units: offset
        // 5 at device scale 1.7 is 8.5 pixels, whatever the size of the movie.
        m.translate(canvas.movieOffset());
        m.scale(canvas.currentMovieScale(), canvas.currentMovieScale());
        movie->paint(&m);
        m.end();
        p.drawImage(0, 0, frame);
    }
    // The order is the stacking order: the drawing layer comes last and so lies over the graphics
    // layer.
    for (const CanvasLayer *layer : {&canvas.layerGraphics(), &canvas.layerDrawing()}) {
        // Each layer gets a picture of its own, so an eraser takes away pixels of this layer and
        // leaves the layers and the movie below as they are.
        QImage work(size, QImage::Format_ARGB32_Premultiplied);
        work.fill(Qt::transparent);
        // Shares the clear pixels with work until one of the two is painted on; QImage then makes
        // them separate.
        QImage animated = work;
        const CanvasShape *active = nullptr;
        {
            // The inner block ends this painter before another one is opened on the same picture
            // below; a QImage takes one active painter at a time.
            QPainter w(&work);
            w.setRenderHint(QPainter::Antialiasing);
            w.scale(scale, scale);
            for (const auto &shape : layer->shapes()) {
                if (shape->isFinished()) {
                    CanvasRenderer::paintShape(w, *shape);
                } else {
                    // Kept for its blend and opacity, which are applied once to the whole shape
                    // after the loop. This counts on at most one unfinished shape in a layer,
                    // lying over the finished ones.
                    active = shape.get();
                    QPainter a(&animated);
                    a.setRenderHint(QPainter::Antialiasing);
                    a.scale(scale, scale);
                    shape->paint(a, true);
                }
            }
        }
        // Laying the shape on as one picture keeps a see-through stroke even where it crosses
        // itself; painting it directly with its opacity in pieces would darken the overlaps.
        if (active) {
            QPainter w(&work);
            // DestinationOut lowers the alpha of the layer by the alpha of the shape, so an opaque
            // eraser pixel leaves a clear one, while SourceOver lays the colour on top.
            w.setCompositionMode(active->blend() == CanvasShape::Blend::Erase
                                     ? QPainter::CompositionMode_DestinationOut
                                     : QPainter::CompositionMode_SourceOver);
            w.setOpacity(active->opacity());
            w.drawImage(0, 0, animated);
        }
        p.drawImage(0, 0, work);
    }
    return picture;
}

// Share of pixels whose premultiplied channels, alpha included, differ by more than tolerance.
double differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    // Pictures that cannot be compared pixel by pixel count as differing everywhere, so a wrong
    // size fails a test instead of reading past a row.
    if (a.size() != b.size() || a.format() != b.format())
        return 1;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *pa = a.constScanLine(y);
        const uchar *pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            for (int c = 0; c < 4; ++c) {
                // One channel over the tolerance is enough, and the break then leaves the channel
                // loop, so a pixel counts once however many channels differ. With tolerance 1, 100
                // against 101 is equal and 100 against 102 is not.
                if (std::abs(int(pa[x * 4 + c]) - int(pb[x * 4 + c])) > tolerance) {
                    ++differ;
                    break;
                }
            }
        }
    }
    // A share and not a count, so limits do not depend on the picture size: 0.001 of 510 x 340
    // pixels is about 173 pixels. Both pictures must have pixels, or this divides by zero.
    return double(differ) / double(a.width() * a.height());
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row. Canvases, clocks and renderers are local to a test, so no state passes from
// one test or row to the next.
class TestViewSWF : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The canvas drawn with animations, rendered at every frame, ends as the same picture as
    // the same actions drawn at once and rendered in one go.
    void animatedEndsAsDrawnAtOnce_data()
    {
        QTest::addColumn<QList<LessonAction>>("actions");
        // The wave lies within 92 and 108, in the way of the eraser and the filled circle of the
        // later rows, so those have something to clear or cover.
        const LessonAction line = wave(40, 100, QStringLiteral("w"));
        QTest::newRow("line") << QList<LessonAction>{line};
        QTest::newRow("highlight") << QList<LessonAction>{styled(line, QStringLiteral("hl"), kTrue)};
        QTest::newRow("dashed") << QList<LessonAction>{styled(
            action(QStringLiteral("line"), {{10, 10}, {390, 250}}, 3), QStringLiteral("dashed"), kTrue)};
        QTest::newRow("eraser over a line") << QList<LessonAction>{
            line, action(QStringLiteral("eraser"), {{50, 80}, {120, 120}, {200, 90}}, 14)};
        QTest::newRow("arrow") << QList<LessonAction>{
            action(QStringLiteral("arrow"), {{30, 250}, {300, 40}}, 4)};
        // Polygons are closed by giving the first point again at the end; the outline of three
        // corners therefore has four points and three edges.
        QTest::newRow("triangle") << QList<LessonAction>{
            action(QStringLiteral("triangle"), {{50, 250}, {150, 50}, {250, 250}, {50, 250}}, 3, 0x008000)};
        QTest::newRow("filled rectangle") << QList<LessonAction>{
            styled(action(QStringLiteral("rectangle"), {{60, 60}, {300, 60}, {300, 200}, {60, 200}, {60, 60}},
                          2, 0xC00000),
                   QStringLiteral("fill"), kTrue)};
        QTest::newRow("circle") << QList<LessonAction>{circle(QRectF(40, 40, 300, 200), 3, 0x800080)};
        QTest::newRow("filled circle over a line") << QList<LessonAction>{
            line, styled(circle(QRectF(100, 60, 80, 80)), QStringLiteral("fill"), kTrue)};
    }
    void animatedEndsAsDrawnAtOnce()
    {
        QFETCH(QList<LessonAction>, actions);
        // The desktop and the mobile form of the canvas are both held to the same rule, each
        // against a reference of its own form.
        for (const bool mobile : {false, true}) {
            SteppedClock driver;
            ViewSWF animated({}, info(400, 300), mobile);
            CanvasRenderer live(&animated, 2);
            // newProcess takes the action by reference and can change it, as a line of one point
            // shows further down. Both ways therefore start from a fresh copy of the row's
            // actions.
            QList<LessonAction> a1 = actions;
            for (LessonAction &a : a1) {
                a.duration = 1.5;
                animated.newProcess(a);
                // The bound keeps an animation that does not end from hanging the test. 120 frames
                // of 16 ms are 1920 ms, more than the 1.5 seconds given, so a correct one ends
                // within it.
                for (int f = 0; f < 120 && animated.isAnimating(); ++f) {
                    driver.step(16);
                    // Rendering at each frame is the point here: the picture is built from many
                    // small pieces, and their joins must not show in the end.
                    live.render();
                }
                QVERIFY(!animated.isAnimating());
            }
            live.render();

            ViewSWF atOnce({}, info(400, 300), mobile);
            QList<LessonAction> a2 = actions;
            for (LessonAction &a : a2)
                atOnce.newProcess(a, true);
            CanvasRenderer fresh(&atOnce, 2);
            fresh.render();
            // A small share may differ, because antialiased pieces that meet do not add up to
            // quite the same edge pixels as a stroke painted in one go.
            QVERIFY2(differingShare(live.image(), fresh.image()) < 0.002,
                     qPrintable(QString::number(differingShare(live.image(), fresh.image()))));
        }
    }

    void polygonsDrawOneEdgePerShare()
    {
        SteppedClock driver;
        ViewSWF canvas({}, info(400, 300), false);
        // Three edges in 3 seconds give each edge one second, whatever its length. The clock runs
        // in milliseconds, so 1000 brings the pen to the second point and 2000 to the third.
        LessonAction tri = action(QStringLiteral("triangle"), {{0, 0}, {100, 0}, {100, 100}, {0, 0}});
        tri.duration = 3;
        canvas.newProcess(tri);
        driver.run(1000, 10);
        QCOMPARE(canvas.drawer(), QPointF(100, 0));
        driver.run(1000, 10);
        QCOMPARE(canvas.drawer(), QPointF(100, 100));
        // 100 ms more than the last edge needs, so the check does not hang on the rounding of the
        // final step.
        driver.run(1100, 10);
        QVERIFY(!canvas.isAnimating());

        // Four edges in 4 seconds: after 3000 ms the pen stands on the fourth point and the
        // closing edge is still to come, hence still animating.
        LessonAction rect = action(QStringLiteral("rectangle"), {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}});
        rect.duration = 4;
        canvas.newProcess(rect);
        driver.run(3000, 10);
        QCOMPARE(canvas.drawer(), QPointF(0, 50));
        QVERIFY(canvas.isAnimating());
    }

    void circleGrowsFromTheTopLeftCorner()
    {
        SteppedClock driver;
        ViewSWF canvas({}, info(400, 300), false);
        LessonAction c = circle(QRectF(10, 20, 200, 100));
        c.duration = 1;
        canvas.newProcess(c);
        driver.run(500, 10);
        // Half the time gives half of both sides, 100 of 200 and 50 of 100. The slack allows for
        // where the last step of 10 ms falls.
        QVERIFY(qAbs(canvas.circleW() - 100) < 2);
        QVERIFY(qAbs(canvas.circleH() - 50) < 1);
        // The corner is read from the path itself: growing about the centre would give the right
        // width and height as well but would move this point.
        QCOMPARE(canvas.shape()->path().controlPointRect().topLeft(), QPointF(10, 20));
    }

    void nextActionClearsTheRunningAnimation()
    {
        SteppedClock driver;
        ViewSWF canvas({}, info(400, 300), false);
        CanvasRenderer renderer(&canvas);
        LessonAction first = wave(30, 100, QStringLiteral("first"));
        first.duration = 2;
        LessonAction second = wave(30, 200, QStringLiteral("second"));
        second.duration = 2;
        canvas.newProcess(first);
        // No clock step lies between the two calls, so the first line has had no time to draw
        // anything when the second one ends it.
        canvas.newProcess(second); // the same frame
        // A copy of the list, so it still tells what the layer held at this moment after the clock
        // has gone on.
        const auto drawn = canvas.layerDrawing().shapes();
        QCOMPARE(drawn.size(), size_t(2));
        QVERIFY(drawn[0]->isFinished());
        const QRectF box = drawn[0]->path().controlPointRect();
        // The ended shape stays in the layer as a stub on its first point. It is neither removed
        // nor filled up to its full length.
        QVERIFY(box.width() < 0.01 && box.height() < 0.01);
        QCOMPARE(box.topLeft(), first.points.first());
        // The first keeps its stub; the second goes on and finishes alone.
        driver.run(2100, 16);
        QVERIFY(!canvas.isAnimating());
        QCOMPARE(canvas.layerDrawing().shapes()[0]->path().controlPointRect(), box);
    }

    void pauseAndPlay()
    {
        SteppedClock driver;
        ViewSWF canvas({}, info(400, 300), false);
        LessonAction arrow = action(QStringLiteral("arrow"), {{0, 0}, {100, 0}});
        arrow.duration = 1;
        canvas.newProcess(arrow);
        // 300 of 1000 ms drawn, so the pen is part of the way along the arrow when it is paused.
        driver.run(300, 10);
        const QPointF paused = canvas.drawer();
        canvas.pauseTween();
        QVERIFY(canvas.isTweenPaused());
        // If paused time counted, these 500 ms would carry the pen on to about x = 80.
        driver.run(500, 10);
        QCOMPARE(canvas.drawer(), paused);
        canvas.playTween();
        // The 300 ms from before the pause and these 800 make 1100, just past the duration of one
        // second; the animation goes on from where it stood and does not start over.
        driver.run(800, 10);
        QCOMPARE(canvas.drawer(), QPointF(100, 0));
        QVERIFY(!canvas.isAnimating());
    }

    void deleteAndAdd()
    {
        // Both lines carry the name "a", so the test shows which of the two a delete takes and
        // which action an add repeats. The delete of "nobody" must pass without effect.
        ViewSWF canvas({}, info(100, 100), false);
        QList<LessonAction> list{
            action(QStringLiteral("line"), {{10, 10}, {90, 10}}, 4, 0xFF0000, QStringLiteral("a")),
            action(QStringLiteral("line"), {{10, 50}, {90, 50}}, 4, 0x0000FF, QStringLiteral("a")),
            target(QStringLiteral("delete"), QStringLiteral("a")),
            target(QStringLiteral("delete"), QStringLiteral("nobody")),
            target(QStringLiteral("add"), QStringLiteral("a"))};
        // The add gets an id of its own so that the second add below can point at it.
        list[4].id = QStringLiteral("again");
        LessonReplay::drawBefore(canvas, list, 1);
        // A copy, since the canvas is changed again further down. Index 0 is the lowest shape of
        // the layer.
        const auto shapes = canvas.layerDrawing().shapes();
        QCOMPARE(shapes.size(), size_t(2));
        QCOMPARE(shapes[0]->color(), QColor(Qt::blue)); // the lower, red one went
        QCOMPARE(shapes[1]->color(), QColor(Qt::red));  // the add drew the first "a" again on top
        QCOMPARE(shapes[1]->name(), QStringLiteral("a"));
        // An add of an add draws nothing and does not loop.
        LessonAction loop = target(QStringLiteral("add"), QStringLiteral("again"));
        // The third argument hands over the action that objectID names, here itself an add.
        // Following it would lead from one add to the next, so the count has to stay at two.
        canvas.newProcess(loop, true, &list[4]);
        QCOMPARE(canvas.layerDrawing().shapes().size(), size_t(2));
    }

    void eraserClearsOnlyTheDrawingLayer()
    {
        // The canvas is given a bare pointer to the movie, so the movie is declared first and is
        // destroyed after the canvas.
        const auto movie = solidMovie(QSize(100, 100), Qt::red);
        ViewSWF canvas({MovieEntry{QStringLiteral("m"), movie.get()}}, info(100, 100), false);
        // The line covers y 45 to 55 and the eraser y 40 to 60, so the stroke is cleared over its
        // full width. The arrow crosses both at x = 50, but on the graphics layer.
        LessonAction line = action(QStringLiteral("line"), {{0, 50}, {100, 50}}, 10, 0x0000FF);
        LessonAction arrow = action(QStringLiteral("arrow"), {{50, 0}, {50, 100}}, 6, 0x00FF00);
        LessonAction eraser = action(QStringLiteral("eraser"), {{0, 50}, {100, 50}}, 20);
        eraser.id = QStringLiteral("e");
        canvas.newProcess(line, true);
        canvas.newProcess(arrow, true);
        canvas.newProcess(eraser, true);
        CanvasRenderer renderer(&canvas, 1);
        renderer.render();
        QCOMPARE(at(renderer.image(), 1, {20, 50}), QColor(Qt::red));   // the movie shows where it erased
        QCOMPARE(at(renderer.image(), 1, {50, 50}), QColor(Qt::green)); // the graphics layer stays
        // A shape after the eraser is not cleared by it; deleting the eraser gives back the line.
        LessonAction later = action(QStringLiteral("line"), {{0, 52}, {30, 52}}, 6, 0x000000);
        canvas.newProcess(later, true);
        renderer.render();
        QCOMPARE(at(renderer.image(), 1, {15, 52}), QColor(Qt::black));
        // The checked point x = 70 lies beyond the later line, which ends at 30, and clear of the
        // arrow, so blue there can come from nothing but the restored line.
        LessonAction del = target(QStringLiteral("delete"), QStringLiteral("e"));
        canvas.newProcess(del, true);
        renderer.render();
        QCOMPARE(at(renderer.image(), 1, {70, 50}), QColor(Qt::blue));
    }

    void shapeBeingDrawnComposesAsAGroup()
    {
        // Half way through: an eraser being drawn clears the drawing layer only, up to where it
        // has got; a see-through highlight being drawn shows the line under it at half strength.
        const auto movie = solidMovie(QSize(100, 100), Qt::red);
        ViewSWF canvas({MovieEntry{QStringLiteral("m"), movie.get()}}, info(100, 100), false);
        // This canvas is moved by advanceTo with times of the lesson, in seconds, so no stepped
        // clock is needed.
        canvas.setClocked(1);
        LessonAction line = action(QStringLiteral("line"), {{0, 50}, {100, 50}}, 10, 0x0000FF);
        LessonAction arrow = action(QStringLiteral("arrow"), {{50, 0}, {50, 100}}, 6, 0x00FF00);
        canvas.newProcess(line, true);
        canvas.newProcess(arrow, true);
        LessonAction eraser = action(QStringLiteral("eraser"), {{0, 50}, {100, 50}}, 20);
        // At time 1.7 the eraser has done 0.7 of its second and its tip is at x = 70. Half its
        // width of 20 reaches on to about 80, which leaves x = 90 untouched.
        eraser.startTime = 1;
        eraser.duration = 1;
        canvas.newProcess(eraser);
        canvas.advanceTo(1.7);
        QVERIFY(canvas.isAnimating());
        CanvasRenderer renderer(&canvas, 1);
        renderer.render();
        QCOMPARE(at(renderer.image(), 1, {20, 50}), QColor(Qt::red));   // erased: the movie shows
        QCOMPARE(at(renderer.image(), 1, {50, 50}), QColor(Qt::green)); // the graphics layer stays
        QCOMPARE(at(renderer.image(), 1, {90, 50}), QColor(Qt::blue));  // not reached yet

        // The highlight runs from 3 to 4, so at 3.8 its tip is at x = 80 and, with half the width,
        // reaches about 85; the point at 95 still shows the movie.
        LessonAction highlight = action(QStringLiteral("line"), {{0, 80}, {100, 80}}, 10, 0xFFFFFF);
        highlight.highlight = QStringLiteral("true");
        highlight.startTime = 3;
        highlight.duration = 1;
        // A black upright line across the way of the highlight gives one place where white is seen
        // over black, and beside it one over red.
        LessonAction under = action(QStringLiteral("line"), {{40, 60}, {40, 100}}, 8, 0x000000);
        under.startTime = 2.5;
        canvas.newProcess(under, true);
        canvas.newProcess(highlight);
        canvas.advanceTo(3.8);
        QVERIFY(canvas.isAnimating());
        renderer.render();
        // White at half strength over black, and over the movie's red.
        const QColor over = at(renderer.image(), 1, {40, 80});
        // White at half strength over black is 255 / 2, about 128. Painted piece by piece without
        // a group, overlapping pieces would come out lighter than that.
        QVERIFY2(std::abs(over.red() - 128) <= 3 && std::abs(over.green() - 128) <= 3,
                 qPrintable(over.name()));
        const QColor onRed = at(renderer.image(), 1, {20, 80});
        // Over red the red channel is full in both colours and stays near 255, while green rises
        // from 0 to about 128.
        QVERIFY2(onRed.red() >= 252 && std::abs(onRed.green() - 128) <= 3, qPrintable(onRed.name()));
        QCOMPARE(at(renderer.image(), 1, {95, 80}), QColor(Qt::red)); // not reached yet
    }

    void playedToItsEndTakesTheStoredShape()
    {
        // A canvas that drew the lesson at once filled the store; a line played to its end on
        // another canvas of the store ends as the stored shape itself, a line cut short does not.
        auto store = std::make_shared<ShapeStore>();
        ViewSWF ahead({}, info(400, 300), false);
        ViewSWF shown({}, info(400, 300), false);
        // Both canvases share one store and get the same clock setting and flatness, so that the
        // same action can end in the same stored shape.
        for (ViewSWF *c : {&ahead, &shown}) {
            c->setClocked(1);
            c->setShapeStore(store);
            c->setFlatness(0.05);
        }
        LessonAction line =
            action(QStringLiteral("line"), {{10, 10}, {50, 40}, {90, 20}, {150, 80}, {200, 60}}, 4, 0x336699);
        line.duration = 1;
        LessonAction cut = action(QStringLiteral("line"), {{10, 200}, {300, 250}, {380, 120}}, 6, 0x993366,
                                  QStringLiteral("c"));
        cut.startTime = 2;
        cut.duration = 1;
        LessonAction next = action(QStringLiteral("line"), {{0, 0}, {5, 5}}, 2, 0, QStringLiteral("n"));
        next.startTime = 2.5;
        // Each action is copied in the loop, so line and cut are unchanged when the second canvas
        // plays them.
        for (LessonAction a : {line, cut})
            ahead.newProcess(a, true);
        // One entry for each of the two shapes drawn so far; the action called next has not been
        // drawn on any canvas yet.
        QCOMPARE(store->size(), 2);

        LessonAction played = line;
        shown.newProcess(played);
        shown.advanceTo(0.5);
        // The shape while it is being drawn is one of its own and unfinished; it gives way to the
        // stored one at the end.
        const auto drawing = shown.layerDrawing().shapes().back();
        QVERIFY(!drawing->isFinished());
        shown.advanceTo(1.5);
        QVERIFY(!shown.isAnimating());
        const auto stored = ahead.layerDrawing().shapes()[0];
        // The elements are pointers, so this asks for the very same object and not just for an
        // equal path.
        QCOMPARE(shown.layerDrawing().shapes().back(), stored);
        QCOMPARE(shown.shape(), stored);

        LessonAction partly = cut;
        shown.newProcess(partly);
        // The line started at 2 and has had 0.4 of its second; the next action, drawn at once,
        // then ends it there.
        shown.advanceTo(2.4);
        LessonAction after = next;
        shown.newProcess(after, true);
        const auto &shapes = shown.layerDrawing().shapes();
        // The line played out, the part of the cut line, and the one drawn after it: a shape cut
        // short keeps its place in the order.
        QCOMPARE(shapes.size(), size_t(3));
        QVERIFY(shapes[1] != ahead.layerDrawing().shapes()[1]);
        // Different content must also mean a different hash, or the short stroke could be taken
        // for the full one wherever shapes are told apart by it.
        QVERIFY(shapes[1]->contentHash() != ahead.layerDrawing().shapes()[1]->contentHash());
    }

    void moviesSwitchScaleAndComeBack()
    {
        SwappablePicture m0(solidImage(QSize(50, 50), Qt::red));
        const auto m1 = solidMovie(QSize(50, 50), Qt::blue);
        // The fields after the size are the scale and the offset of the movie: 50 units at scale 2
        // from (10, 10) reach to 110. The point (105, 105) would be white at scale 1, where the
        // movie ends at 60.
        ViewSWF canvas({MovieEntry{QStringLiteral("0"), &m0}, MovieEntry{QStringLiteral("1"), m1.get()}},
                       info(200, 200, QStringLiteral("2|10|10")), false);
        CanvasRenderer renderer(&canvas);
        renderer.render();
        QCOMPARE(canvas.currentMovieIndex(), 0);
        QCOMPARE(at(renderer.image(), 1, {105, 105}), QColor(Qt::red)); // at (10,10), scale 2
        QVERIFY(isWhite(at(renderer.image(), 1, {5, 5})));

        // The ids carry the orders: sw1-0,5 asks for movie 1 at scale 0.5, with a decimal comma,
        // and sc3 for scale 3. The last three name a movie that is not in the list or hold no
        // number.
        const LessonDocument d = LessonDocument::fromXml(
            QStringLiteral("<l><info>200|200</info><obj act=\"swf\"><id>sw1-0,5</id></obj><obj "
                           "act=\"scale\"><id>sc3</id></obj>"
                           "<obj act=\"swf\"><id>sw7-1</id></obj><obj act=\"swf\"><id>swx</id></obj>"
                           "<obj act=\"scale\"><id>scbig</id></obj></l>"));
        QList<LessonAction> acts = d.actions;
        canvas.newProcess(acts[0]);
        QCOMPARE(canvas.currentMovieIndex(), 1);
        QCOMPARE(canvas.currentMovieScale(), 0.5);
        // Movie 0 began at scale 2 and reads 1 after the switch, so the scale from the info does
        // not stay with a movie that is left.
        QCOMPARE(canvas.movieScale(0), 1.0);
        QVERIFY(!renderer.render().isEmpty());
        // At scale 0.5 the 50 units of the movie become 25 and reach from 10 to 35: 30 is inside
        // and 40 is outside.
        QCOMPARE(at(renderer.image(), 1, {30, 30}), QColor(Qt::blue));
        QVERIFY(isWhite(at(renderer.image(), 1, {40, 40})));
        canvas.newProcess(acts[1]);
        QCOMPARE(canvas.currentMovieScale(), 3.0);
        for (int i = 2; i < 5; ++i)
            canvas.newProcess(acts[i]); // no such movie, no number: nothing changes
        QCOMPARE(canvas.currentMovieIndex(), 1);
        QCOMPARE(canvas.currentMovieScale(), 3.0);

        // Clearing the canvas also goes back to the first movie at its scale from the info, and
        // the changed scale of movie 1 returns to 1. A seek starts from this state.
        canvas.clearAllShapes();
        QCOMPARE(canvas.currentMovieIndex(), 0);
        QCOMPARE(canvas.currentMovieScale(), 2.0);
        QCOMPARE(canvas.movieScale(1), 1.0);

        // A movie's new frame redraws the canvas.
        renderer.render();
        m0.setImage(solidImage(QSize(50, 50), Qt::yellow));
        // The whole picture is reported as changed, since the new frame may differ anywhere under
        // the layers.
        QCOMPARE(renderer.render(), renderer.image().rect());
        QCOMPARE(at(renderer.image(), 1, {105, 105}), QColor(Qt::yellow));
    }

    void firstMovieFromInfo_data()
    {
        // The text follows the width and height in the info, so its fourth part is field 5 counted
        // from 0. An empty field or an index past the two movies falls back to the first movie.
        QTest::addColumn<QString>("rest");
        QTest::addColumn<int>("first");
        QTest::newRow("field 5") << QStringLiteral("1|||1") << 1;
        QTest::newRow("empty") << QStringLiteral("1|||") << 0;
        QTest::newRow("outside the list") << QStringLiteral("1|||5") << 0;
    }
    void firstMovieFromInfo()
    {
        QFETCH(QString, rest);
        QFETCH(int, first);
        const auto m0 = solidMovie(QSize(5, 5), Qt::red);
        const auto m1 = solidMovie(QSize(5, 5), Qt::blue);
        ViewSWF canvas({MovieEntry{QString(), m0.get()}, MovieEntry{QString(), m1.get()}}, info(50, 50, rest),
                       false);
        QCOMPARE(canvas.currentMovieIndex(), first);
    }

    // The picture is composed tile by tile over what changed, each layer skipped where it is
    // clear: it equals the layers painted whole and stacked, with an animated shape on either
    // layer, on white or on nothing, over a movie or not; first composed whole, then where an
    // animation went on.
    void composedPictureEqualsItsLayersStacked_data()
    {
        // The movie is painted as part of the background, so the rows with a movie have the
        // background on as well.
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("movie");
        QTest::addColumn<bool>("graphics");
        QTest::addColumn<QString>("animated"); // the action being animated; "arrow" on graphics
        QTest::newRow("drawing layer alone") << false << false << false << QString();
        QTest::newRow("over graphics") << false << false << true << QString();
        QTest::newRow("a line drawn over graphics") << false << false << true << u"line"_s;
        QTest::newRow("an eraser drawn over a movie") << true << true << true << u"eraser"_s;
        QTest::newRow("an eraser drawn on nothing") << false << false << false << u"eraser"_s;
        QTest::newRow("an eraser drawn over graphics") << false << false << true << u"eraser"_s;
        QTest::newRow("a highlight drawn on white") << true << false << true << u"hl"_s;
        QTest::newRow("an arrow drawn on graphics") << false << false << true << u"arrow"_s;
        QTest::newRow("an arrow drawn over a movie") << true << true << false << u"arrow"_s;
    }
    void composedPictureEqualsItsLayersStacked()
    {
        QFETCH(bool, background);
        QFETCH(bool, movie);
        QFETCH(bool, graphics);
        QFETCH(QString, animated);
        SteppedClock driver;
        // A gradient and not one flat colour: a movie shifted or scaled wrongly would show inside
        // its area too and not just at its edges. The largest values, 59 * 4 = 236 and 39 * 6 =
        // 234, still fit a channel.
        QImage gradient(60, 40, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                gradient.setPixel(x, y, qRgba(x * 4, y * 6, 200, 255));
        SwappablePicture still(gradient);
        QList<MovieEntry> movies;
        if (movie)
            movies << MovieEntry{u"m"_s, &still};
        // 1.7 device pixels per unit: tiles of 128 end inside the 510 x 340 picture.
        constexpr double scale = 1.7;
        ViewSWF canvas(movies, info(300, 200, u"2|5|5"_s), false);
        // The drawing layer covers the top of the canvas, the graphics layer its right part: some
        // tiles hold both, some one, some neither.
        for (int i = 0; i < 6; ++i) {
            // The rows lie 14 units apart and swing by 8, so neighbouring waves come close and
            // cross the same tiles.
            LessonAction w = wave(40, 15 + i * 14, u"w%1"_s.arg(i), 0x2040A0 + 0x300000 * quint32(i));
            canvas.newProcess(w, true);
        }
        if (graphics) {
            for (int i = 0; i < 4; ++i) {
                LessonAction a = action(u"arrow"_s, {{170.0 + i * 30, 30}, {190.0 + i * 30, 190}}, 4,
                                        0x00A040 + 0x200000 * quint32(i), u"a%1"_s.arg(i));
                canvas.newProcess(a, true);
            }
        }
        LessonAction live;
        if (animated == u"line"_s || animated == u"hl"_s)
            live = wave(120, 60, u"live"_s, 0xC03010);
        else if (animated == u"eraser"_s)
            live = action(u"eraser"_s, {{20, 40}, {120, 70}, {260, 30}}, 18, 0, u"live"_s);
        else if (animated == u"arrow"_s)
            live = action(u"arrow"_s, {{20, 180}, {280, 20}}, 6, 0x8020C0, u"live"_s);
        if (animated == u"hl"_s)
            live = styled(live, u"hl"_s, kTrue);
        if (!animated.isEmpty()) {
            // One second of four is drawn by the first step and another by the second, so the
            // shape is still unfinished at both comparisons.
            live.duration = 4;
            canvas.newProcess(live);
            driver.step(1000);
            QVERIFY(canvas.isAnimating());
        }
        const CanvasLayer &liveLayer =
            animated == u"arrow"_s ? canvas.layerGraphics() : canvas.layerDrawing();
        // The test for an empty name comes first, so back() is not asked for where no shape is
        // being animated. It also proves that the case went to the layer the row means.
        QVERIFY(animated.isEmpty() || !liveLayer.shapes().back()->isFinished());

        CanvasRenderer renderer(&canvas, scale);
        renderer.setBackground(background);
        // A first render has nothing to build on and reports the whole picture.
        QCOMPARE(renderer.render(), renderer.image().rect());
        const QImage whole = stackedLayers(canvas, renderer.image().size(), scale, background);
        // Within a step of rounding: an animated shape seen through is laid straight over its layer.
        QCOMPARE(differingPixels(renderer.image(), whole, 1), 0.0);
        if (animated.isEmpty())
            return;

        // On with the animation: only its new part is composed again. The reference paints the
        // animated shape whole where the renderer added a piece, so joins may differ a little.
        driver.step(1000);
        const QRect dirty = renderer.render();
        // A partial rectangle shows that the second render took the short way; a full repaint
        // would pass the comparison below and prove nothing about it.
        QVERIFY(!dirty.isEmpty() && dirty != renderer.image().rect());
        const QImage later = stackedLayers(canvas, renderer.image().size(), scale, background);
        // Guards the test itself: if the two references were alike, a renderer that did nothing
        // would pass as well.
        QVERIFY(differingPixels(later, whole, 40) > 0.002); // the animation did move on
        // The wide tolerance of 40 lets through the faint differences at joins, while a missing or
        // doubled piece of a stroke shows as a large difference over many pixels.
        const double differ = differingPixels(renderer.image(), later, 40);
        QVERIFY2(differ < 0.001, qPrintable(QString::number(differ)));
    }

    // A renderer that composes into a picture of its caller's (the published one) writes there
    // what it would have composed into its own, render after render; handed back its own, that
    // one catches up with what went to the other.
    void composedIntoATargetAsIntoItsOwn()
    {
        SteppedClock driver;
        ViewSWF canvas({}, info(300, 200), false);
        CanvasRenderer own(&canvas, 1.7);
        CanvasRenderer direct(&canvas, 1.7);
        // Rendered first so that there is a picture to copy: the target starts with the same size
        // and content as the renderer's own picture.
        direct.render();
        QImage published = direct.image().copy();
        std::mutex lock;
        // The lock goes with the target, which another thread may be reading in the real use. Both
        // must live until the renderer is given back its own picture below.
        direct.composeInto(&published, &lock);
        // Brings the second renderer to the same state, so that from here on both have the same
        // changes to take in.
        own.render();
        QList<LessonAction> lesson;
        for (int i = 0; i < 12; ++i) {
            // With i = 4 and 9 an eraser comes in, so clearing goes into the target too and not
            // just adding.
            LessonAction a =
                i % 5 == 4
                    ? action(u"eraser"_s, {{20.0 + i * 20, 30}, {60.0 + i * 15, 150}}, 16, 0, u"w%1"_s.arg(i))
                    : wave(30, 20 + i * 14, u"w%1"_s.arg(i), 0x2050A0 + 0x100000 * quint32(i));
            a.duration = 0.5;
            lesson << a;
        }
        for (int i = 0; i < lesson.size(); ++i) {
            // Every third action is drawn at once. The others have 0.5 seconds to draw but get
            // four steps of 40 ms, 160 in all, so the next action cuts them short and the target
            // must take in those endings as well.
            canvas.newProcess(lesson[i], i % 3 == 0);
            for (int f = 0; f < 4; ++f) {
                driver.step(40);
                // The changed rectangles must agree too: whoever shows the target repaints by
                // them, and too small a one would leave old pixels on the screen.
                QCOMPARE(direct.render(), own.render());
                QCOMPARE(published, own.image());
            }
        }
        LessonAction del = target(u"delete"_s, u"w2"_s);
        canvas.newProcess(del, true);
        QCOMPARE(direct.render(), own.render());
        QCOMPARE(published, own.image());
        // Its own picture again: what it missed is composed with the next change.
        direct.composeInto(nullptr, nullptr);
        LessonAction last = wave(30, 180, u"last"_s);
        canvas.newProcess(last, true);
        own.render();
        // What counts is the comparison after it: the picture of its own missed all of the lesson,
        // so composing just the area of the last wave would leave it behind.
        QVERIFY(!direct.render().isEmpty());
        QCOMPARE(direct.image(), own.image());
    }

    // Rendering after playback, then after a seek, then after a delete of an early shape, always
    // gives the picture of a fresh render, and the seek resumes from a kept state.
    void seekResumesFromAValidState()
    {
        QList<LessonAction> lesson;
        for (int i = 0; i < 900; ++i) {
            // The number of points, the row and the grey step through cycles of different length,
            // so shapes lying over one another differ and a wrong order or a missing one can show.
            LessonAction a =
                wave(12 + i % 9, 20 + (i * 7) % 260, QStringLiteral("w%1").arg(i), 0x101010 * (i % 15));
            // The start time equals the index, so a seek to time t draws about t shapes, and the
            // counters below can be read against it.
            a.startTime = i;
            lesson << a;
        }
        LessonAction del = target(QStringLiteral("delete"), QStringLiteral("w3"));
        del.startTime = 900;
        lesson << del;

        ViewSWF canvas({}, info(400, 300), false);
        CanvasRenderer renderer(&canvas, 2);
        // Rendered after each action as in playback; that is what gives the renderer the occasion
        // to keep states along the way.
        for (qsizetype i = 0; i < 900; ++i) {
            canvas.newProcess(lesson[i], true);
            renderer.render();
        }
        QVERIFY(renderer.stats().checkpoints > 1);

        // Seeks with the long-lived renderer and compares with one that knows nothing of earlier
        // states. A QVERIFY cannot leave a lambda that returns a value, so a wrong picture comes
        // back as -1 in all counters, and the callers check shapesDrawn for it.
        auto seekAndCompare = [&](double t) -> CanvasRenderer::Stats {
            canvas.clearAllShapes();
            LessonReplay::drawBefore(canvas, lesson, t);
            renderer.render();
            ViewSWF other({}, info(400, 300), false);
            QList<LessonAction> copy = lesson;
            LessonReplay::drawBefore(other, copy, t);
            CanvasRenderer fresh(&other, 2);
            fresh.render();
            // Same picture as drawing from nothing.
            if (differingShare(renderer.image(), fresh.image(), 2) > 0)
                return CanvasRenderer::Stats{-1, -1, -1, -1};
            return renderer.stats();
        };
        CanvasRenderer::Stats s = seekAndCompare(880);
        QVERIFY(s.shapesDrawn >= 0);
        // The state taken up must hold more than 600 of the 880 shapes, which leaves fewer than
        // 280 to draw. A seek that started from nothing would give the right picture but fail
        // here.
        QVERIFY2(s.restoredShapes > 600, qPrintable(QString::number(s.restoredShapes)));
        QVERIFY(s.shapesDrawn < 880 - 600);
        s = seekAndCompare(100);
        // Going back far, states of later times hold too much, so at most the 100 shapes of this
        // time are drawn.
        QVERIFY(s.shapesDrawn >= 0 && s.shapesDrawn <= 100);
        // The delete of w3 leaves no later state a prefix of the scene, but one that still holds
        // w3 serves, repaired where w3 was.
        s = seekAndCompare(1000);
        QVERIFY2(s.shapesDrawn >= 0 && s.restoredShapes > 600, qPrintable(QString::number(s.restoredShapes)));
        s = seekAndCompare(1000); // but its own end state is kept for the next time
        QVERIFY(s.shapesDrawn >= 0 && s.shapesDrawn < 100);

        // A small budget keeps few states and still draws correctly.
        renderer.setCheckpointBudget(2 * 1024 * 1024);
        QVERIFY(seekAndCompare(500).shapesDrawn >= 0);
        // The budget may be passed as long as no more than two states are left, so a large canvas
        // still keeps something to start from.
        QVERIFY(renderer.stats().checkpointBytes <= 2 * 1024 * 1024 || renderer.stats().checkpoints <= 2);
    }

    // A delete during playback redraws only the area of the shape that went, from a kept state,
    // and gives the picture of drawing the rest from nothing; so does a delete of an eraser.
    void deleteDuringPlaybackRepairsItsArea_data()
    {
        // The victims lie far back, close to the end, and on the eraser, whose removal has to
        // bring back what it had cleared.
        QTest::addColumn<int>("victim");
        QTest::newRow("early line") << 20;
        QTest::newRow("recent line") << 290;
        QTest::newRow("eraser") << 150;
    }
    void deleteDuringPlaybackRepairsItsArea()
    {
        QFETCH(int, victim);
        QList<LessonAction> lesson;
        for (int i = 0; i < 300; ++i) {
            LessonAction a =
                wave(10 + i % 7, 20 + (i * 11) % 260, QStringLiteral("w%1").arg(i), 0x102030 * (i % 7));
            // The eraser takes the place and the name of wave 150, so the delete below finds it by
            // the same pattern as the other victims.
            if (i == 150)
                a = action(QStringLiteral("eraser"), {{100, 100}, {200, 150}}, 20, 0, QStringLiteral("w150"));
            lesson << a;
        }
        ViewSWF canvas({}, info(400, 300), false);
        CanvasRenderer renderer(&canvas, 2);
        // The actions are taken by reference and stay in the list, which draws the reference
        // canvas further down.
        for (LessonAction &a : lesson) {
            canvas.newProcess(a, true);
            renderer.render();
        }
        LessonAction del = target(QStringLiteral("delete"), QStringLiteral("w%1").arg(victim));
        canvas.newProcess(del, true);
        const QRect dirty = renderer.render();
        // None of the 299 shapes left is drawn anew as a whole, and the -1 on the next line stands
        // for no full restore; the changed rectangle then shows the repair stayed local.
        QCOMPARE(renderer.stats().shapesDrawn, 0);
        QCOMPARE(renderer.stats().restoredShapes, -1); // no full restore
        QVERIFY(!dirty.isEmpty() && dirty != renderer.image().rect());

        ViewSWF other({}, info(400, 300), false);
        for (int i = 0; i < 300; ++i) {
            if (i != victim)
                other.newProcess(lesson[i], true);
        }
        CanvasRenderer fresh(&other, 2);
        fresh.render();
        // The tolerance allows for rounding in single channels, but not one pixel may be further
        // off.
        QCOMPARE(differingShare(renderer.image(), fresh.image(), 2), 0.0);
    }

    void animationFrameTouchesLittle()
    {
        SteppedClock driver;
        ViewSWF canvas({}, info(400, 300), false);
        CanvasRenderer renderer(&canvas, 2);
        QSignalSpy changed(&canvas, &ViewSWF::changed);
        renderer.render();
        LessonAction line = wave(200, 150, QStringLiteral("w"));
        line.duration = 20;
        canvas.newProcess(line);
        // Takes in whatever the start of the animation changed, so the next rectangle belongs to
        // the one step of 16 ms.
        renderer.render();
        driver.step(16);
        const QRect dirty = renderer.render();
        QVERIFY(!dirty.isEmpty());
        // That step is 0.016 of 20 seconds, less than a thousandth of the line. A fiftieth of 800
        // x 600 pixels is 9600, far more than so short a piece needs.
        QVERIFY(dirty.width() * dirty.height() < renderer.image().width() * renderer.image().height() / 50);
        QVERIFY(changed.count() >= 2);
        // A render with nothing new gives an empty rectangle, by which a caller knows there is
        // nothing to show.
        QVERIFY(renderer.render().isEmpty()); // nothing changed since
    }

    void oneShapeKindsAndOddActions_data()
    {
        QTest::addColumn<LessonAction>("a");
        QTest::addColumn<bool>("animated");
        // Finite, so a check for NaN or infinity lets it pass, yet far beyond what an int can
        // hold.
        const double big = 1e30;
        QTest::newRow("arrow of one point") << action(QStringLiteral("arrow"), {{5, 5}}) << true;
        QTest::newRow("arrow of none") << action(QStringLiteral("arrow")) << false;
        QTest::newRow("dashed of one point")
            << styled(action(QStringLiteral("line"), {{5, 5}}), QStringLiteral("dashed"), kTrue) << true;
        QTest::newRow("dashed of thickness 0")
            << styled(action(QStringLiteral("line"), {{5, 5}, {90, 90}}, 0), QStringLiteral("dashed"), kTrue)
            << false;
        QTest::newRow("dashed to 1e30") << styled(action(QStringLiteral("line"), {{5, 5}, {big, big}}, 1),
                                                  QStringLiteral("dashed"), kTrue)
                                        << true;
        QTest::newRow("dashed of tiny thickness")
            << styled(action(QStringLiteral("line"), {{0, 0}, {90, 90}}, 1e-9), QStringLiteral("dashed"),
                      kTrue)
            << false;
        QTest::newRow("line to 1e30")
            << action(QStringLiteral("line"), {{5, 5}, {big, 3}, {-big, big}, {7, 7}}) << true;
        QTest::newRow("line of NaN") << action(QStringLiteral("line"), {{qQNaN(), 5}, {5, qQNaN()}, {7, 7}})
                                     << false;
        QTest::newRow("eraser to 1e30") << action(QStringLiteral("eraser"), {{5, 5}, {big, big}}, 30) << true;
        QTest::newRow("thickness 1e30") << action(QStringLiteral("line"), {{5, 5}, {50, 50}}, big) << false;
        QTest::newRow("triangle of two points")
            << action(QStringLiteral("triangle"), {{5, 5}, {50, 50}}) << true;
        QTest::newRow("rectangle of one point") << action(QStringLiteral("rectangle"), {{5, 5}}) << true;
        QTest::newRow("circle of 1e30") << circle(QRectF(0, 0, big, big)) << true;
        QTest::newRow("circle of NaN") << circle(QRectF(qQNaN(), 0, 5, 5)) << false;
        // A kind that is not known must neither draw nor stop the canvas from being used.
        QTest::newRow("unknown kind") << action(QStringLiteral("spiral"), {{1, 1}}) << true;
        LessonAction longDuration = action(QStringLiteral("line"), {{5, 5}, {50, 50}});
        longDuration.duration = 1e30;
        QTest::newRow("endless duration") << longDuration << true;
        LessonAction nanDuration = action(QStringLiteral("arrow"), {{5, 5}, {50, 50}});
        nanDuration.duration = qQNaN();
        QTest::newRow("NaN duration") << nanDuration << true;
    }
    void oneShapeKindsAndOddActions()
    {
        // Such input has no right picture to compare with. What is asked is that the canvas gets
        // through it, can be cleared and is white afterwards.
        QFETCH(LessonAction, a);
        QFETCH(bool, animated);
        SteppedClock driver;
        ViewSWF canvas({}, info(100, 100), true);
        CanvasRenderer renderer(&canvas, 4);
        // Rows without a duration of their own get half a second, so that they really go through
        // the animation.
        if (animated && !(a.duration > 0))
            a.duration = 0.5;
        canvas.newProcess(a, !animated);
        // 40 steps of 16 ms are 640, enough for the half second to run out. The endless row is
        // still being drawn after them, and clearing has to stop it.
        for (int f = 0; f < 40; ++f) {
            driver.step(16);
            renderer.render();
        }
        canvas.clearAllShapes();
        QVERIFY(!canvas.isAnimating());
        renderer.render();
        QVERIFY(isWhite(at(renderer.image(), 4, {50, 50})));
    }

    // Geometry millions of units off the canvas, or strokes wider than it, paint what the same
    // shapes at sane sizes paint where the canvas shows them: no wedge, no wrap-around.
    void absurdGeometryPaintsAsItsSaneTwin_data()
    {
        // Each row pairs the far-off shape with one of ordinary size that looks the same within
        // the canvas of 400 x 300.
        QTest::addColumn<LessonAction>("absurd");
        QTest::addColumn<LessonAction>("sane");
        const QPointF from(50, 50);
        const QPointF far(1e16, 3e15);
        // A vector of length 1 towards the far point, so the sane line ends 2000 units out in the
        // same direction, well outside the canvas.
        const QPointF dir = (far - from) / std::hypot(far.x() - from.x(), far.y() - from.y());
        QTest::newRow("line to far away") << action(u"line"_s, {from, far}, 4, 0x2040C0)
                                          << action(u"line"_s, {from, from + 2000 * dir}, 4, 0x2040C0);
        // The line rises by 10 over 2e16 units and passes y = 155 at x = 0, so across the 400
        // units of the canvas it cannot be told from a level line at 155.
        QTest::newRow("line across from far to far")
            << action(u"line"_s, {{-1e16, 150}, {1e16, 160}}, 6, 0xC02020)
            << action(u"line"_s, {{-2000, 155}, {2400, 155}}, 6, 0xC02020);
        // The slanted side of the sane triangle runs where x + y = 10050, far from the largest sum
        // on the canvas, 700; inside, both show the same two edges and the same fill.
        QTest::newRow("filled triangle with far corners")
            << styled(action(u"triangle"_s, {{50, 50}, {1e16, 50}, {50, 1e16}, {50, 50}}, 2, 0x20A040),
                      u"fill"_s, kTrue)
            << styled(action(u"triangle"_s, {{50, 50}, {1e4, 50}, {50, 1e4}, {50, 50}}, 2, 0x20A040),
                      u"fill"_s, kTrue);
        QTest::newRow("rectangle outline far out")
            << action(u"rectangle"_s, {{100, 100}, {1e16, 100}, {1e16, 200}, {100, 200}, {100, 100}}, 3)
            << action(u"rectangle"_s, {{100, 100}, {1e4, 100}, {1e4, 200}, {100, 200}, {100, 100}}, 3);
        // Both arrows leave (30, 250) at 45 degrees: the sane one goes 1030 to the left and 1030
        // up.
        QTest::newRow("arrow to far away") << action(u"arrow"_s, {{30, 250}, {-1e16, -1e16}}, 3)
                                           << action(u"arrow"_s, {{30, 250}, {-1e3, 250 - 1030}}, 3);
        // Wider than the canvas: it covers all of it, as a filled rectangle over it does.
        QTest::newRow("thickness far over the canvas")
            << action(u"line"_s, {{100, 100}, {300, 200}}, 1e16, 0x808000)
            << styled(action(u"rectangle"_s, {{-10, -10}, {410, -10}, {410, 310}, {-10, 310}, {-10, -10}}, 1,
                             0x808000),
                      u"fill"_s, kTrue);
        // The box has its centre at (200, 150), the middle of the canvas, and its outline is about
        // 1e15 away on all sides, so nothing may be seen. An unknown kind stands for the empty
        // picture.
        QTest::newRow("ellipse around the canvas far out")
            << circle(QRectF(-1e15, -1e15, 2e15 + 400, 2e15 + 300), 5) << action(u"unknown"_s);
        QTest::newRow("filled ellipse around the canvas")
            << styled(circle(QRectF(-1e15, -1e15, 2e15 + 400, 2e15 + 300), 5, 0x4060A0), u"fill"_s, kTrue)
            << styled(action(u"rectangle"_s, {{-10, -10}, {410, -10}, {410, 310}, {-10, 310}, {-10, -10}}, 1,
                             0x4060A0),
                      u"fill"_s, kTrue);
        // Its top is all the canvas shows of it: a straight line there, and below it its inside.
        QTest::newRow("ellipse crossing the canvas")
            << circle(QRectF(200 - 1e7, 150, 2e7, 2e7), 4) << action(u"line"_s, {{-500, 150}, {900, 150}}, 4);
        // The radius is 1e7 with the top at (200, 150). 200 units to either side the outline has
        // dropped by 200 * 200 / (2 * 1e7) = 0.002 units, so a straight edge at 150 with
        // everything below it filled is the same picture.
        QTest::newRow("filled ellipse crossing the canvas")
            << styled(circle(QRectF(200 - 1e7, 150, 2e7, 2e7), 4, 0x4060A0), u"fill"_s, kTrue)
            << styled(action(u"rectangle"_s, {{-10, 150}, {410, 150}, {410, 310}, {-10, 310}, {-10, 150}}, 1,
                             0x4060A0),
                      u"fill"_s, kTrue);
    }
    void absurdGeometryPaintsAsItsSaneTwin()
    {
        QFETCH(LessonAction, absurd);
        QFETCH(LessonAction, sane);
        // The action comes by value because newProcess may change it. The picture returned shares
        // its pixels by reference count and so outlives the renderer.
        auto paint = [](LessonAction a) {
            ViewSWF canvas({}, info(400, 300), false);
            canvas.newProcess(a, true);
            CanvasRenderer renderer(&canvas, 2);
            renderer.render();
            return renderer.image();
        };
        const QImage seen = paint(absurd);
        // Leaves the picture in the temporary folder under the name of the row, with spaces as
        // dashes, so a failing row can be looked at: qor-absurd-line-to-far-away.png.
        QVERIFY(seen.save(QDir::temp().filePath(
            u"qor-absurd-%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')))));
        QVERIFY2(differingShare(seen, paint(sane)) < 0.002, QTest::currentDataTag());
    }

    void absurdStrokesKeepMemoryBounded()
    {
        ViewSWF canvas({}, info(400, 300), false);
        QList<LessonAction> lines;
        for (int i = 0; i < 300; ++i)
            lines << action(QStringLiteral("line"), {{1, 1}, {1e30, double(i)}, {-1e30, 1e30}, {5, 5}});
        for (LessonAction &a : lines)
            canvas.newProcess(a, true);
        QCOMPARE(canvas.layerDrawing().shapes().size(), size_t(300));
        // The bound is on the elements of the whole canvas: the budget and a fixed allowance over
        // it, no matter how long the strokes are.
        QVERIFY(canvas.elementCount() <= ViewSWF::elementBudget + (1 << 18) + 1000);
        // What is kept of them lies on the canvas or just beside it: the far samples are cut off.
        for (const auto &shape : canvas.layerDrawing().shapes())
            QVERIFY(QRectF(-20, -20, 440, 340).contains(shape->path().controlPointRect()));
        // Four points go in and at most five elements are kept, so cutting at the border must not
        // add long runs along it.
        QVERIFY(canvas.layerDrawing().shapes().back()->elementCount() <= 5);
        CanvasRenderer renderer(&canvas);
        renderer.render();
    }

    void lineOfOnePointIsADot()
    {
        for (const bool animated : {false, true}) {
            SteppedClock driver;
            ViewSWF canvas({}, info(40, 40), false);
            LessonAction dot = action(QStringLiteral("line"), {{20, 20}}, 4);
            // The dot is tried with a duration too: even then it is there at once and nothing is
            // left to animate.
            dot.duration = animated ? 1 : 0;
            canvas.newProcess(dot, !animated);
            // newProcess fills up the caller's own action: the one point becomes a tiny figure of
            // five, so there is a path for the pen to follow.
            QCOMPARE(dot.points.size(), qsizetype(5));
            QCOMPARE(dot.points.at(3), QPointF(21, 20));
            QVERIFY(!canvas.isAnimating());
            CanvasRenderer renderer(&canvas, 4);
            renderer.render();
            // With a thickness of 4 the stroke reaches about 2 units from its points: (21.5, 20)
            // is inside and (20, 25) is outside.
            QCOMPARE(at(renderer.image(), 4, {20, 20}), QColor(Qt::black));
            QVERIFY(!isWhite(at(renderer.image(), 4, {21.5, 20})));
            QVERIFY(isWhite(at(renderer.image(), 4, {20, 25})));
        }
    }

    void imageStaysWithinBounds_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("scale");
        // The rows press on different bounds: the number of pixels, the length of one side, and a
        // scale that is far too large or below zero.
        QTest::newRow("huge canvas") << 100000.0 << 100000.0 << 1.0;
        QTest::newRow("long strip") << 100000.0 << 10.0 << 4.0;
        QTest::newRow("huge scale") << 800.0 << 450.0 << 1e9;
        QTest::newRow("no scale") << 800.0 << 450.0 << -1.0;
    }
    void imageStaysWithinBounds()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, scale);
        ViewSWF canvas({}, info(w, h), false);
        CanvasRenderer renderer(&canvas, scale);
        const QSize size = renderer.imageSize();
        QVERIFY(size.width() <= CanvasRenderer::maxImageSide &&
                size.height() <= CanvasRenderer::maxImageSide);
        // The sides are whole numbers, and rounding both up can add a row and a column over the
        // exact area, which is the width and the height allowed here.
        QVERIFY(qint64(size.width()) * size.height() <=
                CanvasRenderer::maxImagePixels + size.width() + size.height());
        // A scale of zero or less would leave nothing to draw with, so even the row that asks for
        // -1 must end with one above zero.
        QVERIFY(renderer.deviceScale() > 0);
        LessonAction line = action(QStringLiteral("line"), {{1, 1}, {w - 1, h - 1}}, 2);
        canvas.newProcess(line, true);
        // Drawing corner to corner shows that a picture of the limited size can really be made and
        // painted, not just computed.
        QCOMPARE(renderer.render(), renderer.image().rect());
    }

    void disposeStopsEverything()
    {
        SteppedClock driver;
        ViewSWF canvas({}, info(100, 100), false);
        LessonAction line = wave(20, 50, QStringLiteral("w"));
        line.duration = 1;
        canvas.newProcess(line);
        // Disposed in the middle of the line, while the animation still waits for its next steps.
        canvas.dispose();
        QVERIFY(!canvas.isAnimating());
        // The clock goes on after that; steps that still arrive must find nothing to do.
        driver.run(200, 16);
        // A disposed canvas takes no more actions, and the layer has been emptied as well: neither
        // the new line nor the begun one is in it.
        canvas.newProcess(line, true);
        QVERIFY(canvas.layerDrawing().isEmpty());
        // A renderer made afterwards still works and gives a plain white picture, so the order in
        // which the two are let go is free in this respect.
        CanvasRenderer renderer(&canvas);
        renderer.render();
        QVERIFY(isWhite(at(renderer.image(), 1, {50, 50})));
    }
};

// Creates the application object before the slots run.
QTEST_MAIN(TestViewSWF)
#include "tst_viewswf.moc"
