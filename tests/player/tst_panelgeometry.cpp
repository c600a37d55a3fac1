#include "player/panelgeometry.h"

#include <QTest>

// Placement of the lesson canvas in the player panel: fit and centring above the control bar,
// cut-out insets in full screen, and the pan/zoom gesture rule.
class TestPanelGeometry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fitCentresAboveBar_data();
    void fitCentresAboveBar();
    void gesture_data();
    void gesture();
    void zoomKeepsPointUnderCentre();
};

void TestPanelGeometry::fitCentresAboveBar_data()
{
    QTest::addColumn<QSizeF>("panel");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QMarginsF>("cutout");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<QSizeF>("canvas");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QPointF>("position");

    // 800 x 652 above a 52-point bar; a 1000 x 500 canvas is width-bound: k 0.8, 400 high.
    QTest::newRow("width-bound") << QSizeF(800, 704) << false << QMarginsF() << true << QSizeF(1000, 500)
                                 << 0.8 << QPointF(0, 126);
    // Height-bound: 600 x 400 area for a 300 x 400 canvas: k 1, centred horizontally.
    QTest::newRow("height-bound") << QSizeF(600, 452) << false << QMarginsF() << true << QSizeF(300, 400)
                                  << 1.0 << QPointF(150, 0);
    // Without the bar the canvas takes the freed height.
    QTest::newRow("bar hidden") << QSizeF(600, 452) << false << QMarginsF() << false << QSizeF(300, 400)
                                << 1.13 << QPointF(130.5, 0);
    // Outside full screen the cut-out plays no part.
    QTest::newRow("cutout ignored") << QSizeF(800, 704) << false << QMarginsF(40, 20, 30, 10) << true
                                    << QSizeF(1000, 500) << 0.8 << QPointF(0, 126);
    // In full screen: the area is 730 x (674 - 52) from (40, 20).
    QTest::newRow("full screen cutout") << QSizeF(800, 704) << true << QMarginsF(40, 20, 30, 10) << true
                                        << QSizeF(1000, 500) << 0.73 << QPointF(40, 20 + (622 - 365) / 2.0);
    QTest::newRow("no canvas size") << QSizeF(800, 704) << false << QMarginsF() << true << QSizeF(0, 0) << 0.0
                                    << QPointF(400, 326);
    QTest::newRow("no room") << QSizeF(300, 40) << false << QMarginsF() << true << QSizeF(100, 100) << 0.0
                             << QPointF(150, 0);
}

void TestPanelGeometry::fitCentresAboveBar()
{
    QFETCH(QSizeF, panel);
    QFETCH(bool, full);
    QFETCH(QMarginsF, cutout);
    QFETCH(bool, barShown);
    QFETCH(QSizeF, canvas);
    QFETCH(qreal, scale);
    QFETCH(QPointF, position);
    const QRectF area = PanelGeometry::canvasArea(panel, full, cutout, barShown, 52);
    const CanvasPlacement p = PanelGeometry::fit(area, canvas);
    QCOMPARE(p.fitScale, scale);
    QCOMPARE(p.zoom, 1.0);
    QCOMPARE(p.canvasScale(), scale);
    QCOMPARE(p.position, position);
    QCOMPARE(p.size, QSizeF(canvas.width() * scale, canvas.height() * scale));
}

void TestPanelGeometry::gesture_data()
{
    QTest::addColumn<qreal>("dx");
    QTest::addColumn<qreal>("dy");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("rotation");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<qreal>("zoom");

    // Start: at (100, 50), zoom 1.
    QTest::newRow("pan") << 10.0 << -4.0 << 1.0 << 0.0 << QPointF() << 1.0 << QPointF(110, 46) << 1.0;
    // Device pixels to points by the whole part of the scale factor: 1.5 counts as 1, 2.6 as 2.
    QTest::newRow("pan at 1.5") << 10.0 << -4.0 << 1.0 << 0.0 << QPointF() << 1.5 << QPointF(110, 46) << 1.0;
    QTest::newRow("pan at 2.6") << 10.0 << -4.0 << 1.0 << 0.0 << QPointF() << 2.6 << QPointF(105, 48) << 1.0;
    // Zoom 2 about (100, 50): the top-left corner stays.
    QTest::newRow("zoom about corner")
        << 0.0 << 0.0 << 2.0 << 0.0 << QPointF(100, 50) << 1.0 << QPointF(100, 50) << 2.0;
    // Zoom 2 about (200, 150) in device pixels at scale 2 = (100, 75) points.
    QTest::newRow("zoom at 2x") << 0.0 << 0.0 << 2.0 << 0.0 << QPointF(200, 150) << 2.0 << QPointF(100, 25)
                                << 2.0;
    // Unlimited zoom.
    QTest::newRow("zoom 50") << 0.0 << 0.0 << 50.0 << 0.0 << QPointF(0, 0) << 1.0 << QPointF(5000, 2500)
                             << 50.0;
    // A rotation alone still counts as a zoom step, by the factor 1: nothing moves.
    QTest::newRow("rotation only") << 0.0 << 0.0 << 1.0 << 15.0 << QPointF(7, 9) << 1.0 << QPointF(100, 50)
                                   << 1.0;
    QTest::newRow("pan then zoom") << 20.0 << 0.0 << 0.5 << 0.0 << QPointF(0, 0) << 1.0 << QPointF(60, 25)
                                   << 0.5;
    // A broken pinch reading moves but does not zoom to nothing.
    QTest::newRow("scale 0") << 3.0 << 3.0 << 0.0 << 0.0 << QPointF(0, 0) << 1.0 << QPointF(103, 53) << 1.0;
    QTest::newRow("scale nan") << 0.0 << 0.0 << qQNaN() << 0.0 << QPointF(0, 0) << 1.0 << QPointF(100, 50)
                               << 1.0;
}

void TestPanelGeometry::gesture()
{
    QFETCH(qreal, dx);
    QFETCH(qreal, dy);
    QFETCH(qreal, scale);
    QFETCH(qreal, rotation);
    QFETCH(QPointF, centre);
    QFETCH(qreal, dpr);
    QFETCH(QPointF, position);
    QFETCH(qreal, zoom);
    CanvasPlacement start;
    start.position = QPointF(100, 50);
    start.size = QSizeF(400, 300);
    start.fitScale = 0.5;
    const CanvasPlacement p = PanelGeometry::applyGesture(start, dx, dy, scale, rotation, centre, dpr);
    QCOMPARE(p.position, position);
    QCOMPARE(p.zoom, zoom);
    QCOMPARE(p.canvasScale(), 0.5 * zoom);
    QCOMPARE(p.size, start.size);
}

void TestPanelGeometry::zoomKeepsPointUnderCentre()
{
    CanvasPlacement p;
    p.position = QPointF(30, 40);
    p.fitScale = 1;
    const QPointF centre(130, 90);
    // The canvas point under the centre, before and after a sequence of zoom steps.
    const QPointF before = (centre - p.position) / p.canvasScale();
    for (qreal f : {1.25, 0.8, 3.0, 1.1})
        p = PanelGeometry::applyGesture(p, 0, 0, f, 0, centre, 1);
    const QPointF after = (centre - p.position) / p.canvasScale();
    QVERIFY(qAbs(before.x() - after.x()) < 1e-9);
    QVERIFY(qAbs(before.y() - after.y()) < 1e-9);
    QCOMPARE(p.zoom, 1.25 * 0.8 * 3.0 * 1.1);
}

QTEST_GUILESS_MAIN(TestPanelGeometry)
#include "tst_panelgeometry.moc"
