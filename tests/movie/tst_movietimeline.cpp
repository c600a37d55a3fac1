#include "movie/swfmovie.h"
#include "steppeddriver.h"
#include "swfwriter.h"

#include <QAbstractAnimation>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

// Movies that move: timelines of the movie and of its sprites across frames, stops in frame
// scripts, and frames that show nothing new.
namespace {
QColor colourAt(SwfMovie &movie, QPoint p)
{
    QImage image(movie.frameSize().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    movie.paint(&painter);
    painter.end();
    return image.pixelColor(p);
}

// A sprite of three one-colour frames, 20 x 20; with a stop on the second if asked.
void defineColourSprite(SwfWriter &w, int id, bool stopOnSecond)
{
    w.defineRect(101, QRectF(0, 0, 20, 20), Qt::red);
    w.defineRect(102, QRectF(0, 0, 20, 20), Qt::green);
    w.defineRect(103, QRectF(0, 0, 20, 20), Qt::blue);
    w.beginSprite(id);
    w.place(1, 101);
    w.showFrame();
    w.replace(1, 102);
    if (stopOnSecond)
        w.stopAction();
    w.showFrame();
    w.replace(1, 103);
    w.showFrame();
    w.endSprite();
}
} // namespace

class TestMovieTimeline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Frames that place the same things again are no change: no signal, no new rendering, also
    // when the timeline loops; a frame that moves the object is one.
    void equalFramesAreNotDrawnAgain()
    {
        SwfWriter w(QSizeF(60, 20));
        w.defineRect(1, QRectF(0, 0, 20, 20), Qt::red);
        w.place(1, 1);
        w.showFrame();
        w.moveTo(1, QTransform()); // where it already is
        w.showFrame();
        w.moveTo(1, QTransform());
        w.showFrame();
        SwfMovie movie;
        QVERIFY(movie.load(w.finish()));
        QCOMPARE(movie.frameCount(), 3);
        QSignalSpy changed(&movie, &Movie::frameChanged);
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::red);
        QCOMPARE(movie.renderCount(), 1);
        for (int i = 0; i < 7; ++i) { // through the loop back to the first frame, twice
            movie.advance();
            QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::red);
        }
        QCOMPARE(movie.currentFrame(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(movie.renderCount(), 1);
    }

    void aMoveIsAChange_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("over the scene") << false;
        QTest::newRow("on its own background") << true;
    }

    // Each changed frame is drawn anew into the kept picture, with nothing left of the last.
    void aMoveIsAChange()
    {
        QFETCH(bool, background);
        SwfWriter w(QSizeF(60, 20));
        w.setBackground(QColor(255, 255, 255));
        w.defineRect(1, QRectF(0, 0, 20, 20), Qt::red);
        w.place(1, 1);
        w.showFrame();
        w.moveTo(1, QTransform::fromTranslate(40, 0));
        w.showFrame();
        SwfMovie movie;
        QVERIFY(movie.load(w.finish()));
        movie.setPaintsBackground(background);
        QSignalSpy changed(&movie, &Movie::frameChanged);
        colourAt(movie, QPoint(0, 0));
        movie.advance();
        QCOMPARE(changed.count(), 1);
        QVERIFY(colourAt(movie, QPoint(50, 10)) == Qt::red);
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::white);
        movie.advance(); // the loop brings it back
        QCOMPARE(changed.count(), 2);
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::red);
        QCOMPARE(movie.renderCount(), 3);
    }

    // When the movie's timeline loops, a sprite placed on its first frame keeps playing where it
    // was, but takes the first frame's placement again: what the second frame moved is undone.
    void aLoopRestoresTheFirstFramesPlacement()
    {
        SwfWriter w(QSizeF(80, 20), 12);
        defineColourSprite(w, 10, false);
        w.placePlain(1, 10);
        w.showFrame();
        w.moveTo(1, QTransform::fromTranslate(50, 0));
        w.showFrame();
        SwfMovie movie;
        QVERIFY(movie.load(w.finish()));
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::red);
        movie.advance();
        QVERIFY(colourAt(movie, QPoint(60, 10)) == Qt::green);
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::white);
        movie.advance();
        QCOMPARE(movie.currentFrame(), 0);
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::blue); // the sprite went on, not over
        QVERIFY(colourAt(movie, QPoint(60, 10)) == Qt::white);
        movie.advance();
        QVERIFY(colourAt(movie, QPoint(60, 10)) == Qt::red);
    }

    // A stop in a sprite's frame holds that sprite, while the movie's timeline goes on; placed
    // anew, the sprite starts again from its first frame.
    void spritesStopWhereTheirScriptSays()
    {
        SteppedAnimationDriver driver;
        SwfWriter w(QSizeF(40, 20), 10);
        defineColourSprite(w, 10, true);
        w.place(1, 10);
        w.showFrame();
        w.showFrame();
        w.remove(1);
        w.showFrame();
        w.place(1, 10);
        w.showFrame();
        SwfMovie movie;
        QVERIFY(movie.load(w.finish()));
        QCOMPARE(movie.frameCount(), 4);
        auto *clock = movie.findChild<QAbstractAnimation *>();
        movie.play();
        driver.run(110); // frame 2: the sprite on its second frame, stopped there
        QCOMPARE(movie.currentFrame(), 1);
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::green);
        driver.run(100); // frame 3: removed
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::white);
        driver.run(100); // frame 4: placed anew
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::red);
        driver.run(100); // back to frame 1, the sprite goes on to its stop
        QCOMPARE(movie.currentFrame(), 0);
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::green);
        QCOMPARE(clock->state(), QAbstractAnimation::Running); // the movie's timeline still runs
    }

    // With every timeline stopped, frames no longer change and the clock rests.
    void aStoppedMovieRests()
    {
        SteppedAnimationDriver driver;
        SwfWriter w(QSizeF(40, 20), 10);
        defineColourSprite(w, 10, true);
        w.place(1, 10);
        w.stopAction();
        w.showFrame();
        w.showFrame();
        SwfMovie movie;
        QVERIFY(movie.load(w.finish()));
        QSignalSpy changed(&movie, &Movie::frameChanged);
        auto *clock = movie.findChild<QAbstractAnimation *>();
        movie.play();
        driver.run(500);
        QCOMPARE(movie.currentFrame(), 0);
        QCOMPARE(changed.count(), 1); // the sprite's step to its stop
        QVERIFY(colourAt(movie, QPoint(10, 10)) == Qt::green);
        QCOMPARE(clock->state(), QAbstractAnimation::Stopped);
        QVERIFY(movie.isPlaying());
    }
};

QTEST_MAIN(TestMovieTimeline)
#include "tst_movietimeline.moc"
