/*
 * Checks how movies load, play and paint by building small SWF files with SwfWriter, loading them
 * and comparing single pixels of the painted result. Most checks go through pixelAt, which paints
 * as a scene would, or through renderFrame, which gives the movie's own picture with its
 * background. Playback tests step time through a SteppedAnimationDriver, so frame changes follow
 * the milliseconds asked for and not real time. The last tests cover still and animated images,
 * input that is no movie, and the command-line program with its exit codes.
 */
#include "movie/imagemovie.h"
#include "movie/swfedittext.h"
#include "movie/swffile.h"
#include "movie/swfmovie.h"
#include "movie/swfparser.h"
#include "steppeddriver.h"
#include "swfwriter.h"
#include "testpaths.h"

#include <QAbstractAnimation>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Lets the enum be a test data column: addColumn and QFETCH in compressedForms need its metatype.
Q_DECLARE_METATYPE(SwfWriter::Compression)

namespace {
// Built from the source directory, so the tests find their data whatever directory they run in.
QString fixture(const QString &name)
{
    return TestPaths::sourceDir() + QStringLiteral("/tests/movie/data/") + name;
}

// A file that cannot be opened gives an empty array and no message, so a missing fixture shows up
// only in the caller's own checks.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The colour the movie shows at a stage point, painted at scale 1 on white.
QColor pixelAt(Movie &movie, QPoint p, qreal scale = 1)
{
    // p counts pixels of the scaled image: at scale 2, stage point (10, 20) is read at (20, 40).
    QImage image((movie.frameSize() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Where the movie draws nothing the pixel stays white, which the tests use to tell that an
    // object has left a place.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    movie.paint(&painter);
    // Painting must be over before the pixel is read from the image.
    painter.end();
    return image.pixelColor(p);
}

// Compares channel by channel, limit included: with tolerance 8 a red of 128 matches 120 to 136.
// Alpha is not compared.
bool near(const QColor &a, const QColor &b, int tolerance = 8)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// A red rectangle on frame 1 that moves right by 20 px on each of frames 2 and 3.
QByteArray movingRect(bool stopOnSecond)
{
    // At 10 fps a frame lasts 100 ms. The rectangle covers y 10 to 30 and x 0 to 20, then 20 to
    // 40, then 40 to 60, so (10, 20) is red on the first frame only and (30, 20) on the second
    // only.
    SwfWriter w(QSizeF(100, 40), 10);
    w.setBackground(Qt::white);
    w.defineRect(1, QRectF(0, 0, 20, 20), Qt::red);
    w.place(1, 1, QTransform::fromTranslate(0, 10));
    w.showFrame();
    w.moveTo(1, QTransform::fromTranslate(20, 10));
    // The action has to come before the second showFrame to belong to frame 2; after it, the
    // action would run with frame 3.
    if (stopOnSecond)
        w.stopAction();
    w.showFrame();
    w.moveTo(1, QTransform::fromTranslate(40, 10));
    w.showFrame();
    return w.finish();
}
} // namespace

// Each test builds its own movie, so no state passes from one to the next. A slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class TestMovie : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void compressedForms_data()
    {
        QTest::addColumn<SwfWriter::Compression>("compression");
        // Rows are named after the three signature bytes that open the file: uncompressed, zlib
        // and LZMA.
        QTest::newRow("FWS") << SwfWriter::Compression::None;
        QTest::newRow("CWS") << SwfWriter::Compression::Zlib;
        QTest::newRow("ZWS") << SwfWriter::Compression::Lzma;
    }

    void compressedForms()
    {
        QFETCH(SwfWriter::Compression, compression);
        SwfWriter w(QSizeF(120, 80), 15);
        w.setBackground(QColor(0, 0, 255));
        w.defineRect(1, QRectF(10, 10, 50, 30), QColor(0, 200, 0), 4, Qt::black);
        w.place(1, 1);
        w.showFrame();
        QString error;
        auto movie = Movie::create(w.finish(compression), &error);
        QVERIFY2(movie, qPrintable(error));
        // Movie::create chooses the class from the bytes, so the cast also checks that each
        // signature was recognised as SWF.
        auto *swf = qobject_cast<SwfMovie *>(movie.get());
        QVERIFY(swf);
        QCOMPARE(movie->frameSize(), QSizeF(120, 80));
        QCOMPARE(movie->frameRate(), 15.0);
        QCOMPARE(movie->frameCount(), 1);
        QCOMPARE(swf->backgroundColor(), QColor(0, 0, 255));
        const QImage frame = swf->renderFrame(1);
        QCOMPARE(frame.size(), QSize(120, 80));
        QVERIFY(near(frame.pixelColor(30, 25), QColor(0, 200, 0)));
        // The 4 px line is centred on the edge at x = 10 and so covers x 8 to 12.
        QVERIFY(near(frame.pixelColor(10, 25), Qt::black, 40)); // the outline
        QVERIFY(near(frame.pixelColor(100, 70), QColor(0, 0, 255)));
        // Painted into a scene, the movie leaves its background out unless asked for it.
        QVERIFY(near(pixelAt(*movie, QPoint(100, 70)), Qt::white));
        // Only paint depends on this switch; renderFrame above already showed the blue background
        // without it.
        swf->setPaintsBackground(true);
        QVERIFY(near(pixelAt(*movie, QPoint(100, 70)), QColor(0, 0, 255)));
    }

    void playsWithTheAnimationClock()
    {
        SteppedAnimationDriver driver;
        SwfMovie movie;
        QVERIFY(movie.load(movingRect(false)));
        QCOMPARE(movie.frameCount(), 3);
        QSignalSpy changed(&movie, &Movie::frameChanged);
        QVERIFY(near(pixelAt(movie, QPoint(10, 20)), Qt::red));
        movie.play();
        QVERIFY(movie.isPlaying());
        // The runs add up to 50, 110, 210 and 310 ms. Ending 10 ms past a frame boundary, each run
        // after the first crosses exactly one.
        driver.run(50); // half a frame at 10 fps: nothing moves
        QCOMPARE(movie.currentFrame(), 0);
        driver.run(60);
        QCOMPARE(movie.currentFrame(), 1);
        // Exactly one signal so far: neither play nor the half frame may emit one.
        QCOMPARE(changed.count(), 1);
        QVERIFY(near(pixelAt(movie, QPoint(30, 20)), Qt::red));
        QVERIFY(near(pixelAt(movie, QPoint(10, 20)), Qt::white));
        driver.run(100);
        QCOMPARE(movie.currentFrame(), 2);
        driver.run(100); // loops to the first frame
        QCOMPARE(movie.currentFrame(), 0);
        QVERIFY(near(pixelAt(movie, QPoint(10, 20)), Qt::red));
        movie.stop();
        // Five frame times pass. A movie still running would go from 0 to 5 mod 3 = 2, so staying
        // at 0 shows that it stopped.
        driver.run(500);
        QCOMPARE(movie.currentFrame(), 0);
    }

    void stopActionHoldsTheFrame()
    {
        SteppedAnimationDriver driver;
        SwfMovie movie;
        QVERIFY(movie.load(movingRect(true)));
        // The clock is reached as a child object of the movie, so this test relies on the movie
        // owning its animation through the QObject tree.
        auto *clock = movie.findChild<QAbstractAnimation *>();
        QVERIFY(clock);
        movie.play();
        QCOMPARE(clock->state(), QAbstractAnimation::Running);
        // Without the stop action 500 ms would lead to index 5 mod 3 = 2.
        driver.run(500);
        QCOMPARE(movie.currentFrame(), 1);
        QVERIFY(near(pixelAt(movie, QPoint(30, 20)), Qt::red));
        // Stopped by its own script, the movie lets the animation clock rest.
        QCOMPARE(clock->state(), QAbstractAnimation::Stopped);
        // Stepping by hand obeys the script too: five more steps from 1 would otherwise end at 6
        // mod 3 = 0.
        movie.advance(5);
        QCOMPARE(movie.currentFrame(), 1);
    }

    void stillMoviesKeepNoClock()
    {
        SwfWriter w;
        w.defineRect(1, QRectF(0, 0, 10, 10), Qt::red);
        w.place(1, 1);
        w.showFrame();
        SwfMovie movie;
        QVERIFY(movie.load(w.finish()));
        movie.play();
        // Playing is a state of the movie, not of its clock: it holds here although one frame
        // without sprites leaves nothing to animate.
        QVERIFY(movie.isPlaying());
        QCOMPARE(movie.findChild<QAbstractAnimation *>()->state(), QAbstractAnimation::Stopped);
    }

    void spritesRunTheirOwnTimeline()
    {
        // A one-frame movie holding a sprite that flips between two rectangles.
        SwfWriter w(QSizeF(40, 40), 12);
        // Shapes are defined before beginSprite because what follows it goes into the sprite's own
        // tags, and SWF keeps definitions out of sprites.
        w.defineRect(1, QRectF(0, 0, 40, 40), Qt::red);
        w.defineRect(2, QRectF(0, 0, 40, 40), Qt::blue);
        w.beginSprite(3);
        w.place(1, 1);
        w.showFrame();
        // Depth 1 is emptied before the other rectangle takes it. The sprite has its own depths,
        // so this does not touch depth 1 of the main timeline, where the sprite itself is placed.
        w.remove(1);
        w.place(1, 2);
        w.showFrame();
        w.endSprite();
        w.place(1, 3);
        w.showFrame();
        SwfMovie movie;
        QVERIFY(movie.load(w.finish()));
        // The count covers the main timeline only; the sprite's two frames do not add to it.
        QCOMPARE(movie.frameCount(), 1);
        QVERIFY(near(pixelAt(movie, QPoint(20, 20)), Qt::red));
        QSignalSpy changed(&movie, &Movie::frameChanged);
        movie.advance();
        // A one-frame movie must still report a change when a sprite inside it moves on, or its
        // picture would not be repainted.
        QCOMPARE(changed.count(), 1);
        QVERIFY(near(pixelAt(movie, QPoint(20, 20)), Qt::blue));
        movie.advance();
        QVERIFY(near(pixelAt(movie, QPoint(20, 20)), Qt::red));
    }

    void masksCutTheLayersAbove()
    {
        SwfWriter w(QSizeF(60, 20));
        w.defineRect(1, QRectF(0, 0, 30, 20), Qt::black); // the mask: left half
        w.defineRect(2, QRectF(0, 0, 60, 20), Qt::red);
        w.defineRect(3, QRectF(0, 0, 60, 20), Qt::green);
        w.place(1, 1, QTransform(), 2); // masks depth 2 only
        w.place(2, 2);
        // Shifted down by 10, the green layer leaves y = 5 to the masked red one and covers y = 15
        // across the full width.
        w.place(3, 3, QTransform::fromTranslate(0, 10));
        w.showFrame();
        SwfMovie movie;
        QVERIFY(movie.load(w.finish()));
        const QImage frame = movie.renderFrame(1);
        QVERIFY(near(frame.pixelColor(10, 5), Qt::red));
        QVERIFY(near(frame.pixelColor(50, 5), Qt::white));
        QVERIFY(near(frame.pixelColor(50, 15), Qt::green)); // above the masked range
    }

    void shapeTweensFollowTheRatio()
    {
        SwfWriter w(QSizeF(100, 20));
        w.defineMorphRect(1, QRectF(0, 0, 20, 20), QColor(255, 0, 0), QRectF(80, 0, 20, 20),
                          QColor(0, 0, 255));
        w.place(1, 1);
        w.showFrame();
        // Ratios run from 0 to 65535, so 32768 is about half way: x goes from 0 to 80 * 0.5 = 40,
        // the rectangle covers 40 to 60, and red and blue mix to about (128, 0, 128).
        w.setRatio(1, 32768);
        w.showFrame();
        w.setRatio(1, 65535);
        w.showFrame();
        SwfMovie movie;
        QVERIFY2(movie.load(w.finish()), qPrintable(movie.errorString()));
        // The argument of renderFrame is a scale, not a frame number; advance chooses the frame.
        // No ratio was set yet, so the start shape shows.
        QVERIFY(near(movie.renderFrame(1).pixelColor(10, 10), QColor(255, 0, 0)));
        movie.advance();
        const QImage middle = movie.renderFrame(1);
        QVERIFY(near(middle.pixelColor(50, 10), QColor(128, 0, 128)));
        QVERIFY(near(middle.pixelColor(10, 10), Qt::white));
        movie.advance();
        QVERIFY(near(movie.renderFrame(1).pixelColor(90, 10), QColor(0, 0, 255)));
    }

    void buttonsShowTheirUpState()
    {
        SwfWriter w(QSizeF(40, 40));
        w.defineRect(1, QRectF(0, 0, 40, 40), Qt::green);
        w.defineButton(2, 1);
        // Only the button is placed, never the rectangle, so green can come only through the
        // button's up state.
        w.place(1, 2);
        w.showFrame();
        SwfMovie movie;
        QVERIFY2(movie.load(w.finish()), qPrintable(movie.errorString()));
        QVERIFY(near(movie.renderFrame(1).pixelColor(20, 20), Qt::green));
    }

    void textFieldsShowTheirText_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("plain") << false;
        QTest::newRow("html") << true;
    }

    void textFieldsShowTheirText()
    {
        QFETCH(bool, html);
        SwfWriter w(QSizeF(200, 60));
        const QString text =
            html ? QStringLiteral("<p><b>Çözüm</b> şöyle</p>") : QStringLiteral("Çözüm şöyle");
        w.defineEditText(1, QRectF(10, 10, 150, 40), text, QColor(0, 0, 200), 20, html);
        w.place(1, 1);
        w.showFrame();
        SwfMovie movie;
        QVERIFY2(movie.load(w.finish()), qPrintable(movie.errorString()));
        const QImage frame = movie.renderFrame(1);
        int inked = 0, outside = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                // Counts pixels near the text colour (0, 0, 200); white fails on red. Glyph shapes
                // depend on the installed fonts, so the test asks for enough ink inside the field
                // and none outside rather than for an exact picture.
                if (frame.pixelColor(x, y).blue() > 100 && frame.pixelColor(x, y).red() < 100) {
                    if (QRect(10, 10, 150, 40).contains(x, y))
                        ++inked;
                    else
                        ++outside;
                }
            }
        }
        QVERIFY2(inked > 100, qPrintable(QString::number(inked)));
        QCOMPARE(outside, 0);
    }

    void textOfOldFilesIsInTheTurkishCodePage_data()
    {
        QTest::addColumn<int>("version");
        // Files before version 6 hold text in a code page and not in UTF-8; both rows must give
        // back the same string.
        QTest::newRow("version 5: Windows-1254") << 5;
        QTest::newRow("version 6: UTF-8") << 6;
    }

    void textOfOldFilesIsInTheTurkishCodePage()
    {
        QFETCH(int, version);
        // The letters ı, ş and ğ matter here: their Windows-1254 bytes mean ý, þ and ð in
        // Windows-1252, so a reader using the Western code page would fail, while Ç, ö and ü are
        // the same in both.
        const QString text = QStringLiteral("Çözüm: ışığı göğe");
        SwfWriter w(QSizeF(100, 40), 12, version);
        w.defineEditText(1, QRectF(0, 0, 100, 40), text, Qt::black, 12);
        // The field is defined but never placed: the text is read from the dictionary, so fonts
        // and painting play no part.
        w.showFrame();
        SwfFile file;
        QVERIFY(file.read(w.finish()));
        SwfParser parser;
        QVERIFY(parser.parse(file));
        const auto field = parser.dictionary().value(1);
        // The kind must be checked before the static_cast below, which does no check of its own.
        QVERIFY(field && field->kind() == SwfCharacter::Kind::EditText);
        QCOMPARE(static_cast<const SwfEditText *>(field.get())->text(), text);
    }

    void bitmaps_data()
    {
        QTest::addColumn<QString>("kind");
        // JPEG changes colours slightly, so its rows allow 12 levels; lossless rows allow 2.
        QTest::addColumn<int>("tolerance");
        QTest::newRow("DefineBitsJPEG2") << QStringLiteral("jpeg") << 12;
        QTest::newRow("DefineBitsJPEG2 holding PNG") << QStringLiteral("png") << 2;
        QTest::newRow("DefineBitsJPEG3 with alpha") << QStringLiteral("jpeg3") << 12;
        QTest::newRow("DefineBitsLossless 8-bit colour map") << QStringLiteral("lossless3") << 2;
        QTest::newRow("DefineBitsLossless 24-bit") << QStringLiteral("lossless5") << 2;
        QTest::newRow("DefineBitsLossless2 colour map with alpha") << QStringLiteral("lossless2-3") << 2;
        QTest::newRow("DefineBitsLossless2 32-bit") << QStringLiteral("lossless2-5") << 2;
    }

    void bitmaps()
    {
        QFETCH(QString, kind);
        QFETCH(int, tolerance);
        // Left half orange; right half blue, half transparent where the format has alpha.
        const bool alpha = kind == QLatin1String("jpeg3") || kind.startsWith(QLatin1String("lossless2"));
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(QColor(255, 128, 0));
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x)
                picture.setPixelColor(x, y, QColor(0, 64, 255, alpha ? 128 : 255));
        SwfWriter w(QSizeF(60, 40));
        // The last branch reads its arguments from the name: "lossless2-3" has alpha and format 3,
        // "lossless5" has no alpha and format 5.
        if (kind == QLatin1String("jpeg"))
            w.defineJpeg(1, picture.convertToFormat(QImage::Format_RGB32), 95);
        else if (kind == QLatin1String("png"))
            w.defineJpeg(1, picture, 0, "PNG");
        else if (kind == QLatin1String("jpeg3"))
            w.defineJpegWithAlpha(1, picture);
        else
            w.defineLossless(1, picture, alpha, kind.endsWith(QLatin1Char('3')) ? 3 : 5);
        w.defineBitmapRect(2, 1, QRectF(10, 10, 40, 20));
        w.place(1, 2);
        w.showFrame();
        SwfMovie movie;
        QVERIFY2(movie.load(w.finish(SwfWriter::Compression::Zlib)), qPrintable(movie.errorString()));
        // At scale 2 pixel (30, 40) is stage point (15, 20) in the orange half, and (80, 40) is
        // (40, 20) in the blue half.
        const QImage frame = movie.renderFrame(2); // on the default white background
        QVERIFY(near(frame.pixelColor(30, 40), QColor(255, 128, 0), tolerance));
        // Alpha 128 of 255 is about 0.5 over white: red 0 + 127 = 127, green 32 + 127 = 159, blue
        // 255.
        const QColor blue = alpha ? QColor(127, 159, 255) : QColor(0, 64, 255);
        QVERIFY2(near(frame.pixelColor(80, 40), blue, tolerance + 2),
                 qPrintable(frame.pixelColor(80, 40).name()));
        QVERIFY(near(frame.pixelColor(5, 5), Qt::white));
    }

    void paintsUnderThePaintersTransformFromCache()
    {
        SwfWriter w(QSizeF(50, 50));
        w.defineRect(1, QRectF(0, 0, 10, 10), Qt::red);
        w.place(1, 1);
        w.showFrame();
        SwfMovie movie;
        QVERIFY(movie.load(w.finish()));
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // Points are scaled first and then moved, so the 10 px square lands on x 100 to 130 and y
        // 50 to 80.
        QTransform t = QTransform::fromTranslate(100, 50).scale(3, 3);
        // Captures t by reference, so the new transform set further down is used by the last call.
        auto paint = [&] {
            QPainter p(&image);
            p.setTransform(t);
            movie.paint(&p);
        };
        paint();
        QVERIFY(near(image.pixelColor(115, 65), Qt::red));
        QVERIFY(near(image.pixelColor(135, 85), Qt::white));
        QCOMPARE(movie.renderCount(), 1);
        paint();
        QCOMPARE(movie.renderCount(), 1); // nothing changed: the cached picture is drawn
        t = QTransform::fromTranslate(0, 0).scale(2, 2);
        paint();
        // A new scale needs a picture of another resolution, so the cached one cannot serve.
        QCOMPARE(movie.renderCount(), 2);
        QVERIFY(near(image.pixelColor(10, 10), Qt::red));
    }

    void images_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("frames");
        // "png" and "jpeg" are not files: images() encodes those pictures itself and reads the
        // other names as fixtures.
        QTest::newRow("png") << QStringLiteral("png") << 1;
        QTest::newRow("jpeg") << QStringLiteral("jpeg") << 1;
        QTest::newRow("animated gif") << QStringLiteral("blink.gif") << 3;
        QTest::newRow("animated webp") << QStringLiteral("blink.webp") << 3;
    }

    void images()
    {
        QFETCH(QString, file);
        QFETCH(int, frames);
        QByteArray bytes;
        if (file == QLatin1String("png") || file == QLatin1String("jpeg")) {
            QImage image(30, 20, QImage::Format_RGB32);
            image.fill(Qt::red);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.save(&buffer, file == QLatin1String("png") ? "PNG" : "JPEG"));
        } else {
            bytes = readFile(fixture(file));
        }
        QString error;
        auto movie = Movie::create(bytes, &error);
        QVERIFY2(movie, qPrintable(error));
        // As with SWF, the class is chosen from the content, since no file name is passed.
        QVERIFY(qobject_cast<ImageMovie *>(movie.get()));
        QCOMPARE(movie->frameCount(), frames);
        QVERIFY(near(pixelAt(*movie, QPoint(2, 2)), Qt::red, 16));
        if (frames == 1) {
            // A still image reports a rate of 0, and there is no playback to test.
            QCOMPARE(movie->frameRate(), 0.0);
            return;
        }
        QCOMPARE(movie->frameRate(), 10.0); // 100 ms a frame
        SteppedAnimationDriver driver;
        QSignalSpy changed(movie.get(), &Movie::frameChanged);
        movie->play();
        driver.run(112);
        QCOMPARE(movie->currentFrame(), 1);
        QVERIFY(near(pixelAt(*movie, QPoint(2, 2)), QColor(0, 255, 0), 16));
        driver.run(200); // frame 3, then round again to frame 1
        QCOMPARE(movie->currentFrame(), 0);
        // Three changes, 0 to 1 to 2 to 0: the run of 200 ms reports both frames it passes, not
        // just the last.
        QCOMPARE(changed.count(), 3);
    }

    void notAMovie()
    {
        QString error;
        // Both ways to fail, unknown content and an unreadable file, give a null movie and a
        // message; the second call must replace the text left by the first.
        QVERIFY(!Movie::create(QByteArray("hello, this is text"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!Movie::createFromFile(QStringLiteral("/nonexistent/x.swf"), &error));
        QVERIFY(error.contains(QLatin1String("cannot open")));
    }

    void movieCommandWritesTheFrame()
    {
        QTemporaryDir dir;
        const QString swf = dir.filePath(QStringLiteral("m.swf"));
        const QString png = dir.filePath(QStringLiteral("m.png"));
        QFile f(swf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(movingRect(false));
        // Closed before the program starts, so that the other process finds all the bytes on disk.
        f.close();
        QProcess p;
        p.start(TestPaths::binDir() + QStringLiteral("/qor-lesson"),
                {QStringLiteral("movie"), swf, QStringLiteral("--frames"), QStringLiteral("2"),
                 QStringLiteral("--out"), png, QStringLiteral("--scale"), QStringLiteral("2")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QImage image(png);
        QCOMPARE(image.size(), QSize(200, 80));
        QVERIFY(near(image.pixelColor(60, 40), Qt::red)); // second frame: moved by 20 px
        QVERIFY(near(image.pixelColor(20, 40), Qt::white));
        p.start(TestPaths::binDir() + QStringLiteral("/qor-lesson"),
                {QStringLiteral("movie"), dir.filePath(QStringLiteral("missing.swf")),
                 QStringLiteral("--out"), png});
        QVERIFY(p.waitForFinished(30000));
        // Exit code 1 means the movie could not be loaded; 2, below, means a wrong command line.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().contains("cannot open"));
        // The movie is the valid one from the first run, so the failure can come only from the
        // value of --quality.
        p.start(TestPaths::binDir() + QStringLiteral("/qor-lesson"),
                {QStringLiteral("movie"), swf, QStringLiteral("--out"), png, QStringLiteral("--quality"),
                 QStringLiteral("medium")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("bad argument"));
    }
};

// Supplies main and the application object. As the Q_OBJECT class lives in a .cpp file, its moc
// output has to be included below.
QTEST_MAIN(TestMovie)
#include "tst_movie.moc"
