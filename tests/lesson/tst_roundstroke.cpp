// The renderer's own round stroker against the painter's: the same pixels within the
// antialiasing, on the lines lessons draw and on the awkward ones (turns back, loops, repeated
// points, dots, many pieces, hairlines, wide erasers, see-through highlights).
#include "lesson/roundstroke.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>

namespace {

using Paint = void (*)(QPainter &, const QPainterPath &, double width, const QColor &);

// Reference for the comparison, and also what ownStroke() falls back to. Caps and joins must both
// be round here, since the stroker under test draws no other kind.
void painterStroke(QPainter &p, const QPainterPath &path, double width, const QColor &c)
{
    p.strokePath(path, QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A refused stroke is drawn by the painter instead, so the image is complete either way. This
// relies on a refusal leaving the image untouched, which whatIsLeftToThePainter() checks.
void ownStroke(QPainter &p, const QPainterPath &path, double width, const QColor &c)
{
    if (!RoundStroke::stroke(p, path, width, c))
        painterStroke(p, path, width, c);
}

// The magnify factor enlarges just the image, so a caller wanting a larger picture of the same
// scene must multiply scale by it too, as supersampled() does. A null paint gives the bare
// background.
QImage draw(Paint paint, const QPainterPath &path, double width, const QColor &c, double scale, bool erase,
            int magnify = 1)
{
    QImage image(QSize(480, 320) * magnify, QImage::Format_ARGB32_Premultiplied);
    // Erasing with DestinationOut lowers the destination's alpha by the stroke's alpha, so it
    // needs an opaque background to cut into. Over black the colour channels stay 0 and the result
    // shows in alpha alone, which is why compare() looks at alpha as well.
    image.fill(erase ? Qt::black : Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (erase)
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.scale(scale, scale);
    if (paint)
        paint(p, path, width, c);
    return image;
}

struct Difference
{
    qint64 inked = 0;  // pixels the painter's stroke changed
    qint64 differ = 0; // pixels more than 32 apart in a channel
    int worst = 0;
};

// The three images must share size and 32-bit format, because the bounds come from the first and
// the rows are read as raw QRgb. Channels are compared as stored, that is premultiplied.
Difference compare(const QImage &mine, const QImage &theirs, const QImage &blank)
{
    Difference d;
    for (int y = 0; y < mine.height(); ++y) {
        const QRgb *a = reinterpret_cast<const QRgb *>(mine.constScanLine(y));
        const QRgb *b = reinterpret_cast<const QRgb *>(theirs.constScanLine(y));
        const QRgb *z = reinterpret_cast<const QRgb *>(blank.constScanLine(y));
        for (int x = 0; x < mine.width(); ++x) {
            // Ink laid down by either image counts, so a stray pixel in the first one is part of
            // the total that the shares are taken from.
            if (b[x] != z[x] || a[x] != z[x])
                ++d.inked;
            const int diff =
                std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                          std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            d.worst = std::max(d.worst, diff);
            if (diff > 32)
                ++d.differ;
        }
    }
    return d;
}

// Gets its reference by painting at k times the scale on a k times larger image and averaging each
// k by k block. With k = 8 a scale of 1.875 becomes 15 on 3840 by 2560 pixels, and each result is
// the mean of 64 samples. The values are premultiplied, so a plain mean is right for partly erased
// pixels too; the integer division can lose up to one level, far below the threshold of 32.
QImage supersampled(const QPainterPath &path, double width, const QColor &c, double scale, bool erase)
{
    constexpr int k = 8;
    const QImage big = draw(&painterStroke, path, width, c, scale * k, erase, k);
    QImage small(big.size() / k, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < k; ++j) {
                const QRgb *row = reinterpret_cast<const QRgb *>(big.constScanLine(y * k + j)) + x * k;
                for (int i = 0; i < k; ++i) {
                    sum[0] += qRed(row[i]);
                    sum[1] += qGreen(row[i]);
                    sum[2] += qBlue(row[i]);
                    sum[3] += qAlpha(row[i]);
                }
            }
            small.setPixel(x, y,
                           qRgba(sum[0] / (k * k), sum[1] / (k * k), sum[2] / (k * k), sum[3] / (k * k)));
        }
    }
    return small;
}

// Random walk that is the same on each run for a given seed. Each step is 0.5 to 2.5 units long
// and turns by at most jitter radians either way, so 0.15 gives a smooth line and 1.2 a scribble.
QPainterPath freeHand(quint32 seed, int points, double jitter)
{
    QRandomGenerator rng(seed);
    QPointF p(40 + rng.bounded(80.0), 40 + rng.bounded(60.0));
    double heading = rng.bounded(6.28);
    QPainterPath path(p);
    for (int i = 1; i < points; ++i) {
        heading += (rng.bounded(2.0) - 1) * jitter;
        p += QPointF(std::cos(heading), std::sin(heading)) * (0.5 + rng.bounded(2.0));
        // At scale 1.875 the image shows 256 by about 170 units, so the clamp keeps the centre
        // line in view. A wide stroke can still spill over the edge: the 35-wide eraser reaches
        // 17.5 units to each side.
        p.setX(std::clamp(p.x(), 5.0, 235.0));
        p.setY(std::clamp(p.y(), 5.0, 155.0));
        path.lineTo(p);
    }
    return path;
}

// The list must hold at least one point, as the first is read unconditionally to start the path.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        path.lineTo(*it);
    return path;
}

} // namespace

class TestRoundStroke : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void samePixelsAsThePainter_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("erase");

        const QColor black(Qt::black);
        QColor highlight(Qt::yellow);
        highlight.setAlphaF(0.5);
        QTest::newRow("free hand") << freeHand(1, 300, 0.15) << 3.0 << 1.875 << black << false;
        QTest::newRow("free hand, jittery") << freeHand(2, 250, 1.2) << 4.0 << 1.875 << black << false;
        // At 0.4 of a device pixel this is below what the stroker takes, so the row exercises the
        // fallback in ownStroke(). The next two come to about 1.3 and 2.1 device pixels, just
        // above the limit.
        QTest::newRow("free hand, hairline") << freeHand(3, 200, 0.3) << 0.4 << 1.0 << black << false;
        QTest::newRow("free hand, a pixel and a bit")
            << freeHand(3, 200, 0.3) << 0.7 << 1.875 << black << false;
        QTest::newRow("free hand, two pixels") << freeHand(3, 200, 0.3) << 1.1 << 1.875 << black << false;
        // A half-transparent colour shows double painting: where the line crosses itself or its
        // pieces overlap, the ink must be no darker than elsewhere, as the painter fills the whole
        // outline once.
        QTest::newRow("highlight seen through")
            << freeHand(4, 300, 0.4) << 14.0 << 1.875 << highlight << false;
        QTest::newRow("wide eraser") << freeHand(5, 120, 0.5) << 35.0 << 1.875 << black << true;
        // Besides the near reversals, the points at y = 60 and 60.0001 make a segment far shorter
        // than a pixel right at a turn, where its direction says nothing useful about the line.
        QTest::newRow("zigzag turning back")
            << polyline({{20, 20}, {200, 22}, {20, 24}, {200, 60}, {200, 60.0001}, {20, 60}, {120, 100}})
            << 8.0 << 1.5 << black << false;
        QTest::newRow("sharp corners")
            << polyline({{30, 30}, {200, 30}, {40, 40}, {60, 140}, {65, 20}, {220, 150}}) << 10.0 << 1.3
            << black << false;
        QPainterPath loop;
        for (int i = 0; i <= 200; ++i)
            loop.lineTo(QPointF(120 + 60 * std::cos(i * 0.07), 80 + 50 * std::sin(i * 0.07)));
        // The first lineTo() on an empty path puts a start at the origin before it. That start is
        // moved onto the curve's first point, (120 + 60, 80), or a stray line would run in from
        // the corner. The 200 steps of 0.07 make 14 radians, a little over two turns, hence the
        // overlap.
        loop.setElementPositionAt(0, 180, 80);
        QTest::newRow("loop over itself") << loop << 6.0 << 1.875 << black << false;
        QTest::newRow("one segment") << polyline({{40, 40}, {180, 120}}) << 12.0 << 1.875 << black << false;
        QTest::newRow("repeated points")
            << polyline({{40, 40}, {40, 40}, {90, 60}, {90, 60}, {90, 60}, {140, 40}, {140, 40}}) << 9.0
            << 1.875 << black << false;
        QPainterPath dots;
        dots.moveTo(50, 50);
        dots.lineTo(50, 50);
        dots.moveTo(100, 80);
        // Too short to have a visible length, yet it must come out as a round dot 16 * 1.875 = 30
        // device pixels across.
        dots.lineTo(100.00001, 80);
        QTest::newRow("dots") << dots << 16.0 << 1.875 << black << false;
        QPainterPath dashes;
        for (int i = 0; i < 12; ++i) {
            dashes.moveTo(20 + i * 18, 40 + i * 6);
            dashes.lineTo(30 + i * 18, 44 + i * 6);
        }
        dashes.moveTo(10, 150); // a lone start draws nothing
        QTest::newRow("dashes") << dashes << 5.0 << 1.875 << black << false;
    }
    void samePixelsAsThePainter()
    {
        QFETCH(QPainterPath, path);
        QFETCH(double, width);
        QFETCH(double, scale);
        QFETCH(QColor, color);
        QFETCH(bool, erase);
        // Without this a path the stroker refuses would be drawn by the painter in both images,
        // and the row would pass while comparing the painter with itself.
        QVERIFY(RoundStroke::accepts(path));
        const QImage mine = draw(&ownStroke, path, width, color, scale, erase);
        const QImage theirs = draw(&painterStroke, path, width, color, scale, erase);
        const QImage blank = draw(nullptr, QPainterPath(), 0, color, 1, erase);
        const Difference d = compare(mine, theirs, blank);
        // Guards the division below and fails a row where neither stroke drew anything.
        QVERIFY(d.inked > 0);
        const double share = double(d.differ) / double(d.inked);
        QVERIFY2(share < 0.02,
                 qPrintable(QStringLiteral("%1 of %2 inked pixels differ by more than 32; worst %3")
                                .arg(d.differ)
                                .arg(d.inked)
                                .arg(d.worst)));
        // Where the two differ, this one is no further from the true stroke: the painter's,
        // drawn eight times as large and averaged down.
        const QImage truth = supersampled(path, width, color, scale, erase);
        const Difference mineOff = compare(mine, truth, blank);
        const Difference theirsOff = compare(theirs, truth, blank);
        // The slack is a quarter of a percent of the inked pixels, rounded down: 10000 inked
        // pixels allow 25 more than the painter's count, fewer than 400 allow none.
        QVERIFY2(mineOff.differ <= theirsOff.differ + d.inked / 400,
                 qPrintable(QStringLiteral("off the true stroke: %1 pixels, the painter's %2")
                                .arg(mineOff.differ)
                                .arg(theirsOff.differ)));
    }

    // Curves and hairlines are the painter's: the stroker takes lines a device pixel wide or more.
    void whatIsLeftToThePainter()
    {
        QPainterPath ellipse;
        ellipse.addEllipse(QRectF(10, 10, 50, 30));
        QVERIFY(!RoundStroke::accepts(ellipse));
        const QPainterPath line = polyline({{10, 10}, {60, 30}});
        QVERIFY(RoundStroke::accepts(line));
        QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        const QImage blank = image;
        QPainter p(&image);
        p.scale(2, 2);
        // Width is judged after the painter's scale: 0.5 at scale 2 is exactly one device pixel
        // and is refused, 0.6 is 1.2 and is taken. The comparison between the two calls shows that
        // the refusal painted nothing.
        QVERIFY(!RoundStroke::stroke(p, line, 0.5, Qt::black));
        QCOMPARE(image, blank);
        QVERIFY(RoundStroke::stroke(p, line, 0.6, Qt::black));
        QVERIFY(image != blank);
    }
};

QTEST_MAIN(TestRoundStroke)
#include "tst_roundstroke.moc"
