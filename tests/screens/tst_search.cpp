/*
 * Tests letter folding and matching from tables of input and expected result, and then the
 * auto-complete field that offers source entries for a typed text. The field tests set a source,
 * set a text, then either wait for the delay to pass or call suggestNow() to skip it, and read
 * suggestions() and popupOpen(). Each of them makes its own field, so no state passes from one to
 * the next.
 */
#include "search/qorautocomplete.h"
#include "search/trtoen.h"

#include <QSignalSpy>
#include <QTest>

class TestSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void folding_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The two strings correspond letter by letter. Case is kept: ı becomes i and İ becomes I.
        QTest::newRow("every pair") << QStringLiteral("ışçüöğİŞÇÜÖĞ") << QStringLiteral("iscuogISCUOG");
        // The circumflex letters are not folded, and the â rows of the match table depend on that.
        QTest::newRow("others kept") << QStringLiteral("âÂéx1-/") << QStringLiteral("âÂéx1-/");
        QTest::newRow("empty") << QString() << QString();
        // The emoji takes two UTF-16 units, and both must come through unchanged for the text to
        // stay valid.
        QTest::newRow("astral kept") << QStringLiteral("a😀ş") << QStringLiteral("a😀s");
    }
    void folding()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(trtoen(in), out);
    }

    void match_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("cozum/Çözüm") << QStringLiteral("Çözüm") << QStringLiteral("cozum") << true;
        QTest::newRow("cozum/ÇÖZÜM") << QStringLiteral("ÇÖZÜM") << QStringLiteral("cozum") << true;
        QTest::newRow("cozum/çözüm") << QStringLiteral("çözüm") << QStringLiteral("cozum") << true;
        QTest::newRow("ÇÖZ/çözüm") << QStringLiteral("çözüm") << QStringLiteral("ÇÖZ") << true;
        // Kış folds to Kis, which contains "is": the dotless ı counts as i.
        QTest::newRow("is/ış") << QStringLiteral("Kış") << QStringLiteral("is") << true;
        // İş folds to Is, which equals "is" once case is ignored.
        QTest::newRow("is/İş") << QStringLiteral("İş") << QStringLiteral("is") << true;
        QTest::newRow("is/IS") << QStringLiteral("IS") << QStringLiteral("is") << true;
        QTest::newRow("IS/iş") << QStringLiteral("iş") << QStringLiteral("IS") << true;
        // â does not fold to a, so a plain a does not find it. The next row shows that case is
        // still ignored for such letters.
        QTest::newRow("a/â") << QStringLiteral("â") << QStringLiteral("a") << false;
        QTest::newRow("Â/â") << QStringLiteral("kâr") << QStringLiteral("Â") << true;
        QTest::newRow("Â/a") << QStringLiteral("kar") << QStringLiteral("Â") << false;
        // A match may start anywhere: both sides fold, and "zumlu" lies inside "Cozumlu Sorular".
        QTest::newRow("middle") << QStringLiteral("Çözümlü Sorular") << QStringLiteral("zümlü") << true;
        QTest::newRow("no") << QStringLiteral("Çözümlü Sorular") << QStringLiteral("test") << false;
        // An empty text matches any candidate here. The field has its own minimum length, so this
        // does not open a pop-up.
        QTest::newRow("empty typed") << QStringLiteral("x") << QString() << true;
    }
    void match()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(searchMatch(candidate, typed), matches);
    }

    void suggestionsComeAfterTheDelayInSourceOrder()
    {
        QORAutoComplete field;
        field.setSource({QStringLiteral("ÇÖZÜM"), QStringLiteral("Test"), QStringLiteral("çözüm"),
                         QStringLiteral("Çözüm")});
        QSignalSpy changed(&field, &QORAutoComplete::suggestionsChanged);
        // One character is below the minimum of two, so nothing is scheduled.
        field.setText(QStringLiteral("c"));
        QVERIFY(!field.suggestionPending());
        QVERIFY(!field.popupOpen());
        // Started before the first text that schedules a search, so the measured time covers the
        // whole delay, whether or not the second text restarts it.
        QElapsedTimer clock;
        clock.start();
        field.setText(QStringLiteral("co"));
        QVERIFY(field.suggestionPending());
        // Typing on before the delay has passed must not produce suggestions early.
        field.setText(QStringLiteral("coz"));
        QVERIFY(field.suggestions().isEmpty());
        QVERIFY(changed.wait(2000));
        // Timers may fire slightly early, hence the 5 ms of slack.
        QVERIFY(clock.elapsed() >= QORAutoComplete::DELAY_MS - 5);
        // "Test" is filtered out. The three spellings fold alike but are not merged, and they keep
        // the order of the source.
        QCOMPARE(field.suggestions(),
                 (QStringList{QStringLiteral("ÇÖZÜM"), QStringLiteral("çözüm"), QStringLiteral("Çözüm")}));
        QVERIFY(field.popupOpen());
        // Back to one character: the pop-up goes at once.
        field.setText(QStringLiteral("c"));
        QVERIFY(!field.popupOpen());
        QVERIFY(field.suggestions().isEmpty());
    }

    void twoUnitsCountEvenForOneAstralCharacter()
    {
        QORAutoComplete field;
        field.setSource({QStringLiteral("a😀")});
        // One visible character, but a QString length of 2, which reaches the minimum.
        field.setText(QStringLiteral("😀"));
        QVERIFY(field.suggestionPending());
        field.suggestNow();
        QCOMPARE(field.suggestions(), QStringList{QStringLiteral("a😀")});
    }

    void emptyResultShowsNoPopup()
    {
        QORAutoComplete field;
        field.setSource({QStringLiteral("Fizik")});
        // Two characters, so a search does run. Only its empty result keeps the pop-up shut.
        field.setText(QStringLiteral("zz"));
        field.suggestNow();
        QVERIFY(!field.popupOpen());
        QSignalSpy closed(&field, &QORAutoComplete::popupClosed);
        field.dismiss(); // nothing open, nothing closes
        QCOMPARE(closed.count(), 0);
    }

    void pickPutsTheTextAndCloses()
    {
        QORAutoComplete field;
        field.setSource({QStringLiteral("İstanbul"), QStringLiteral("Ankara")});
        field.setText(QStringLiteral("istanbul"));
        field.suggestNow();
        QCOMPARE(field.suggestions(), QStringList{QStringLiteral("İstanbul")});
        QSignalSpy closed(&field, &QORAutoComplete::popupClosed);
        field.pick(0);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(field.text(), QStringLiteral("İstanbul"));
        QVERIFY(!field.popupOpen());
        QVERIFY(!field.suggestionPending()); // the picked text does not reopen the pop-up
        // The index is out of range, so the call does nothing and closed still counts one signal.
        field.pick(5);
        QCOMPARE(closed.count(), 1);
    }

    void newSourceDropsOldSuggestions()
    {
        QORAutoComplete field;
        field.setSource({QStringLiteral("Fizik 1")});
        field.setText(QStringLiteral("fiz"));
        field.suggestNow();
        QVERIFY(field.popupOpen());
        // The text "fiz" stays in the field, yet the entries found in the former source must go.
        field.setSource({QStringLiteral("Kimya")});
        QVERIFY(!field.popupOpen());
        QVERIFY(field.suggestions().isEmpty());
        field.clearSource();
        // This would have matched "Kimya", so an empty result shows that the source is really
        // gone.
        field.setText(QStringLiteral("kimya"));
        field.suggestNow();
        QVERIFY(field.suggestions().isEmpty());
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below supplies the
// meta-object code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
