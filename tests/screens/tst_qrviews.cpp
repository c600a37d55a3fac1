#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "contentserver.h"
#include "device/desktopscannerextension.h"
#include "device/qorscanner.h"
#include "device/scannerextensionfake.h"
#include "pixelprobe.h"
#include "quicktree.h"
#include "screens/main.h"
#include "screens/screenlist.h"
#include "screens/screenqr.h"
#include "screens/screenquestionlist.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

using namespace QuickTree;

// The QR start screen and the source list's QR row in the whole app, against the sample content:
// the buttons of the views reach the scanner, and each outcome shows the screen it leads to.
class TestQRViews : public QObject
{
    Q_OBJECT
    std::unique_ptr<ContentServer> m_server;
    QString m_out;

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<ContentServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_out =
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
        QVERIFY(QDir().mkpath(m_out));
    }

    // The start screen: a scanned node shows its children, back returns in one step; a typed code
    // of a source opens its question list.
    void startScreen()
    {
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), m_server->serviceBase()},
                                       {QStringLiteral("STATUS_QR_APP"), true},
                                       {QStringLiteral("STATUS_QR"), true}});
        QVERIFY(fixture.isValid());
        FakeScannerExtension scanner;
        Composition::Options options{
            fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true};
        options.scanner = &scanner;
        Composition app(options);
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_QR"), 10000);
        QVERIFY(settled(app));
        const QStringList shown = texts(current(app));
        QVERIFY(shown.contains(
            QStringLiteral("Karekod okutun veya karekodun altında bulunan kodu 'Kod Gir' alanına girin.")));
        QVERIFY(shown.contains(QStringLiteral("KAREKOD TARA")));
        QVERIFY(shown.contains(QStringLiteral("veya")));
        QVERIFY(app.window()->grabWindow().save(QDir(m_out).filePath(QStringLiteral("qr-start.png"))));

        QVERIFY(click(app, QStringLiteral("qrScanButton")));
        QTRY_VERIFY(scanner.isOpen());
        scanner.read(QStringLiteral("MVK-SERI"));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_LIST"), 10000);
        QVERIFY(settled(app));
        ScreenList *list = app.screenList();
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->model()->rowCount() == 3, 10000);
        QTRY_VERIFY(texts(current(app)).contains(QStringLiteral("2. Ünite: Üslü İfadeler")));
        // The source list offers scanning too.
        QVERIFY(named(app, QStringLiteral("qrScan")));
        QVERIFY(named(app, QStringLiteral("qrEnter")));
        list->back();
        QTRY_COMPARE(app.main()->activeScreen(), QStringLiteral("SCREEN_QR"));
        QVERIFY(settled(app));

        // A typed code: the field's text goes through the arrow button.
        app.screenQR()->setCode(QStringLiteral("MVK-111"));
        QCOMPARE(named(app, QStringLiteral("qrCodeField"))->property("text").toString(),
                 QStringLiteral("MVK-111"));
        QVERIFY(click(app, QStringLiteral("qrCodeSend")));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_QUESTION_LIST"), 10000);
        QCOMPARE(app.screenQR()->code(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(app.questionList()->model()->rowCount() > 0, 10000);
        QCOMPARE(app.questionList()->title(), QStringLiteral("1. Ünite: Çarpanlar ve Katlar"));
        // Its downloads are filed under that source alone.
        QCOMPARE(app.screenList()->mainTreePath(),
                 ScreenQR::leafTreePath(
                     QJsonObject{{QStringLiteral("id"), 111},
                                 {QStringLiteral("nm"), QStringLiteral("1. Ünite: Çarpanlar ve Katlar")}}));
    }

    // The desktop's scan view without a camera: it covers the window with the view's texts, and the
    // chosen image's code is looked up.
    void desktopScanView()
    {
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), m_server->serviceBase()},
                                       {QStringLiteral("STATUS_QR_APP"), true}});
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        app.scanView()->setCameraAllowed(false);
        QVERIFY(app.load());
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_QR"), 10000);
        QVERIFY(settled(app));
        QVERIFY(!named(app, QStringLiteral("scanView")));
        QVERIFY(click(app, QStringLiteral("qrScanButton")));
        QQuickItem *view = nullptr;
        QTRY_VERIFY((view = named(app, QStringLiteral("scanView"))) != nullptr);
        const QStringList shown = texts(view);
        QVERIFY(shown.contains(QStringLiteral("Mavikuş Yayınları")));
        QVERIFY(shown.contains(QStringLiteral("Karekodu kameraya yaklaştırın.")));
        QVERIFY(shown.contains(QStringLiteral("KAPAT")));
        QObject *dialog = app.window()->findChild<QObject *>(QStringLiteral("scanImageDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        // An image without a code: the view stays, its band says so, and the dialog asks for another.
        app.scanView()->chooseImage(QUrl::fromLocalFile(
            QDir(ContentServer::sampleContentDir()).filePath(QStringLiteral("files/kapaklar/1.png"))));
        QQuickItem *message = named(app, QStringLiteral("scanMessage"));
        QVERIFY(message);
        QCOMPARE(message->property("text").toString(),
                 QStringLiteral("Seçilen resimde karekod bulunamadı. Başka bir resim seçin."));
        QVERIFY(named(app, QStringLiteral("scanView")));
        QTRY_VERIFY(dialog->property("visible").toBool());
        const QImage noCode = app.window()->grabWindow();
        QVERIFY(noCode.save(QDir(m_out).filePath(QStringLiteral("scan-no-code.png"))));
        QVERIFY(PixelProbe::shareNear(noCode, PixelProbe::textRectOf(message, noCode), Qt::white, 60) > 0.05);
        app.scanView()->chooseImage(
            QUrl::fromLocalFile(QDir(ContentServer::sampleContentDir())
                                    .filePath(QStringLiteral("files/karekodlar/mvk-hata.png"))));
        QTRY_VERIFY(!named(app, QStringLiteral("scanView")));
        const QString expired = QStringLiteral(
            "Bu karekodun süresi dolmuştur. Lütfen kitabının yeni baskısındaki karekodu tara.");
        QTRY_COMPARE_WITH_TIMEOUT(alertTexts(app.window()->contentItem()).count(expired), 1, 10000);

        // "KAPAT" ends a scan without a lookup.
        QVERIFY(click(app, QStringLiteral("qrScanButton")));
        QTRY_VERIFY(named(app, QStringLiteral("scanView")));
        QVERIFY(click(app, QStringLiteral("scanCancel")));
        QTRY_VERIFY(!named(app, QStringLiteral("scanView")));
        QVERIFY(!app.screenQR()->busy());
        QCOMPARE(app.main()->activeScreen(), QStringLiteral("SCREEN_QR"));
    }

    // Camera refused: the scanner's alert is shown by the main controller.
    void refusedCameraAlert()
    {
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), m_server->serviceBase()},
                                       {QStringLiteral("STATUS_QR_APP"), true}});
        QVERIFY(fixture.isValid());
        FakeScannerExtension scanner(QStringLiteral("denied"));
        Composition::Options options{
            fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true};
        options.scanner = &scanner;
        Composition app(options);
        QVERIFY(app.load());
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_QR"), 10000);
        QVERIFY(settled(app));
        // The start check may bring an alert of its own at any time: count only the scanner's.
        const QString refused =
            QStringLiteral("Kamera izni karekod okuma için gereklidir. Lütfen ayarlardan izin verin.");
        QVERIFY(click(app, QStringLiteral("qrScanButton")));
        QTRY_COMPARE(alertTexts(app.window()->contentItem()).count(refused), 1);
        QVERIFY(scanner.started().isEmpty());
    }

    // The source list's code-entry pop-up: blank text keeps it open, a code closes it and walks in.
    void sourceListCodeEntry()
    {
        AppFixture fixture(QJsonObject{{QStringLiteral("BASE"), m_server->serviceBase()},
                                       {QStringLiteral("STATUS_QR_APP"), false},
                                       {QStringLiteral("STATUS_CODE_APP"), QStringLiteral("none")},
                                       {QStringLiteral("STATUS_QR"), true}});
        QVERIFY(fixture.isValid());
        FakeScannerExtension scanner;
        Composition::Options options{
            fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true};
        options.scanner = &scanner;
        Composition app(options);
        QVERIFY(app.load());
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_LIST"), 10000);
        ScreenList *list = app.screenList();
        QTRY_VERIFY_WITH_TIMEOUT(!list->busy() && list->model()->rowCount() > 0, 10000);
        QVERIFY(texts(current(app)).contains(QStringLiteral("KAREKOD GİR")));

        QVERIFY(click(app, QStringLiteral("qrEnter")));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = named(app, QStringLiteral("codeEntryField"))) != nullptr);
        QVERIFY(list->codeEntryOpen());
        QVERIFY(texts(named(app, QStringLiteral("codeEntryBox")))
                    .contains(QStringLiteral("Karekodun altında bulunan kodu 'Kod Gir' alanına girin.")));
        // The pop-up's entry transition has ended once every item above the field is fully shown.
        const auto shownFully = [field] {
            for (QQuickItem *item = field; item; item = item->parentItem()) {
                if (item->opacity() < 1 || item->scale() < 1)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(shownFully());
        const QImage shot = app.window()->grabWindow();
        QVERIFY(shot.save(QDir(m_out).filePath(QStringLiteral("qr-code-entry.png"))));
        // Around the rounded card's white only its shadow on the dimmed screen: no square frame.
        QQuickItem *box = named(app, QStringLiteral("codeEntryBox"));
        const qreal dpr = shot.devicePixelRatio();
        const int white = PixelProbe::countOutsideCorners(
            PixelProbe::rectOf(box, shot), qRound(5 * dpr), qRound(14 * dpr),
            [&](int x, int y) { return PixelProbe::near(shot.pixelColor(x, y), Qt::white, 12); });
        QCOMPARE(white, 0);
        field->setProperty("text", QStringLiteral("   "));
        QVERIFY(click(app, QStringLiteral("codeEntrySend")));
        QVERIFY(list->codeEntryOpen());
        QVERIFY(named(app, QStringLiteral("codeEntryField")));
        // The back action closes only the pop-up.
        list->back();
        QTRY_VERIFY(!named(app, QStringLiteral("codeEntryField")));
        QVERIFY(!list->codeEntryOpen());

        QVERIFY(click(app, QStringLiteral("qrEnter")));
        QTRY_VERIFY((field = named(app, QStringLiteral("codeEntryField"))) != nullptr);
        field->setProperty("text", QStringLiteral(" mvk-seri "));
        QVERIFY(click(app, QStringLiteral("codeEntrySend")));
        QTRY_VERIFY(!named(app, QStringLiteral("codeEntryField")));
        QTRY_VERIFY_WITH_TIMEOUT(texts(current(app)).contains(QStringLiteral("2. Ünite: Üslü İfadeler")),
                                 10000);
        QVERIFY(list->backVisible());

        // "KAREKOD TARA" starts the scanner; a cancelled scan changes nothing.
        QVERIFY(click(app, QStringLiteral("qrScan")));
        QTRY_VERIFY(scanner.isOpen());
        scanner.cancel();
        QCOMPARE(list->model()->rowCount(), 3);
    }
};

int main(int argc, char *argv[])
{
    return runAppSuite<TestQRViews>(argc, argv);
}
#include "tst_qrviews.moc"
