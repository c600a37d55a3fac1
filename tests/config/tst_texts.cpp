/*
 * Checks the user-visible strings of Texts: Texts::fill is run over rows of text, value and
 * expected result, two download messages are joined and split into lines, and several constants
 * are compared with their UTF-8 bytes. The _data slots build the rows, and Qt Test runs the slot
 * of the same name once per row. No state passes between the tests, so they can run alone or in
 * any order.
 */
#include "config/texts.h"

#include <QTest>

class TestTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fill_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing solution")
            << Texts::ALERT_EMPTY_QUESTION << "Soru 12" << QStringLiteral("Soru 12 çözümü eklenmemiştir.");
        QTest::newRow("share line") << Texts::SHARE_WATCH << "Kitap / Bölüm / Soru 3"
                                    << "Kitap / Bölüm / Soru 3";
        // The inserted value is not searched again: "{0}" put in for {0} must come out once, as it
        // is. A fill that repeated until no placeholder was left would never end on this row.
        QTest::newRow("value holding the placeholder")
            << Texts::ALERT_EMPTY_QUESTION << "{0}" << QStringLiteral("{0} çözümü eklenmemiştir.");
        // With no placeholder in the text the value is dropped, not appended, so "x" leaves no
        // trace.
        QTest::newRow("text without placeholder") << Texts::BUTTON_CLOSE << "x"
                                                  << "KAPAT";
    }

    void fill()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(Texts::fill(text, value), expected);
    }

    void downloadCompleteWithNote()
    {
        const QStringList lines =
            (Texts::DOWNLOAD_COMPLETE + Texts::DOWNLOAD_TYPE_ALERT).split(QLatin1Char('\n'));
        // The empty string in the middle comes from two newlines in a row, which split() keeps as
        // an empty part. It pins the blank line between message and note.
        QCOMPARE(lines, (QStringList{QStringLiteral("İçerik indirme işlemi tamamlandı."), QString(),
                                     QStringLiteral("Not: Tamiro Plumora teknolojisini "
                                                    "desteklemeyen içerikler indirilemez.")}));
    }

    // Dotted and dotless capitals as written, in UTF-8 bytes, so no case mapping can slip in.
    void turkishCapitals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("KAREKOD GİR") << Texts::BUTTON_QR_TEXT << QByteArray("KAREKOD G\xC4\xB0R");
        QTest::newRow("BAĞLANMAYI DENE") << Texts::BUTTON_OFFLINE << QByteArray("BA\xC4\x9ELANMAYI DENE");
        QTest::newRow("TEMİZLE") << Texts::CLEAR_ALL << QByteArray("TEM\xC4\xB0ZLE");
        QTest::newRow("İZLE") << Texts::BUTTON_WATCH << QByteArray("\xC4\xB0ZLE");
        // The literal is cut after \xA7 because a hex escape takes in every hex digit that
        // follows: joined to "eri", it would swallow the "e".
        QTest::newRow("quoted button") << Texts::DOWNLOAD_INFO_LABEL_3
                                       << QByteArray("\"T\xC3\xBCm\xC3\xBCn\xC3\xBC \xC4\xB0ndir\" ile "
                                                     "tek seferde t\xC3\xBCm i\xC3\xA7"
                                                     "eri\xC4\x9Fi "
                                                     "indirebilirsiniz.");
        QTest::newRow("remaining count") << Texts::DOWNLOAD_DETAIL << QByteArray("Kalan soru : ");
        QTest::newRow("waiting") << Texts::DOWNLOAD_WAITING
                                 << QByteArray("Ba\xC4\x9Flant\xC4\xB1 bekleniyor\xE2\x80\xA6");
        QTest::newRow("sizes") << Texts::DOWNLOADED_SIZES
                               << QByteArray("Toplam {0} \xC2\xB7 Bo\xC5\x9F alan {1}");
    }

    void turkishCapitals()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, utf8);
        QCOMPARE(text.toUtf8(), utf8);
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
