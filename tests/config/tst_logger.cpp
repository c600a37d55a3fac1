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

    // Text from outside cannot write lines of its own into the log.
    void controlCharactersAreEscaped_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("logged");
        QTest::newRow("new line") << QStringLiteral("a\n[QORDatabase] sahte")
                                  << QStringLiteral("a\\n[QORDatabase] sahte");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("a\\rb");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\\tb");
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[2J") << QStringLiteral("\\u001b[2J");
        QTest::newRow("NUL") << QString(QChar(0)) << QStringLiteral("\\u0000");
        QTest::newRow("next line (C1)") << QString(QChar(0x85)) << QStringLiteral("\\u0085");
        QTest::newRow("line separator") << QString(QChar(0x2028)) << QStringLiteral("\\u2028");
        QTest::newRow("Turkish kept") << QStringLiteral("Çözüm ğ ı İ") << QStringLiteral("Çözüm ğ ı İ");
    }
    void controlCharactersAreEscaped()
    {
        QFETCH(QString, part);
        QFETCH(QString, logged);
        QStringList lines;
        Logger::setSink([&](const QString &l) { lines << l; });
        Logger::log("QORJSON", part);
        Logger::setSink({});
        QCOMPARE(lines, QStringList{QStringLiteral("[QORJSON] ") + logged});
    }

    void bodiesAreCapped()
    {
        QCOMPARE(Logger::body("{\"a\": 1}"), QStringLiteral("{\"a\": 1}"));
        const QByteArray exact(Logger::maxBodyBytes, 'x');
        QCOMPARE(Logger::body(exact), QString::fromLatin1(exact));
        const QByteArray big = QByteArray(100000, 'y');
        const QString logged = Logger::body(big);
        QVERIFY(logged.startsWith(QString::fromLatin1(big.left(Logger::maxBodyBytes))));
        QVERIFY(logged.endsWith(QStringLiteral("[... 100000 bytes in all]")));
        QVERIFY(logged.size() < Logger::maxBodyBytes + 40);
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
