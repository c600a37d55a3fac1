#include "lesson/geometry.h"

#include <QLineF>
#include <QTest>

using namespace LessonGeometry;

class TestLessonGeometry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lang_data()
    {
        QTest::addColumn<QList<QPointF>>("in");
        QTest::addColumn<QList<QPointF>>("out");
        QTest::newRow("two points stay") << QList<QPointF>{{0, 0}, {5, 5}} << QList<QPointF>{{0, 0}, {5, 5}};
        QTest::newRow("near the chord dropped")
            << QList<QPointF>{{0, 0}, {5, 1.9}, {10, 0}} << QList<QPointF>{{0, 0}, {10, 0}};
        QTest::newRow("at the tolerance kept")
            << QList<QPointF>{{0, 0}, {5, 2}, {10, 0}} << QList<QPointF>{{0, 0}, {5, 2}, {10, 0}};
        // Look-ahead 2: from each key point only the point after next is tried, so a straight
        // run keeps every second point.
        QTest::newRow("straight run") << QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}
                                      << QList<QPointF>{{0, 0}, {2, 0}, {4, 0}, {5, 0}};
        QTest::newRow("perpendicular, not segment distance")
            << QList<QPointF>{{0, 0}, {20, 1}, {10, 0}} << QList<QPointF>{{0, 0}, {10, 0}};
    }
    void lang()
    {
        QFETCH(QList<QPointF>, in);
        QFETCH(QList<QPointF>, out);
        QCOMPARE(langSimplify(in, 2, 2), out);
    }

    void catmullRomSpacingAndEnds()
    {
        const QList<QPointF> pts{{0, 0}, {10, 0}, {20, 10}, {30, 10}};
        const QList<QPointF> s = catmullRomSample(pts, 1);
        QCOMPARE(s.first(), pts.first());
        QCOMPARE(s.last(), pts.last());
        // About one unit apart along the curve; only where a segment ends can a gap be shorter.
        double sum = 0;
        for (qsizetype i = 1; i < s.size(); ++i) {
            const double d = QLineF(s.at(i - 1), s.at(i)).length();
            QVERIFY2(d < 1.3, qPrintable(QString::number(d)));
            sum += d;
        }
        const double mean = sum / double(s.size() - 1);
        QVERIFY2(mean > 0.85 && mean <= 1.0, qPrintable(QString::number(mean)));
        // The curve passes through every control point: the sample at each segment's start.
        for (const QPointF &p : pts)
            QVERIFY(s.contains(p));
        // Straight first segment: the spline of (0,0),(0,0),(10,0),(20,10) at t = 0.5.
        const QPointF mid = 0.5 * ((2 * QPointF(0, 0)) + (QPointF(10, 0)) * 0.5 +
                                   (2 * QPointF(0, 0) + 4 * QPointF(10, 0) - QPointF(20, 10)) * 0.25 +
                                   (3 * QPointF(0, 0) - 3 * QPointF(10, 0) + QPointF(20, 10)) * 0.125);
        const double len = QLineF(QPointF(0, 0), mid).length() + QLineF(mid, QPointF(10, 0)).length();
        const int firstSegment = int(std::ceil(len));
        QCOMPARE(s.at(firstSegment), QPointF(10, 0));
    }

    void samplesAreBoundedOnAbsurdCoordinates_data()
    {
        QTest::addColumn<QList<QPointF>>("in");
        QTest::newRow("1e30") << QList<QPointF>{{0, 0}, {1e30, 0}, {1e30, 1e30}, {5, 5}};
        QTest::newRow("NaN") << QList<QPointF>{{0, 0}, {qQNaN(), 0}, {3, 3}, {5, 5}};
        QTest::newRow("infinity") << QList<QPointF>{{0, 0}, {qInf(), 0}, {3, 3}, {5, 5}};
        QTest::newRow("one place") << QList<QPointF>{{4, 4}, {4, 4}, {4, 4}};
    }
    void samplesAreBoundedOnAbsurdCoordinates()
    {
        QFETCH(QList<QPointF>, in);
        const QList<QPointF> s = smooth(in);
        QVERIFY(!s.isEmpty());
        QVERIFY(s.size() <= maxSamples + in.size());
        QCOMPARE(s.last(), in.last());
    }

    void pointAlongGivesEachSegmentAnEqualShare()
    {
        const QList<QPointF> pts{{0, 0}, {10, 0}, {10, 100}};
        int passed = -1;
        QCOMPARE(pointAlong(pts, 0.25, &passed), QPointF(5, 0));
        QCOMPARE(passed, 0);
        QCOMPARE(pointAlong(pts, 0.75, &passed), QPointF(10, 50));
        QCOMPARE(passed, 1);
        QCOMPARE(pointAlong(pts, 1, &passed), QPointF(10, 100));
        QCOMPARE(passed, 2);
    }

    void dashesOfAStraightLine()
    {
        const QRectF canvas(0, 0, 100, 100);
        // Thickness 2 from (0, 0) to (20, 0): dashes 0-3 and 7-10, then 14-20 solid.
        QCOMPARE(LessonGeometry::dashes({0, 0}, {20, 0}, 2, canvas),
                 (QList<QLineF>{QLineF(0, 0, 3, 0), QLineF(7, 0, 10, 0), QLineF(14, 0, 20, 0)}));
        // Thickness 0: one solid piece; not a number: nothing.
        QCOMPARE(LessonGeometry::dashes({0, 0}, {20, 0}, 0, canvas), QList<QLineF>{QLineF(0, 0, 20, 0)});
        QVERIFY(LessonGeometry::dashes({0, 0}, {qQNaN(), 0}, 2, canvas).isEmpty());
        // Far off the canvas only the visible dashes come, however long the line.
        const QList<QLineF> far = LessonGeometry::dashes({0, 50}, {1e12, 50}, 2, canvas);
        QVERIFY(far.size() < 40);
        for (qsizetype i = 0; i + 1 < far.size(); ++i)
            QVERIFY(far.at(i).x1() < 110);
    }

    void dropFlat_data()
    {
        QTest::addColumn<QList<QPointF>>("in");
        QTest::addColumn<QList<QPointF>>("out");
        QTest::newRow("straight") << QList<QPointF>{{0, 0}, {1, 0.01}, {2, 0}, {3, -0.01}, {4, 0}}
                                  << QList<QPointF>{{0, 0}, {4, 0}};
        // Back along the same line: the turn lies on the line but far from the segment.
        QTest::newRow("hairpin") << QList<QPointF>{{0, 0}, {5, 0}, {10, 0}, {5, 0}, {0, 0}}
                                 << QList<QPointF>{{0, 0}, {10, 0}, {0, 0}};
        QTest::newRow("corner") << QList<QPointF>{{0, 0}, {5, 0}, {5, 5}}
                                << QList<QPointF>{{0, 0}, {5, 0}, {5, 5}};
        QTest::newRow("two points") << QList<QPointF>{{0, 0}, {1, 1}} << QList<QPointF>{{0, 0}, {1, 1}};
    }

    void dropFlat()
    {
        QFETCH(QList<QPointF>, in);
        QFETCH(QList<QPointF>, out);
        QCOMPARE(LessonGeometry::dropFlat(in, 0.05), out);
    }

    // On a smoothed stroke most samples go, and every one that goes stays within the tolerance of
    // the polyline that is left.
    void dropFlatKeepsTheShape()
    {
        const QList<QPointF> smooth =
            LessonGeometry::smooth({{0, 0}, {40, 30}, {90, 10}, {140, 80}, {150, 200}, {60, 220}});
        const double tolerance = 0.1 / 1.875; // a tenth of a device pixel at 1080p
        const QList<QPointF> kept = LessonGeometry::dropFlat(smooth, tolerance);
        QVERIFY2(kept.size() * 2 < smooth.size(),
                 qPrintable(QStringLiteral("%1 of %2").arg(kept.size()).arg(smooth.size())));
        for (const QPointF &p : smooth) {
            double best = 1e9;
            for (qsizetype i = 0; i + 1 < kept.size(); ++i) {
                const QLineF seg(kept.at(i), kept.at(i + 1));
                const double len2 = seg.dx() * seg.dx() + seg.dy() * seg.dy();
                const double u =
                    len2 > 0
                        ? std::clamp(((p.x() - seg.x1()) * seg.dx() + (p.y() - seg.y1()) * seg.dy()) / len2,
                                     0.0, 1.0)
                        : 0;
                best = std::min(best, QLineF(p, seg.pointAt(u)).length());
            }
            QVERIFY(best < tolerance + 1e-9);
        }
    }
};

QTEST_GUILESS_MAIN(TestLessonGeometry)
#include "tst_lessongeometry.moc"
