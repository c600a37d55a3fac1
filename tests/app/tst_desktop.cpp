// The desktop as a target of its own: the window keeps its size across starts, and Qt's own texts
// (the scan's file dialog) are Turkish.

#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "device/desktopscannerextension.h"
#include "qttranslations.h"
#include "quicktree.h"
#include "screens/main.h"
#include "testpaths.h"
#include "windowsizememory.h"

#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked QML plugin, so that the linker keeps it and its types are
// registered.
Q_IMPORT_QML_PLUGIN(QORPlugin)

namespace {
// Must be the key that WindowSizeMemory itself uses: one test plants a value under it, another
// reads the result back from it.
const QString kKey = QStringLiteral("window/size");
}

class TestDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoresTheStoredSize_data();
    void restoresTheStoredSize();
    void storesThePlainWindowsSize();
    void scanFileDialogIsTurkish();
};

void TestDesktop::restoresTheStoredSize_data()
{
    // The row for a larger screen is built from this, so it holds on any display: with 1920x1080
    // available, 2320x1380 is stored and 1920x1080 expected.
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("kept") << QVariant(QSize(520, 700)) << true << QSize(520, 700);
    QTest::newRow("from a larger screen") << QVariant(screen + QSize(400, 300)) << true << screen;
    // Where nothing is restored, the expected 400x720 is simply the size the test gave the window
    // beforehand.
    QTest::newRow("too small to use") << QVariant(QSize(100, 90)) << false << QSize(400, 720);
    QTest::newRow("not a size") << QVariant(QStringLiteral("groß")) << false << QSize(400, 720);
    QTest::newRow("nothing stored") << QVariant() << false << QSize(400, 720);
}

void TestDesktop::restoresTheStoredSize()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, restored);
    QFETCH(QSize, expected);
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("qor.ini")), QSettings::IniFormat);
    // An invalid variant stands for a first start: the key stays absent instead of being written
    // with an empty value.
    if (stored.isValid())
        settings.setValue(kKey, stored);

    QWindow window;
    window.resize(400, 720);
    WindowSizeMemory memory(&window, &settings);
    // Restored before show(), so the window first appears at its final size; the comparison after
    // it retries because the platform may apply a size late.
    QCOMPARE(memory.restore(), restored);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.size(), expected);
}

void TestDesktop::storesThePlainWindowsSize()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qor.ini"));
    {
        // This block ends before the file is read again, as the QSettings destructor writes
        // pending changes to disk. Inside it, memory is declared last and so destroyed first,
        // while the window and settings it was given still exist.
        QSettings settings(file, QSettings::IniFormat);
        QWindow window;
        window.resize(400, 720);
        WindowSizeMemory memory(&window, &settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(610, 480);
        QTRY_COMPARE(memory.stored(), QSize(610, 480));
        // A size no one could use, and a full-screen one, are not kept.
        window.resize(120, 100);
        // Waits for the window itself first. The stored size is meant to stay the same, so
        // comparing it straight away would pass before the resize had been handled.
        QTRY_COMPARE(window.size(), QSize(120, 100));
        QCOMPARE(memory.stored(), QSize(610, 480));
        window.showFullScreen();
        // The same holds here: the state must have changed before an unchanged stored size proves
        // anything.
        QTRY_VERIFY(window.windowStates() & Qt::WindowFullScreen);
        QCOMPARE(memory.stored(), QSize(610, 480));
    }
    // On disk for the next start.
    QSettings again(file, QSettings::IniFormat);
    QCOMPARE(again.value(kKey).toSize(), QSize(610, 480));
}

// The scan without a camera asks for an image file: the dialog's own buttons are Qt's texts, in
// Turkish, and it offers images only.
void TestDesktop::scanFileDialogIsTurkish()
{
    AppFixture fixture(QJsonObject{{QStringLiteral("STATUS_QR_APP"), true}});
    QVERIFY(fixture.isValid());
    Composition app(
        {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
    // The translator goes in before load() creates the QML items, since they look up their texts
    // as they are created.
    QVERIFY2(QtTranslations::install(QCoreApplication::instance()), qPrintable(QtTranslations::folder()));
    app.scanView()->setCameraAllowed(false);
    QVERIFY(app.load());
    app.window()->resize(720, 900);
    QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), QStringLiteral("SCREEN_QR"), 10000);
    QVERIFY(QuickTree::settled(app));
    QVERIFY(QuickTree::click(app, QStringLiteral("qrScanButton")));

    // The dialog is a plain QObject and not an item of the visual tree, so QuickTree cannot find
    // it by name.
    QObject *dialog = app.window()->findChild<QObject *>(QStringLiteral("scanImageDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Karekod resmi seçin"));
    const QStringList filters = dialog->property("nameFilters").toStringList();
    // With a single filter there is no "all files" entry to switch to.
    QCOMPARE(filters.size(), 1);
    QVERIFY(filters[0].startsWith(QStringLiteral("Resimler (")));
    QVERIFY(filters[0].contains(QStringLiteral("*.png")));

    // What the student sees in the window: Turkish buttons, no English ones.
    QStringList shown;
    // Each try reads the texts anew, and the checks below use the list from the last one. This
    // relies on the dialog being drawn inside the app's window; a native one would leave no texts
    // in the tree.
    QTRY_VERIFY((shown = QuickTree::texts(app.window()->contentItem())).contains(QStringLiteral("İptal")));
    QVERIFY2(shown.contains(QStringLiteral("Aç")), qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY2(shown.contains(QStringLiteral("Filtre")), qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY2(!shown.contains(QStringLiteral("Open")) && !shown.contains(QStringLiteral("Cancel")) &&
                 !shown.contains(QStringLiteral("Filter")),
             qPrintable(shown.join(QLatin1Char('|'))));
    const QImage shot = app.window()->grabWindow();
    // The folder lies beside the one with the binaries; mkpath() also succeeds when it already
    // exists.
    const QString out = QDir(TestPaths::binDir()).absoluteFilePath(QStringLiteral("../screenshots"));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(shot.save(QDir(out).filePath(QStringLiteral("scan-file-dialog.png"))));

    QMetaObject::invokeMethod(dialog, "reject");
    // named() sees visible items only, so this passes once the scan view is either hidden or
    // destroyed.
    QTRY_VERIFY(!QuickTree::named(app, QStringLiteral("scanView")));
}

int main(int argc, char *argv[])
{
    return runAppSuite<TestDesktop>(argc, argv);
}
#include "tst_desktop.moc"
