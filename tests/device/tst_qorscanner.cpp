/*
 * Checks QR decoding and the scan sequence around it, from still images up to camera frames. The
 * decoding tests hand stored or freshly made images to QRDecoder and compare the text. The
 * sequence tests drive QORScanner through a fake extension that plays the system's part, then
 * through the desktop extension with its camera switched off. In both, a scan goes from scan() to
 * the extension's view and comes back as a complete or cancel signal, with an alert where the
 * camera is refused. The publisher set once at the start is shared by the tests that look at the
 * view's heading.
 */
#include "config/server.h"
#include "config/texts.h"
#include "device/desktopscannerextension.h"
#include "device/qorscanner.h"
#include "device/qrdecoder.h"
#include "device/scannerextensionfake.h"
#include "testpaths.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <qrencode.h>

namespace {
// Joins the name to the sample folder in the source tree, so the tests read the checked-out files
// and need that tree at run time.
QString sampleCode(const QString &name)
{
    return QDir(TestPaths::sourceDir())
        .filePath(QStringLiteral("tools/content-server/sample-content/files/karekodlar/") + name);
}

// A QR image made with libqrencode: modules of `scale` pixels, a quiet zone of four modules.
QImage encode(const QByteArray &text, int scale = 6)
{
    // Version 0 lets libqrencode pick the smallest symbol that holds the text. The input is read
    // up to its first NUL byte. The result belongs to the caller, hence the QRcode_free below;
    // null means the text could not be encoded and becomes a null image.
    QRcode *code = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    // Four quiet modules on each of two sides give the 8. "MVK-111" fits the smallest symbol, 21
    // modules wide, so at scale 6 the side is (21 + 8) * 6 = 174 pixels.
    const int side = (code->width + 8) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of each byte is the module's colour; the other bits describe its
            // role in the symbol and must be masked off. The offset of 4 skips the quiet zone:
            // module (0, 0) at scale 6 starts at pixel (24, 24).
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + 4) * scale, (y + 4) * scale, scale, scale, Qt::black);
        }
    }
    // Painting ends before the image is returned, so no painter is still active on it when it
    // changes hands.
    painter.end();
    QRcode_free(code);
    return image;
}

// Copies an image into a video frame as a camera would deliver it. A frame that cannot be mapped
// for writing comes back as an empty one.
QVideoFrame frameOf(const QImage &image)
{
    // The same byte order on both sides lets the rows be copied as they are, four bytes per pixel.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QVideoFrame frame(QVideoFrameFormat(rgba.size(), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Rows are copied one by one because the frame may pad its lines: a 320-pixel row has 1280
    // bytes, but bytesPerLine may be larger. One copy of the whole block would then skew the
    // picture.
    for (int y = 0; y < rgba.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgba.constScanLine(y), size_t(rgba.width()) * 4);
    // The frame has to be unmapped before a reader can map it; the pointer from bits() is invalid
    // from here on.
    frame.unmap();
    return frame;
}
} // namespace

// Qt Test runs the slots in the order they are declared and calls a test once per row of the slot
// with the same name plus "_data". The class has no fields, so tests share nothing but the static
// Server settings.
class TestQORScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Defaults come first, so that the publisher set next is not wiped out. viewOptions and
        // desktopImageFile expect this publisher name as the heading.
        Server::resetDefaults();
        Server::setPublisher(
            QJsonObject{{QStringLiteral("PUBLISHER"), QStringLiteral("Mavikuş Yayınları")},
                        {QStringLiteral("BASE"), QStringLiteral("http://127.0.0.1:1/x?ver=3")}},
            QString(), QStringLiteral("1"));
    }

    void decodesSampleCodes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("leaf") << "mvk-111.png"
                              << "MVK-111";
        QTest::newRow("node") << "mvk-seri.png"
                              << "MVK-SERI";
        QTest::newRow("web") << "mvk-web.png"
                             << "MVK-WEB";
        // Row names such as "error" and "unknown" do not stand for a failed decode: this image too
        // has to give its text.
        QTest::newRow("error") << "mvk-hata.png"
                               << "MVK-HATA";
        QTest::newRow("both") << "mvk-cift.png"
                              << "MVK-CIFT";
        QTest::newRow("unknown") << "mvk-yok.png"
                                 << "MVK-YOK";
    }
    void decodesSampleCodes()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QCOMPARE(QRDecoder::decodeFile(sampleCode(file)), text);
    }

    // Printed codes arrive turned, small, huge, in colour and as UTF-8 text.
    void decodesMadeImages_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("turn");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("plain") << QByteArray("MVK-111") << 6 << 0 << false;
        QTest::newRow("turkish") << QByteArray("Çarpanlar ve Katlar ğüşıöç") << 5 << 0 << false;
        QTest::newRow("turned") << QByteArray("MVK-SERI") << 6 << 90 << false;
        QTest::newRow("upside down") << QByteArray("MVK-SERI") << 6 << 180 << false;
        QTest::newRow("tiny modules") << QByteArray("MVK-WEB") << 2 << 0 << false;
        // Eight bytes still fit the 21-module symbol, so the image is (21 + 8) * 120 = 3480 pixels
        // wide.
        QTest::newRow("larger than the decode size") << QByteArray("MVK-HATA") << 120 << 0 << false;
        QTest::newRow("transparent paper") << QByteArray("MVK-CIFT") << 6 << 0 << true;
    }
    void decodesMadeImages()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, scale);
        QFETCH(int, turn);
        QFETCH(bool, alpha);
        QImage image = encode(text, scale);
        QVERIFY(!image.isNull());
        if (turn)
            image = image.transformed(QTransform().rotate(turn));
        if (alpha) {
            // Black modules on a see-through background.
            QImage clear(image.size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, so it is filled before single ones are set.
            // Qt::transparent is black with alpha 0, so paper and modules differ in alpha alone: a
            // decoder that ignored alpha would see a uniformly black image.
            clear.fill(Qt::transparent);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        clear.setPixel(x, y, qRgba(0, 0, 0, 255));
            image = clear;
        }
        QCOMPARE(QRDecoder::decode(image), QString::fromUtf8(text));
    }

    // Whatever the reason for finding nothing, the answer is an empty string: no code in the
    // image, a null image, a damaged file or a missing one. QCOMPARE treats null and empty strings
    // as equal, so callers should test with isEmpty().
    void readsNothingFromOtherImages()
    {
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QCOMPARE(QRDecoder::decode(blank), QString());
        QCOMPARE(QRDecoder::decode(QImage()), QString());
        QTemporaryDir dir;
        const QString broken = dir.filePath(QStringLiteral("broken.png"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The correct PNG signature makes the file look like an image, and the filler after it
        // makes reading fail, which is a different path from a missing file.
        f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x'));
        f.close();
        QCOMPARE(QRDecoder::decodeFile(broken), QString());
        QCOMPARE(QRDecoder::decodeFile(dir.filePath(QStringLiteral("missing.png"))), QString());
    }

    void viewOptions()
    {
        const ScanOptions o = QORScanner::options();
        // The heading comes from the publisher set in initTestCase; the other values are fixed in
        // options(). Colours are plain 0xRRGGBB without an alpha part.
        QVERIFY(o.qrOnly);
        QCOMPARE(o.heading, QStringLiteral("Mavikuş Yayınları"));
        QCOMPARE(o.message, QStringLiteral("Karekodu kameraya yaklaştırın."));
        QCOMPARE(o.cancelLabel, QStringLiteral("KAPAT"));
        QCOMPARE(o.color, 0xDF5D3Au);
        QCOMPARE(o.textColor, 0xFFFFFFu);
        QVERIFY(o.singleResult);
        QVERIFY(o.rearCamera);
        QCOMPARE(o.refocusInterval, 0);
        QVERIFY(o.autoTorch);
    }

    // The camera question and the view's end, for each state the system may report.
    void scanSequence_data()
    {
        // A row reads as: what the system says, what the user answers, the platform, whether the
        // view starts and how it ends, then the expected outcome. viewEnd matters only while a
        // view is open, so rows without one leave it empty.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("answer"); // empty: no question asked
        QTest::addColumn<QString>("os");
        QTest::addColumn<int>("api");
        QTest::addColumn<bool>("viewStarts");
        QTest::addColumn<QString>("viewEnd"); // "read", "cancel", "fail"
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("viewOpened");
        QTest::addColumn<QString>("result"); // "complete", "cancel", "none"
        QTest::addColumn<bool>("alert");

        QTest::newRow("authorised, code read")
            << "authorised"
            << ""
            << "" << 0 << true << "read" << false << true << "complete" << false;
        QTest::newRow("authorised, user cancels")
            << "authorised"
            << ""
            << "" << 0 << true << "cancel" << false << true << "cancel" << false;
        QTest::newRow("authorised, scanner error")
            << "authorised"
            << ""
            << "" << 0 << true << "fail" << false << true << "cancel" << false;
        // The attempt to start counts as opened although it fails. The scanner has to turn that
        // failure into a cancel, or its caller would wait for a result that cannot come.
        QTest::newRow("authorised, view not started")
            << "authorised"
            << ""
            << "" << 0 << false << "" << false << true << "cancel" << false;
        QTest::newRow("denied") << "denied"
                                << ""
                                << "" << 0 << true << "" << false << false << "cancel" << true;
        QTest::newRow("restricted") << "restricted"
                                    << ""
                                    << "ios" << 0 << true << "" << false << false << "cancel" << true;
        QTest::newRow("unknown") << "unknown"
                                 << ""
                                 << "android" << 30 << true << "" << false << false << "cancel" << true;
        QTest::newRow("asked, allowed")
            << "not_determined"
            << "authorised"
            << "ios" << 0 << true << "read" << true << true << "complete" << false;
        QTest::newRow("asked, refused") << "not_determined"
                                        << "denied"
                                        << "android" << 30 << true << "" << true << false << "cancel" << true;
        // A status of "should_explain" leads to the question just as "not_determined" does. Level
        // 32 is the last one below the limit, so the refusal still ends the scan with an alert.
        QTest::newRow("explain first, then restricted")
            << "should_explain"
            << "restricted"
            << "android" << 32 << true << "" << true << false << "cancel" << true;
        QTest::newRow("asked, explain needed")
            << "not_determined"
            << "should_explain"
            << "android" << 30 << true << "" << true << false << "cancel" << true;
        // An answer that decides nothing ends the scan silently: no complete, no cancel and no
        // alert. Callers cannot count on a signal for each scan; isScanning() is false afterwards
        // all the same.
        QTest::newRow("asked, undecided answer")
            << "not_determined"
            << "not_determined"
            << "ios" << 0 << true << "" << true << false << "none" << false;
        // From API level 33 the view opens whatever the answer.
        QTest::newRow("api 33, refused, then cancelled")
            << "not_determined"
            << "denied"
            << "android" << 33 << true << "cancel" << true << true << "cancel" << false;
        QTest::newRow("api 33, undecided, code read")
            << "should_explain"
            << "unknown"
            << "android" << 34 << true << "read" << true << true << "complete" << false;
    }
    void scanSequence()
    {
        QFETCH(QString, status);
        QFETCH(QString, answer);
        QFETCH(QString, os);
        QFETCH(int, api);
        QFETCH(bool, viewStarts);
        QFETCH(QString, viewEnd);
        QFETCH(bool, asked);
        QFETCH(bool, viewOpened);
        QFETCH(QString, result);
        QFETCH(bool, alert);

        // The extension is declared before the scanner, so it is destroyed after it and the
        // scanner's pointer stays valid.
        FakeScannerExtension extension(status);
        extension.setStartWorks(viewStarts);
        // Platform and API level are passed in, so the Android and iOS rules can be tested on any
        // host.
        QORScanner scanner(&extension, {os, api});
        // The spies are attached before scan() because the outcome may arrive during that call: a
        // "denied" row is checked without running an event loop.
        QSignalSpy complete(&scanner, &QORScanner::complete);
        QSignalSpy cancel(&scanner, &QORScanner::cancel);
        QSignalSpy alerts(&scanner, &QORScanner::alertRequested);

        scanner.scan();
        QCOMPARE(extension.accessRequests(), asked ? 1 : 0);
        if (asked) {
            // While the question is open no view may have started; only the answer decides.
            QCOMPARE(extension.started().size(), 0);
            extension.answer(answer);
        }
        QCOMPARE(extension.started().size(), viewOpened ? 1 : 0);
        // False for rows whose view failed to start or was not opened, so the last branch below is
        // reached by "fail" alone.
        if (extension.isOpen()) {
            if (viewEnd == QLatin1String("read"))
                extension.read(QStringLiteral("MVK-111"));
            else if (viewEnd == QLatin1String("cancel"))
                extension.cancel();
            else
                extension.fail();
        }
        // Exact counts, so a doubled signal fails as well as a missing one. A result of "none"
        // expects zero of both.
        QCOMPARE(complete.size(), result == QLatin1String("complete") ? 1 : 0);
        QCOMPARE(cancel.size(), result == QLatin1String("cancel") ? 1 : 0);
        if (!complete.isEmpty())
            QCOMPARE(complete.first().first().toString(), QStringLiteral("MVK-111"));
        QCOMPARE(alerts.size(), alert ? 1 : 0);
        if (alert)
            QCOMPARE(alerts.first().first().toString(), Texts::PERMISSION_QR);
        // The sequence is over: the next scan starts afresh.
        QVERIFY(!scanner.isScanning());
    }

    // Reports of a view that is not ours, and a second tap while a scan runs, change nothing.
    void strayReportsAndDoubleStart()
    {
        FakeScannerExtension extension(QStringLiteral("authorised"));
        QORScanner scanner(&extension, {});
        QSignalSpy complete(&scanner, &QORScanner::complete);
        QSignalSpy cancel(&scanner, &QORScanner::cancel);
        // The signals are emitted directly, past the fake's own read() and cancel(), to imitate
        // reports that arrive when no scan is running.
        Q_EMIT extension.codeFound(QStringLiteral("X"));
        Q_EMIT extension.cancelled();
        QCOMPARE(complete.size() + cancel.size(), 0);

        scanner.scan();
        scanner.scan();
        QCOMPARE(extension.started().size(), 1);
        extension.read(QStringLiteral("MVK-WEB"));
        // The scan has ended with "MVK-WEB"; a further report must not deliver a second result.
        Q_EMIT extension.codeFound(QStringLiteral("late"));
        QCOMPARE(complete.size(), 1);
        QCOMPARE(cancel.size(), 0);
        // A late answer to a question nobody asked is no scan either.
        extension.answer(QStringLiteral("authorised"));
        QCOMPARE(extension.started().size(), 1);
    }

    // The desktop's scanner without a camera: the chosen image file gives the code.
    void desktopImageFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("result");
        QTest::newRow("code image") << sampleCode(QStringLiteral("mvk-seri.png")) << "MVK-SERI";
        QTest::newRow("image without a code")
            << QDir(TestPaths::sourceDir())
                   .filePath(QStringLiteral("tools/content-server/sample-content/files/kapaklar/1.png"))
            << "";
        // A file that cannot be read is handled like an image without a code, so the user can
        // choose another.
        QTest::newRow("missing file") << "/nonexistent/none.png"
                                      << "";
    }
    void desktopImageFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, result);
        DesktopScannerExtension extension;
        // Without the camera the view takes image files, whatever hardware the test machine has.
        extension.setCameraAllowed(false);
        QORScanner scanner(&extension, {});
        QSignalSpy complete(&scanner, &QORScanner::complete);
        QSignalSpy cancel(&scanner, &QORScanner::cancel);
        scanner.scan();
        QVERIFY(extension.active());
        QVERIFY(!extension.cameraMode());
        QCOMPARE(extension.heading(), Server::PUBLISHER);
        QCOMPARE(extension.color(), 0xDF5D3Au);
        // The results are checked straight after this call with no waiting, so chooseImage has to
        // decode and emit its signals before it returns.
        extension.chooseImage(QUrl::fromLocalFile(file));
        if (result.isEmpty()) {
            // No code: the view stays, says so, and waits for another image or "KAPAT".
            QVERIFY(extension.active());
            QCOMPARE(extension.notice(), Texts::SCAN_NO_CODE);
            QCOMPARE(complete.size(), 0);
            QCOMPARE(cancel.size(), 0);
            // The second image goes to the same view without another scan(): success clears the
            // notice, closes the view and gives the one complete.
            extension.chooseImage(QUrl::fromLocalFile(sampleCode(QStringLiteral("mvk-seri.png"))));
            QVERIFY(!extension.active());
            QVERIFY(extension.notice().isEmpty());
            QCOMPARE(complete.size(), 1);
            QCOMPARE(cancel.size(), 0);
        } else {
            QVERIFY(!extension.active());
            QCOMPARE(cancel.size(), 0);
            QCOMPARE(complete.size(), 1);
            QCOMPARE(complete.first().first().toString(), result);
        }
    }

    void desktopCancelAndAccess()
    {
        DesktopScannerExtension extension;
        extension.setCameraAllowed(false);
        QSignalSpy answered(&extension, &ScannerExtension::authorisationChanged);
        extension.requestAccess();
        // wait() sees only signals emitted while it runs, so the answer has to come later, through
        // the event loop. An answer sent from within requestAccess() would make this time out.
        QVERIFY(answered.wait(2000));
        QCOMPARE(answered.first().first().toString(), QStringLiteral("authorised"));

        QORScanner scanner(&extension, {});
        QSignalSpy cancel(&scanner, &QORScanner::cancel);
        scanner.scan();
        // The view opened by scan() is still active, so a direct start is refused and leaves the
        // running scan as it is.
        QVERIFY(!extension.startScan(QORScanner::options())); // one view at a time
        extension.cancelScan();
        QCOMPARE(cancel.size(), 1);
        QVERIFY(!extension.active());
        // Nothing is open any more: a chosen image reads nothing.
        extension.chooseImage(QUrl::fromLocalFile(sampleCode(QStringLiteral("mvk-111.png"))));
        QCOMPARE(cancel.size(), 1);
    }

    // Camera frames: frames without a code keep the view open, the first with one ends it.
    void desktopFrames()
    {
        DesktopScannerExtension extension;
        extension.setCameraAllowed(false);
        // The extension is driven without a QORScanner here, so the test watches its codeFound
        // signal rather than complete.
        QVERIFY(extension.startScan(QORScanner::options()));
        QSignalSpy found(&extension, &ScannerExtension::codeFound);
        QImage blank(320, 240, QImage::Format_RGB32);
        blank.fill(Qt::gray);
        extension.decodeFrame(frameOf(blank));
        QVERIFY(extension.active());
        QVERIFY(found.isEmpty());
        // Frames come faster than they are decoded; the next decode waits its turn.
        QImage framed(640, 480, QImage::Format_RGB32);
        framed.fill(Qt::gray);
        QPainter p(&framed);
        // The 174-pixel code covers x 160 to 333 and y 60 to 233, well inside the frame, and
        // brings its white quiet zone along on the grey ground.
        p.drawImage(160, 60, encode("MVK-111", 6));
        p.end();
        // The comma expression hands in the frame again at each poll before it looks for a result.
        // A single call would not do, since a frame that arrives while another is being decoded
        // may be dropped.
        QTRY_VERIFY_WITH_TIMEOUT((extension.decodeFrame(frameOf(framed)), !found.isEmpty()), 3000);
        QCOMPARE(found.first().first().toString(), QStringLiteral("MVK-111"));
        QVERIFY(!extension.active());
    }
};

// Supplies main() with an application object, whose event loop the waiting tests need. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestQORScanner)
#include "tst_qorscanner.moc"
