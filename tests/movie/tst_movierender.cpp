#include "movie/swfmovie.h"
#include "swfwriter.h"

#include <QImage>
#include <QTest>
#include <cmath>

// Drawing accuracy of shapes, strokes, gradients and bitmaps, checked pixel by pixel on small
// movies made with the test writer.
namespace {
using Stops = QVector<QPair<int, QColor>>;

int channelDistance(QRgb a, QRgb b)
{
    return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
}

// QOR_MOVIE_DUMP names a folder that receives every rendering, to look at.
QImage render(const QByteArray &swf, qreal scale, bool antialiased)
{
    SwfMovie movie;
    if (!movie.load(swf))
        return QImage();
    movie.setAntialiased(antialiased);
    const QImage image = movie.renderFrame(scale).convertToFormat(QImage::Format_ARGB32);
    const QString dump = qEnvironmentVariable("QOR_MOVIE_DUMP");
    if (!dump.isEmpty()) {
        static int n = 0;
        const QString name =
            QStringLiteral("%1-%2-%3.png")
                .arg(QString::fromLatin1(QTest::currentTestFunction()),
                     QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))
                .arg(n++);
        image.save(dump + QLatin1Char('/') + name);
    }
    return image;
}

// How much ink (0..1 per pixel, black on white) a row holds, and its first and last inked pixel.
struct Ink
{
    qreal total = 0;
    int first = -1, last = -1;
    bool onlyGrey = true;
};

Ink inkOfRow(const QImage &image, int y)
{
    Ink ink;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
            ink.onlyGrey = false;
        const qreal v = (255 - qGreen(p)) / 255.0;
        if (v <= 0)
            continue;
        ink.total += v;
        if (ink.first < 0)
            ink.first = x;
        ink.last = x;
    }
    return ink;
}

QColor mixed(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}
} // namespace

Q_DECLARE_METATYPE(SwfWriter::LineFlags)
Q_DECLARE_METATYPE(Stops)

class TestMovieRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void strokeWidths_data()
    {
        QTest::addColumn<qreal>("width"); // the style's, in shape pixels
        QTest::addColumn<SwfWriter::LineFlags>("flags");
        QTest::addColumn<qreal>("sx"); // the placement's scale
        QTest::addColumn<qreal>("sy");
        QTest::addColumn<qreal>("view");   // the view's scale of the stage
        QTest::addColumn<int>("expected"); // device pixels across the vertical stroke
        const SwfWriter::LineFlags scaling, noH{true, false, false}, noV{false, true, false},
            none{true, true, false};
        QTest::newRow("scaling, placed at 1") << 2.0 << scaling << 1.0 << 1.0 << 1.0 << 2;
        QTest::newRow("scaling, placed at 3") << 2.0 << scaling << 3.0 << 3.0 << 1.0 << 6;
        QTest::newRow("scaling, placed at 3, viewed at 2") << 2.0 << scaling << 3.0 << 3.0 << 2.0 << 12;
        QTest::newRow("scaling, placed at 0.5") << 4.0 << scaling << 0.5 << 0.5 << 1.0 << 2;
        QTest::newRow("scaling, stretched 4 across") << 2.0 << scaling << 4.0 << 1.0 << 1.0 << 8;
        QTest::newRow("scaling, stretched 4 along") << 2.0 << scaling << 1.0 << 4.0 << 1.0 << 2;
        QTest::newRow("no horizontal scale, stretched 4 across") << 2.0 << noH << 4.0 << 1.0 << 1.0 << 2;
        QTest::newRow("no horizontal scale, stretched 3 along") << 2.0 << noH << 1.0 << 3.0 << 1.0 << 6;
        QTest::newRow("no vertical scale, stretched 3 across") << 2.0 << noV << 3.0 << 1.0 << 1.0 << 6;
        QTest::newRow("no vertical scale, stretched 4 along") << 2.0 << noV << 1.0 << 4.0 << 1.0 << 2;
        QTest::newRow("no scale, placed at 3") << 2.0 << none << 3.0 << 3.0 << 1.0 << 2;
        QTest::newRow("no scale, placed at 3, viewed at 2") << 2.0 << none << 3.0 << 3.0 << 2.0 << 4;
        QTest::newRow("hairline, placed at 5") << 0.0 << scaling << 5.0 << 5.0 << 1.0 << 1;
        QTest::newRow("hairline, stretched 4 across") << 0.0 << scaling << 4.0 << 1.0 << 1.0 << 1;
        QTest::newRow("hairline, viewed at 3") << 0.0 << scaling << 1.0 << 1.0 << 3.0 << 1;
        QTest::newRow("thinner than a pixel") << 0.1 << scaling << 1.0 << 1.0 << 1.0 << 1;
        QTest::newRow("thin, placed at 0.1") << 2.0 << scaling << 0.1 << 0.1 << 1.0 << 1;
    }

    // A vertical stroke placed under a scale: its width across, at both qualities. Its centre
    // lies a quarter pixel off the grid, so hard edges cover exactly `expected` pixels.
    void strokeWidths()
    {
        QFETCH(qreal, width);
        QFETCH(SwfWriter::LineFlags, flags);
        QFETCH(qreal, sx);
        QFETCH(qreal, sy);
        QFETCH(qreal, view);
        QFETCH(int, expected);
        SwfWriter w(QSizeF(100, 60));
        w.defineLine(1, {QPointF(10, -200), QPointF(10, 200)}, width, Qt::black, flags);
        const qreal centre = 50.25 / view; // in stage pixels
        w.place(1, 1, QTransform(sx, 0, 0, sy, centre - 10 * sx, 30));
        w.showFrame();
        const QByteArray swf = w.finish();

        const QImage hard = render(swf, view, false);
        QVERIFY(!hard.isNull());
        const int y = hard.height() / 2;
        const Ink h = inkOfRow(hard, y);
        QVERIFY(h.onlyGrey);
        // Every pixel whose centre the stroke covers is black, every other one white.
        const int firstInside = int(std::floor(50.25 - expected / 2.0 + 0.5));
        for (int x = 0; x < hard.width(); ++x) {
            const bool inside = x >= firstInside && x < firstInside + expected;
            QVERIFY2(hard.pixel(x, y) == (inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255)),
                     qPrintable(QStringLiteral("x %1: %2").arg(x).arg(hard.pixelColor(x, y).name())));
        }

        // Antialiased: the same amount of ink, spread over at most one more pixel.
        const QImage smooth = render(swf, view, true);
        const Ink s = inkOfRow(smooth, y);
        QVERIFY2(qAbs(s.total - expected) < 0.06, qPrintable(QString::number(s.total)));
        QVERIFY(s.first >= firstInside - 1 && s.last <= firstInside + expected);
    }

    void pixelHinting_data()
    {
        QTest::addColumn<qreal>("x");     // the stroke's centre, in pixels
        QTest::addColumn<qreal>("width"); // in pixels
        QTest::addColumn<int>("first");   // the pixels it covers fully
        QTest::addColumn<int>("count");
        QTest::newRow("one pixel, off the grid") << 50.3 << 1.0 << 50 << 1;
        QTest::newRow("one pixel, near the next") << 50.8 << 1.0 << 50 << 1;
        QTest::newRow("two pixels") << 50.3 << 2.0 << 49 << 2;
        QTest::newRow("three pixels") << 50.6 << 3.0 << 49 << 3;
        QTest::newRow("1.4 pixels rounds to one") << 20.45 << 1.4 << 20 << 1;
        QTest::newRow("hairline") << 30.7 << 0.0 << 30 << 1;
        QTest::newRow("one pixel, on a pixel's edge") << 50.0 << 1.0 << 50 << 1;
        QTest::newRow("two pixels, centred on a pixel") << 40.5 << 2.0 << 40 << 2;
    }

    // Hinted strokes put their anchors on the pixel grid: even antialiased, the stroke covers
    // whole pixels, solid, with nothing beside them.
    void pixelHinting()
    {
        QFETCH(qreal, x);
        QFETCH(qreal, width);
        QFETCH(int, first);
        QFETCH(int, count);
        auto movie = [&](bool hinted) {
            SwfWriter w(QSizeF(100, 40));
            w.defineLine(1, {QPointF(x, -10), QPointF(x, 50)}, width, Qt::black, {false, false, hinted});
            w.place(1, 1);
            w.showFrame();
            return w.finish();
        };
        for (bool antialiased : {true, false}) {
            const QImage hinted = render(movie(true), 1, antialiased);
            for (int px = 0; px < hinted.width(); ++px) {
                const bool inside = px >= first && px < first + count;
                QVERIFY2(
                    hinted.pixel(px, 20) == (inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255)),
                    qPrintable(QStringLiteral("x %1, %2")
                                   .arg(px)
                                   .arg(antialiased ? QStringLiteral("smooth") : QStringLiteral("hard"))));
            }
        }
        // Without hinting the same stroke straddles pixels where its edges fall.
        const Ink plain = inkOfRow(render(movie(false), 1, true), 20);
        QVERIFY(plain.last - plain.first + 1 > count);
    }

    void placementsFarFromOne_data()
    {
        QTest::addColumn<QRectF>("shape"); // in shape pixels
        QTest::addColumn<QTransform>("placement");
        QTest::addColumn<QRect>("covered"); // the device pixels it covers, hard-edged
        QTest::newRow("a twentieth of a pixel, placed at 2000")
            << QRectF(0, 0, 0.05, 0.05) << QTransform(2000, 0, 0, 2000, 10, 20) << QRect(10, 20, 100, 100);
        QTest::newRow("a pixel, placed at 117")
            << QRectF(0, 0, 1, 1) << QTransform(117, 0, 0, 117, 3, 5) << QRect(3, 5, 117, 117);
        QTest::newRow("3000 pixels, placed at 0.03")
            << QRectF(0, 0, 3000, 1500) << QTransform(0.03, 0, 0, 0.03, 7, 9) << QRect(7, 9, 90, 45);
        QTest::newRow("far off, brought back")
            << QRectF(-200000, -150000, 40, 30) << QTransform(1, 0, 0, 1, 200010, 150020)
            << QRect(10, 20, 40, 30);
        QTest::newRow("mirrored and enlarged")
            << QRectF(0, 0, 2, 1) << QTransform(-40, 0, 0, 50, 150, 10) << QRect(70, 10, 80, 50);
    }

    // Solid shapes keep their place and size, to the pixel, whatever the placement's scale.
    void placementsFarFromOne()
    {
        QFETCH(QRectF, shape);
        QFETCH(QTransform, placement);
        QFETCH(QRect, covered);
        SwfWriter w(QSizeF(160, 140));
        w.defineRect(1, shape, Qt::blue);
        w.place(1, 1, placement);
        w.showFrame();
        const QImage hard = render(w.finish(), 1, false);
        QVERIFY(!hard.isNull());
        for (int y = 0; y < hard.height(); ++y) {
            for (int x = 0; x < hard.width(); ++x) {
                const QRgb want = covered.contains(x, y) ? qRgb(0, 0, 255) : qRgb(255, 255, 255);
                QVERIFY2(hard.pixel(x, y) == want,
                         qPrintable(
                             QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(hard.pixelColor(x, y).name())));
            }
        }
    }

    // A clipped bitmap enlarged far beyond the stage still extends its edge pixels over the rest
    // of its shape.
    void enlargedBitmapEdges()
    {
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        picture.setPixel(1, 0, qRgb(0, 255, 0));
        picture.setPixel(0, 1, qRgb(0, 0, 255));
        picture.setPixel(1, 1, qRgb(255, 255, 0));
        SwfWriter w(QSizeF(100, 100));
        w.defineLossless(1, picture, false);
        // Bitmap pixels of 5 px in a shape of 20 x 20 px, the shape placed at 400: the bitmap's
        // corner pixels meet at (60, 60) on the stage, its edges extend over the rest.
        w.defineBitmapFill(2, 1, QRectF(-10, -10, 20, 20), QTransform(5, 0, 0, 5, -5, -5), false, false);
        w.place(1, 2, QTransform(400, 0, 0, 400, 60, 60));
        w.showFrame();
        const QImage hard = render(w.finish(), 1, false);
        QVERIFY(!hard.isNull());
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const QRgb want = picture.pixel(x < 60 ? 0 : 1, y < 60 ? 0 : 1);
                QVERIFY2(hard.pixel(x, y) == want,
                         qPrintable(
                             QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(hard.pixelColor(x, y).name())));
            }
        }
    }

    void gradientStops_data()
    {
        QTest::addColumn<Stops>("stops");
        // The table entry for each ratio step, as the movie's gradient is meant to look.
        QTest::addColumn<QVector<QColor>>("table");
        const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255);
        auto ramp = [](QVector<QColor> &t, int a, const QColor &ca, int b, const QColor &cb) {
            const int step = b > a ? 1 : -1;
            for (int i = a; i != b + step; i += step)
                t[i] = mixed(ca, cb, qreal(i - a) / (b - a));
        };
        {
            QVector<QColor> t(256);
            ramp(t, 0, red, 255, blue);
            QTest::newRow("increasing") << Stops{{0, red}, {255, blue}} << t;
        }
        {
            // The third stop goes back: its segment paints over the one before, and the next
            // one from there over both.
            QVector<QColor> t(256);
            ramp(t, 0, red, 128, green);
            ramp(t, 128, green, 64, blue);
            ramp(t, 64, blue, 255, white);
            QTest::newRow("a ratio that goes back")
                << Stops{{0, red}, {128, green}, {64, blue}, {255, white}} << t;
        }
        {
            QVector<QColor> t(256);
            ramp(t, 255, red, 0, blue);
            QTest::newRow("all in reverse") << Stops{{255, red}, {0, blue}} << t;
        }
        {
            // Below the lowest ratio the first stop there holds, above the highest the last.
            QVector<QColor> t(256);
            for (int i = 0; i <= 40; ++i)
                t[i] = green;
            ramp(t, 200, red, 40, green);
            for (int i = 200; i < 256; ++i)
                t[i] = red;
            QTest::newRow("reverse, padded") << Stops{{200, red}, {40, green}} << t;
        }
        {
            // Stops at one ratio: each but the last takes a step of its own, the last goes on.
            QVector<QColor> t(256);
            ramp(t, 0, red, 100, green);
            ramp(t, 100, blue, 255, white);
            t[100] = green;
            QTest::newRow("a repeated ratio")
                << Stops{{0, red}, {100, green}, {100, blue}, {255, white}} << t;
        }
        {
            QVector<QColor> t(256);
            ramp(t, 0, red, 100, green);
            ramp(t, 100, blue, 60, white);
            ramp(t, 60, white, 255, red);
            t[100] = green;
            QTest::newRow("repeated, then back")
                << Stops{{0, red}, {100, green}, {100, blue}, {60, white}, {255, red}} << t;
        }
    }

    void bitmapsAtAFraction_data()
    {
        QTest::addColumn<qreal>("scale"); // shown size over the bitmap's own
        QTest::addColumn<bool>("repeat");
        // Scales at which no pixel centre falls on a bitmap pixel's edge.
        QTest::newRow("0.32, clipped") << 0.32 << false;
        QTest::newRow("0.32, repeating") << 0.32 << true;
        QTest::newRow("0.16, clipped") << 0.16 << false;
        QTest::newRow("0.56, repeating") << 0.56 << true;
        QTest::newRow("3.6, clipped") << 3.6 << false;
    }

    // Unsmoothed, each pixel shows the bitmap pixel under its centre; smoothed, a picture of fine
    // detail shown small averages to its mean instead of picking single pixels.
    void bitmapsAtAFraction()
    {
        QFETCH(qreal, scale);
        QFETCH(bool, repeat);
        QImage unique(64, 64, QImage::Format_RGB32);
        QImage checks(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                unique.setPixel(x, y, qRgb(x * 4, y * 4, 128));
                checks.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            }
        }
        const qreal side = 64 * scale;
        auto movie = [&](const QImage &picture, bool smooth) {
            SwfWriter w(QSizeF(qMin<qreal>(side, 200), qMin<qreal>(side, 200)));
            w.defineLossless(1, picture, false);
            w.defineBitmapFill(2, 1, QRectF(0, 0, side, side), QTransform::fromScale(scale, scale), repeat,
                               smooth);
            w.place(1, 2);
            w.showFrame();
            return w.finish();
        };
        const QImage hard = render(movie(unique, false), 1, false);
        QVERIFY(!hard.isNull());
        for (int y = 0; y < hard.height() - 1; ++y) {
            for (int x = 0; x < hard.width() - 1; ++x) {
                const int u = qMin(63, int((x + 0.5) / scale)), v = qMin(63, int((y + 0.5) / scale));
                QVERIFY2(hard.pixel(x, y) == unique.pixel(u, v),
                         qPrintable(QStringLiteral("(%1, %2): %3, expected bitmap pixel (%4, %5)")
                                        .arg(x)
                                        .arg(y)
                                        .arg(hard.pixelColor(x, y).name())
                                        .arg(u)
                                        .arg(v)));
            }
        }
        if (scale > 0.6)
            return; // nearer full size a checkerboard beats into stripes under any filter
        const QImage smooth = render(movie(checks, true), 1, true);
        for (int y = 1; y < smooth.height() - 1; ++y) {
            for (int x = 1; x < smooth.width() - 1; ++x)
                QVERIFY2(
                    qAbs(qGreen(smooth.pixel(x, y)) - 128) <= 40,
                    qPrintable(
                        QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(smooth.pixelColor(x, y).name())));
        }
    }

    // A linear gradient across 256 pixels: pixel x shows table entry x.
    void gradientStops()
    {
        QFETCH(Stops, stops);
        QFETCH(QVector<QColor>, table);
        SwfWriter w(QSizeF(256, 10));
        w.defineGradientRect(1, QRectF(0, 0, 256, 10), stops);
        w.place(1, 1);
        w.showFrame();
        const QImage frame = render(w.finish(), 1, false);
        QCOMPARE(frame.size(), QSize(256, 10));
        for (int x = 0; x < 256; ++x) {
            QVERIFY2(channelDistance(frame.pixel(x, 5), table[x].rgb()) <= 2,
                     qPrintable(QStringLiteral("x %1: %2, expected %3")
                                    .arg(x)
                                    .arg(frame.pixelColor(x, 5).name(), table[x].name())));
        }
    }
};

QTEST_GUILESS_MAIN(TestMovieRender)
#include "tst_movierender.moc"
