#include "config/frameticker.h"
#include "config/logger.h"
#include "steppeddriver.h"

#include <QSignalSpy>
#include <QTest>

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
        driver.run(160, 16);
        const int running = int(ticks.count());
        QVERIFY(running >= 9 && running <= 11);
        ticker.stop();
        driver.run(160, 16);
        QCOMPARE(int(ticks.count()), running);
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
