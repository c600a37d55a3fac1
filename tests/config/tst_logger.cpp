#include "config/frameticker.h"
#include "config/logger.h"
#include "steppeddriver.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

class TestLogger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lineForm()
    {
        QStringList lines;
        Logger::setSink([&](const QString &l) { lines << l; });
        FrameTicker subject;
        Logger::log(&subject, "initialize");
        Logger::log("QORDatabase", "open", 3, true, QStringLiteral("ü"));
        Logger::log(&subject);
        Logger::setSink({});
        QCOMPARE(lines, (QStringList{QStringLiteral("[FrameTicker] initialize"),
                                     QStringLiteral("[QORDatabase] open 3 true ü"),
                                     QStringLiteral("[FrameTicker]")}));
    }

    void tickerFollowsTheAnimationClock()
    {
        SteppedAnimationDriver driver;
        FrameTicker ticker;
        QSignalSpy ticks(&ticker, &FrameTicker::tick);
        ticker.start();
        QCOMPARE(int(ticks.count()), 0); // starting is no frame
        driver.run(160, 16);
        const int running = int(ticks.count());
        QCOMPARE(running, 10);
        ticker.stop();
        driver.run(160, 16);
        QCOMPARE(int(ticks.count()), running);
    }

    // Time stepped while nothing animates must not rush the next animation.
    void idleTimeDoesNotCount()
    {
        SteppedAnimationDriver driver;
        {
            FrameTicker first;
            first.start();
            driver.run(64, 16);
        }
        driver.run(5000, 16); // no animation runs now
        QVariantAnimation tween;
        tween.setStartValue(0.0);
        tween.setEndValue(1.0);
        tween.setDuration(1000);
        tween.start();
        driver.run(496, 16);
        QVERIFY2(tween.state() == QAbstractAnimation::Running, "the tween finished at once");
        QVERIFY(tween.currentTime() >= 400 && tween.currentTime() <= 600);
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
