/*
 * Checks how log lines are formed, escaped, capped and sorted into categories, and how the frame
 * ticker and tweens follow a stepped clock. Log lines are caught at two points: a sink given to
 * Logger, and Qt's message handler, which CapturedMessages swaps for its lifetime. Both are
 * process-wide, so a test has to take its own off again before the locals they write to are gone.
 * The clock tests build a SteppedAnimationDriver first and then move time by hand, so their counts
 * do not depend on the machine's speed.
 */
#include "audio/mp3source.h"
#include "config/frameticker.h"
#include "config/logcategories.h"
#include "config/logger.h"
#include "steppeddriver.h"
#include "store/qordatabase.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <set>

namespace {
// What reached Qt's message handler: category and text.
QList<QPair<QString, QString>> &handled()
{
    // A message handler is a plain function without state of its own, so it shares this list with
    // CapturedMessages through a function-local static.
    static QList<QPair<QString, QString>> h;
    return h;
}

void capture(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    handled().append({QString::fromUtf8(context.category), message});
}

// Captures what the logger hands to Qt while it lives, and restores the handler and rules after.
struct CapturedMessages
{
    CapturedMessages()
        : previous(qInstallMessageHandler(capture))
    {
        // Messages of an earlier test may still be in the shared list.
        handled().clear();
    }
    ~CapturedMessages()
    {
        qInstallMessageHandler(previous);
        // An empty rule text drops the rules a test has set, so a category switched off in one
        // test logs again in the next.
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList of(const QString &category) const
    {
        QStringList out;
        for (const auto &[c, m] : std::as_const(handled()))
            if (c == category)
                out << m;
        return out;
    }
    QtMessageHandler previous;
};
} // namespace

class TestLogger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lineForm()
    {
        QStringList lines;
        // The sink holds a reference to the local list. It is taken off before the comparison,
        // because a failed QCOMPARE returns from the function at once.
        Logger::setSink([&](const QString &l) { lines << l; });
        FrameTicker subject;
        // An object is logged under its class name, a plain text as it stands; the parts after it
        // are joined by single blanks, and with no parts there is no trailing blank.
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
        // The hex escape ends at the bracket, which is no hex digit, so the part is the ESC
        // character followed by [2J.
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[2J") << QStringLiteral("\\u001b[2J");
        QTest::newRow("NUL") << QString(QChar(0)) << QStringLiteral("\\u0000");
        // This character and the line separator lie above the ASCII control range, so a check for
        // codes below 0x20 alone would let them through.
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

    // Every folder of the core is a room with a category of its own, named after it.
    void everyRoomHasItsCategory()
    {
        const QDir core(qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/src/core"));
        const QStringList rooms = core.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // A wrong source folder would give an empty list, and the loop below would then pass
        // without checking anything.
        QVERIFY2(rooms.size() >= 14, qPrintable(core.path()));
        std::set<const QLoggingCategory *> seen;
        for (const QString &room : rooms) {
            // The file does not have to exist: the category is worked out from the path text.
            const QByteArray file = core.filePath(room + QStringLiteral("/some.cpp")).toUtf8();
            const QLoggingCategory &category = LogCategories::forFile(file.constData());
            QCOMPARE(QString::fromUtf8(category.categoryName()), QStringLiteral("qor.") + room);
            seen.insert(&category);
        }
        // The set holds addresses, so two rooms sharing one category object would make it smaller
        // than the list of rooms.
        QCOMPARE(seen.size(), size_t(rooms.size()));
    }

    void categoryOfAFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("category");
        QTest::newRow("relative") << QByteArray("src/core/lesson/lessonplayer.cpp") << "qor.lesson";
        QTest::newRow("header") << QByteArray("/x/src/core/net/replies.h") << "qor.net";
        QTest::newRow("back slashes") << QByteArray("C:\\q\\src\\core\\store\\a.cpp") << "qor.store";
        QTest::newRow("views") << QByteArray("/x/src/app/theme/qortheme.cpp") << "qor.app";
        QTest::newRow("no room") << QByteArray("/x/src/core/loose.cpp") << "qor";
        // A path without a known room under src/core falls back to the plain "qor" category, as do
        // the rows after this one.
        QTest::newRow("unknown room") << QByteArray("/x/src/core/attic/a.cpp") << "qor";
        QTest::newRow("tests") << QByteArray("/x/tests/config/tst_logger.cpp") << "qor";
        QTest::newRow("a room's name elsewhere") << QByteArray("/lesson/tools/a.cpp") << "qor";
    }
    void categoryOfAFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, category);
        QCOMPARE(QString::fromUtf8(LogCategories::forFile(file.constData()).categoryName()), category);
    }

    // Real messages of the audio and store rooms reach Qt in their rooms' categories, and a category
    // switched off by the rules writes nothing, also not to a test's sink.
    void roomMessagesCarryTheirCategory()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CapturedMessages messages;
        // 64 times the letter x contains no MPEG frame sync, so the load fails and logs its one
        // message.
        QVERIFY(!Mp3Source::load(QByteArray(64, 'x')));
        QORDatabase database(dir.path());
        database.initialize();
        QCOMPARE(messages.of(QStringLiteral("qor.store")),
                 QStringList{QStringLiteral("[QORDatabase] initialize")});
        const QStringList audio = messages.of(QStringLiteral("qor.audio"));
        QCOMPARE(audio.size(), 1);
        QVERIFY2(audio.first().startsWith(QStringLiteral("[Mp3Source] load failed")),
                 qPrintable(audio.first()));

        handled().clear();
        // The rule names the debug level of the store category alone, so the audio message further
        // down must still arrive.
        QLoggingCategory::setFilterRules(QStringLiteral("qor.store.debug=false"));
        QStringList sunk;
        Logger::setSink([&](const QString &l) { sunk << l; });
        // Run once with a sink and once without, because the two ways out of the logger must both
        // stay silent.
        database.initialize();
        Logger::setSink({});
        database.initialize();
        QVERIFY(!Mp3Source::load(QByteArray(64, 'x')));
        QCOMPARE(sunk, QStringList());
        QCOMPARE(messages.of(QStringLiteral("qor.store")), QStringList());
        QCOMPARE(messages.of(QStringLiteral("qor.audio")).size(), 1);
    }

    void bodiesAreCapped()
    {
        QCOMPARE(Logger::body("{\"a\": 1}"), QStringLiteral("{\"a\": 1}"));
        // A body of exactly the limit is still logged whole; the cut starts one byte later.
        const QByteArray exact(Logger::maxBodyBytes, 'x');
        QCOMPARE(Logger::body(exact), QString::fromLatin1(exact));
        const QByteArray big = QByteArray(100000, 'y');
        const QString logged = Logger::body(big);
        QVERIFY(logged.startsWith(QString::fromLatin1(big.left(Logger::maxBodyBytes))));
        QVERIFY(logged.endsWith(QStringLiteral("[... 100000 bytes in all]")));
        // The closing note "[... 100000 bytes in all]" is 25 characters long, so 40 leaves a
        // little room for what joins it to the text.
        QVERIFY(logged.size() < Logger::maxBodyBytes + 40);
    }

    void tickerFollowsTheAnimationClock()
    {
        SteppedAnimationDriver driver;
        FrameTicker ticker;
        QSignalSpy ticks(&ticker, &FrameTicker::tick);
        ticker.start();
        QCOMPARE(int(ticks.count()), 0); // starting is no frame
        // 160 ms in frames of 16 ms are 10 steps, and each must give one tick.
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
            // The ticker runs for four frames and is destroyed at the end of the block, which
            // leaves just the driver's keep-alive running.
            driver.run(64, 16);
        }
        // The loop steps whole frames until 5000 is reached: 313 steps, or 5008 ms, five times the
        // length of the tween below.
        driver.run(5000, 16); // no animation runs now
        QVariantAnimation tween;
        tween.setStartValue(0.0);
        tween.setEndValue(1.0);
        tween.setDuration(1000);
        tween.start();
        // 31 steps of 16 ms bring the tween to about 496 of its 1000 ms. Had the idle time
        // counted, it would be finished by now.
        driver.run(496, 16);
        QVERIFY2(tween.state() == QAbstractAnimation::Running, "the tween finished at once");
        // The range allows about six frames of difference either way, so the exact frame in which
        // the tween starts does not matter.
        QVERIFY(tween.currentTime() >= 400 && tween.currentTime() <= 600);
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
