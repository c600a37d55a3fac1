/*
 * Checks how the QR start screen turns a scanned or typed code into one of its outcomes: opening a
 * source or a node, opening a web page, or showing an alert. The tests share one environment and
 * scanner, and each builds its own screens. Scanned codes come from sample images handed to the
 * extension, while typed ones pass through setCode and submit; both end in the same qr_read
 * request. Signal spies record what the screen asks for, and the requests kept by the environment
 * show what was sent.
 */
#include "config/texts.h"
#include "device/desktopscannerextension.h"
#include "device/qorscanner.h"
#include "qrfixture.h"
#include "screenenv.h"
#include "screens/screenqr.h"

#include <QSignalSpy>
#include <QTest>

// The QR start screen: sample QR images scanned through the desktop scanner (image-file mode) and
// typed codes, looked up on the content server.
class TestScreenQR : public QObject
{
    Q_OBJECT
    ScreenEnv m_env;
    DesktopScannerExtension m_extension;
    // Built with the address of the extension, so it must stay declared after it.
    QORScanner m_scanner{&m_extension, {}};

    // Only the scanner in the environment's services is replaced. Screens made here therefore
    // share one scanner, which the subscription test at the end relies on.
    std::unique_ptr<ScreenQR> makeScreen()
    {
        ScreenServices services = m_env.services();
        services.scanner = &m_scanner;
        return std::make_unique<ScreenQR>(services);
    }
    // Returns at once on an idle screen, so start the lookup first. A false result means it was
    // still running after ten seconds.
    static bool settle(ScreenQR &screen)
    {
        return QTest::qWaitFor([&] { return !screen.busy(); }, 10000);
    }
    // The order matters: the screen asks for a scan, then the image supplies the code. The lookup
    // may still be running on return, so callers settle the screen before checking the outcome.
    void scanImage(ScreenQR &screen, const QString &file)
    {
        screen.scan();
        m_extension.chooseImage(QUrl::fromLocalFile(QrFixture::sampleCode(file)));
    }
    qsizetype lookups() const { return m_env.requests(QStringLiteral("qr_read")).size(); }
    // Needs at least one lookup on record, since last() must not be called on an empty list.
    QString lastCodeSent() const
    {
        return ScreenEnv::queryItem(m_env.requests(QStringLiteral("qr_read")).last(), QStringLiteral("qr"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_extension.setCameraAllowed(false);
        QrFixture::useSampleCatalogue(m_env);
        QString error;
        QVERIFY2(m_env.start(&error), qPrintable(error));
    }
    // Restores the connection and clears faults before each test and data row, so a test may leave
    // them changed, even when it fails halfway.
    void init()
    {
        m_env.online = true;
        m_env.server->clearFaults();
    }

    // Each outcome of a scanned code, from the sample images.
    void scannedOutcomes_data()
    {
        // Empty alert, url or openedId fields mean that the matching signal must not appear. The
        // node flag says where the id is found: inside "qr_object" for a node, at the top of the
        // reply for a source.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("openedId"); // the reply's id, or "qr_object" id
        QTest::addColumn<bool>("node");
        QTest::newRow("source") << "mvk-111.png"
                                << ""
                                << ""
                                << "111" << false;
        QTest::newRow("catalogue node") << "mvk-seri.png"
                                        << ""
                                        << ""
                                        << "11" << true;
        QTest::newRow("web page") << "mvk-web.png"
                                  << ""
                                  << "/files/sayfalar/karekod-web.html"
                                  << "" << false;
        QTest::newRow("error")
            << "mvk-hata.png"
            << "Bu karekodun süresi dolmuştur. Lütfen kitabının yeni baskısındaki karekodu tara."
            << ""
            << "" << false;
        QTest::newRow("error and web page: the error only") << "mvk-cift.png"
                                                            << "Bu karekod artık kullanılmıyor."
                                                            << ""
                                                            << "" << false;
        QTest::newRow("unknown code")
            << "mvk-yok.png"
            << "Bu kod ile eşleşen bir içerik bulunamadı. Kodu kontrol edip tekrar dene."
            << ""
            << "" << false;
    }
    void scannedOutcomes()
    {
        QFETCH(QString, file);
        QFETCH(QString, alert);
        QFETCH(QString, url);
        QFETCH(QString, openedId);
        QFETCH(bool, node);
        auto screen = makeScreen();
        QSignalSpy alerts(screen.get(), &ScreenQR::alertRequested);
        QSignalSpy urls(screen.get(), &ScreenQR::openUrlRequested);
        QSignalSpy opened(screen.get(), &ScreenQR::open);
        QSignalSpy paths(screen.get(), &ScreenQR::treePathSet);
        QSignalSpy loading(screen.get(), &ScreenQR::loadingRequested);

        scanImage(*screen, file);
        // Checked without waiting: the image must be decoded and the lookup started before
        // chooseImage returns.
        QVERIFY(screen->busy());
        QVERIFY(settle(*screen));
        // Exactly one pair is expected, on and then off, whatever the outcome. A missing second
        // signal would leave the overlay up.
        QCOMPARE(loading.size(), 2);
        QCOMPARE(loading.at(0).first().toBool(), true);
        QCOMPARE(loading.at(1).first().toBool(), false);
        // The sample images are named after their codes, so the expected code comes from the file
        // name: "mvk-111.png" gives "MVK-111".
        QCOMPARE(lastCodeSent(), QFileInfo(file).completeBaseName().toUpper());

        QCOMPARE(alerts.size(), alert.isEmpty() ? 0 : 1);
        if (!alert.isEmpty())
            QCOMPARE(alerts.first().first().toString(), alert);
        QCOMPARE(urls.size(), url.isEmpty() ? 0 : 1);
        if (!url.isEmpty())
            QCOMPARE(urls.first().first().toUrl().toString(), m_env.server->host() + url);
        QCOMPARE(opened.size(), openedId.isEmpty() ? 0 : 1);
        if (!openedId.isEmpty()) {
            const QJsonObject reply = opened.first().first().toJsonObject();
            // Must hold in both directions: a node reply carries the key and a source reply does
            // not.
            QCOMPARE(reply.contains(QStringLiteral("qr_object")), node);
            const QJsonObject source = node ? reply.value(QStringLiteral("qr_object")).toObject() : reply;
            QCOMPARE(QString::number(source.value(QStringLiteral("id")).toInt()), openedId);
        }
        // Only a source opened from a code sets the tree path: itself under the top.
        QCOMPARE(paths.size(), (!openedId.isEmpty() && !node) ? 1 : 0);
        if (!paths.isEmpty()) {
            const QJsonArray path = paths.first().first().toJsonArray();
            QCOMPARE(path.size(), 1);
            const QJsonObject entry = path.first().toObject();
            QCOMPARE(entry.value(QStringLiteral("id")).toInt(), 111);
            QCOMPARE(entry.value(QStringLiteral("pid")).toString(), QStringLiteral("-1"));
            QCOMPARE(entry.value(QStringLiteral("nm")).toString(),
                     QStringLiteral("1. Ünite: Çarpanlar ve Katlar"));
            QCOMPARE(entry.value(QStringLiteral("status")).toBool(), true);
        }
    }

    // A typed code goes exactly as typed; an error keeps the field, any other outcome empties it.
    void typedCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("error keeps the text") << "MVK-HATA" << true;
        // Spaces count as a code on this screen; only a truly empty field is held back, as
        // emptyFieldSendsNothing checks.
        QTest::newRow("only spaces are sent") << "   " << true;
        // Shows that neither trimming nor upper-casing happens before sending, and that the lookup
        // still succeeds, since the field is emptied.
        QTest::newRow("lower case with spaces, a web page") << " mvk-web " << false;
        QTest::newRow("a source empties the field") << "MVK-111" << false;
    }
    void typedCodes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, kept);
        auto screen = makeScreen();
        screen->setCode(typed);
        const qsizetype before = lookups();
        screen->submit();
        QVERIFY(settle(*screen));
        // Exactly one more request proves that the code was sent, so the next check reads this
        // lookup and not one left by an earlier row.
        QCOMPARE(lookups(), before + 1);
        QCOMPARE(lastCodeSent(), typed);
        QCOMPARE(screen->code(), kept ? typed : QString());
    }

    void emptyFieldSendsNothing()
    {
        auto screen = makeScreen();
        const qsizetype before = lookups();
        QSignalSpy loading(screen.get(), &ScreenQR::loadingRequested);
        screen->submit();
        // Checked directly after submit, without waiting, so the screen must not even start a
        // lookup.
        QVERIFY(!screen->busy());
        QVERIFY(loading.isEmpty());
        QCOMPARE(lookups(), before);
    }

    // Without a connection a scanned code is not sent; a typed one is, and fails on its own.
    void noConnection()
    {
        auto screen = makeScreen();
        QSignalSpy alerts(screen.get(), &ScreenQR::alertRequested);
        m_env.online = false;
        const qsizetype before = lookups();
        scanImage(*screen, QStringLiteral("mvk-111.png"));
        // The scanned code is refused at once, which is why no waiting comes before the alert is
        // checked.
        QVERIFY(!screen->busy());
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().first().toString(), Texts::ALERT_CONNECTION);
        QCOMPARE(lookups(), before);

        screen->setCode(QStringLiteral("MVK-111"));
        screen->submit();
        // Being busy shows that the typed code was accepted for sending. The test ends here, so
        // the screen is destroyed while that lookup is still pending.
        QVERIFY(screen->busy());
    }

    void failedLookup_data()
    {
        // The fault travels through the data table as an int and is cast back to the enum where it
        // is set.
        QTest::addColumn<int>("fault");
        QTest::newRow("no JSON") << int(ContentServer::Garbage);
        QTest::newRow("connection dropped") << int(ContentServer::Drop);
    }
    void failedLookup()
    {
        QFETCH(int, fault);
        auto screen = makeScreen();
        QSignalSpy alerts(screen.get(), &ScreenQR::alertRequested);
        QSignalSpy loading(screen.get(), &ScreenQR::loadingRequested);
        QSignalSpy opened(screen.get(), &ScreenQR::open);
        QVERIFY(m_env.server->setFault(QStringLiteral("qr_read"), ContentServer::Fault(fault)));
        screen->setCode(QStringLiteral("MVK-111"));
        screen->submit();
        QVERIFY(settle(*screen));
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().first().toString(), Texts::ALERT_ERROR);
        QCOMPARE(loading.last().first().toBool(), false);
        QVERIFY(opened.isEmpty());
        // A failed lookup keeps the typed code, as an error reply does, so it can be submitted
        // again without retyping.
        QCOMPARE(screen->code(), QStringLiteral("MVK-111"));
    }

    // Replies that are none of the outcomes cannot be opened.
    void malformedReplies_data()
    {
        // All the bodies are valid JSON, so these rows test the shape check and not the parser:
        // two are not objects, one lacks id and name, and one has an array where the node object
        // belongs.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("no id or name") << QByteArray("{\"status\":true}");
        QTest::newRow("node of the wrong shape") << QByteArray("{\"qr_object\":[1]}");
    }
    void malformedReplies()
    {
        QFETCH(QByteArray, body);
        auto screen = makeScreen();
        QSignalSpy alerts(screen.get(), &ScreenQR::alertRequested);
        QSignalSpy opened(screen.get(), &ScreenQR::open);
        QVERIFY(m_env.server->setReply(QStringLiteral("qr_read"), body));
        screen->setCode(QStringLiteral("MVK-111"));
        screen->submit();
        QVERIFY(settle(*screen));
        // The normal reply is put back before the outcome is compared, so a failed comparison
        // cannot leave the malformed body in place for later tests.
        QVERIFY(m_env.server->restoreReply(QStringLiteral("qr_read")));
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().first().toString(), Texts::ALERT_ERROR);
        QVERIFY(opened.isEmpty());
    }

    // A second lookup drops the first: only its outcome counts.
    void newLookupDropsRunningOne()
    {
        auto screen = makeScreen();
        QSignalSpy urls(screen.get(), &ScreenQR::openUrlRequested);
        QSignalSpy opened(screen.get(), &ScreenQR::open);
        // Keeps the first lookup running while the second is submitted. The wait at the end, 2500
        // ms, is longer than the 1500 set here, so a late reply to the first would still be
        // noticed.
        QVERIFY(m_env.server->setFault(QStringLiteral("qr_read"), ContentServer::Delay, 1500, 1));
        screen->setCode(QStringLiteral("MVK-111"));
        screen->submit();
        screen->setCode(QStringLiteral("MVK-WEB"));
        screen->submit();
        QVERIFY(settle(*screen));
        // The web page belongs to the second code. The first, MVK-111, would have emitted open
        // instead, so the two spies tell the lookups apart.
        QCOMPARE(urls.size(), 1);
        // The dropped reply would arrive within its delay; it is never acted on.
        QVERIFY(!opened.wait(2500));
        QVERIFY(opened.isEmpty());
    }

    // A cancelled scan ends the subscription: the next scan's code reaches only the screen that
    // asked for it.
    void cancelledScanAndSubscriptions()
    {
        // Both screens listen to the same scanner, so a subscription left behind by the first
        // would also react to the second one's code.
        auto first = makeScreen();
        auto second = makeScreen();
        QSignalSpy firstAlerts(first.get(), &ScreenQR::alertRequested);
        QSignalSpy secondAlerts(second.get(), &ScreenQR::alertRequested);
        const qsizetype before = lookups();
        first->scan();
        m_extension.cancelScan();
        QVERIFY(!first->busy());
        QCOMPARE(lookups(), before);

        second->scan();
        // An error code is chosen because its alert shows which screen received it.
        m_extension.chooseImage(QUrl::fromLocalFile(QrFixture::sampleCode(QStringLiteral("mvk-hata.png"))));
        QVERIFY(!first->busy());
        QVERIFY(settle(*second));
        QCOMPARE(firstAlerts.size(), 0);
        QCOMPARE(secondAlerts.size(), 1);
        // One lookup in total: the cancelled scan sent nothing, and the second scan was not looked
        // up twice.
        QCOMPARE(lookups(), before + 1);
    }
};

// The moc output is included after it because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestScreenQR)
#include "tst_screenqr.moc"
