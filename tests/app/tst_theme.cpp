/*
 * Checks the theme's text formats, fonts, icons, textures, cut-out insets and entry band colour,
 * then the spinner. The theme tests build their own QORTheme, so a loaded state does not carry
 * from one test to the next. What they share is the ContentScale factor, which decides the texture
 * a theme hands out and has to be set before one is asked for. The spinner is checked twice: the
 * painted ring by its mask and pixels, and the QML control by its properties on a stepped clock.
 */
#include "config/contentscale.h"
#include "controls/spinnerring.h"
#include "steppeddriver.h"
#include "testpaths.h"
#include "theme/icontable.h"
#include "theme/qortheme.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>

Q_IMPORT_QML_PLUGIN(QORPlugin)

using namespace Qt::StringLiterals;

class TestTheme : public QObject
{
    Q_OBJECT

    static QString sampleInstall() { return TestPaths::binDir(); }

    // The share of the ring's pixels that the mask lets through.
    static double visibleShare(qreal value)
    {
        // Sums the alpha of the painted ring and divides it by the sum for value 1, so 0.25 means
        // that a quarter of the ring is painted. Partly covered pixels count by their weight,
        // where counting pixels would round them up.
        SpinnerRing ring;
        ring.setSize(QSizeF(ring.diameter() * 3, ring.diameter() * 3));
        auto draw = [&](qreal v) {
            ring.setValue(v);
            QImage image(ring.size().toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            ring.paint(&p);
            p.end();
            qint64 alpha = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    alpha += qAlpha(image.pixel(x, y));
            return double(alpha);
        };
        const double whole = draw(1);
        // A ring that paints nothing gives 0 instead of a division by zero, and so fails the
        // spinnerMask rows, whose values start at 0.1.
        return whole > 0 ? draw(value) / whole : 0;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so a factor set by
    // texturesByScale or cutout does not leak into the next test.
    void init() { ContentScale::setFactor(1); }

    void textFormatDefaults()
    {
        QORTheme theme(sampleInstall());
        const TextFormat f = theme.createTextFormat();
        QCOMPARE(f.font.family(), u"Quicksand"_s);
        QCOMPARE(f.size, 14);
        QCOMPARE(f.font.pixelSize(), 14);
        QCOMPARE(f.color, QColor(0x424242));
        QCOMPARE(f.horizontalAlignment, int(Qt::AlignLeft));
        QCOMPARE(f.verticalAlignment, int(Qt::AlignTop));
        QVERIFY(!f.font.bold());
        QCOMPARE(f.font.capitalization(), QFont::MixedCase);
        const TextFormat bold =
            theme.createTextFormat(QColor(0xFAFAFA), u"xlarge"_s, Qt::AlignHCenter, Qt::AlignVCenter, true);
        QCOMPARE(bold.size, 20);
        QVERIFY(bold.font.bold());
        // A size name outside the five leaves the size unset.
        QCOMPARE(theme.createTextFormat(QColor(0x424242), u"huge"_s).size, 0);
        // With 14 as the default and xlarge at 20, these complete the five named sizes.
        QCOMPARE(theme.fontSize(u"xsmall"_s), 10);
        QCOMPARE(theme.fontSize(u"small"_s), 12);
        QCOMPARE(theme.fontSize(u"large"_s), 16);
    }

    void loadsFontsAndImages()
    {
        QORTheme theme(sampleInstall());
        QSignalSpy complete(&theme, &QORTheme::loadComplete);
        QSignalSpy error(&theme, &QORTheme::loadError);
        theme.load();
        QCOMPARE(complete.count(), 0); // never from inside the call
        QVERIFY(complete.wait(5000));
        QCOMPARE(error.count(), 0);
        QVERIFY(theme.isLoaded());
        const QStringList families = QFontDatabase::families();
        QVERIFY(families.contains(u"Quicksand"_s));
        QVERIFY(families.contains(u"Material Icons"_s));
        QVERIFY(QFontDatabase::styles(u"Quicksand"_s).contains(u"Bold"_s));
        // Every icon name of the table has its glyph in the embedded font.
        const QRawFont icons(u":/qor/fonts/MaterialIcons-Regular.ttf"_s, 24);
        QVERIFY(icons.isValid());
        for (const QString &name : IconTable::names()) {
            // Tempo names stand for text such as 0.5x and not for a glyph, so they are checked for
            // a label and skip the font lookup.
            if (name.startsWith(u"tempo"_s)) {
                QVERIFY2(!IconTable::tempoLabel(name).isEmpty(), qPrintable(name));
                continue;
            }
            const QString glyph = IconTable::glyph(name);
            // The size check comes first because it guards at(0) against an empty glyph.
            QVERIFY2(glyph.size() == 1 && icons.supportsCharacter(glyph.at(0)), qPrintable(name));
        }
        QCOMPARE(IconTable::tempoLabel(u"tempo0"_s), u"0.5x"_s);
        QCOMPARE(IconTable::tempoLabel(u"tempo6"_s), u"2x"_s);
        QVERIFY(IconTable::glyph(u"nothing"_s).isEmpty());
    }

    void missingImagesFailTheLoad()
    {
        QTemporaryDir empty;
        QORTheme theme(empty.path());
        QSignalSpy complete(&theme, &QORTheme::loadComplete);
        QSignalSpy error(&theme, &QORTheme::loadError);
        theme.load();
        QVERIFY(error.wait(5000));
        QVERIFY(error.first().at(0).toString().contains(u"logo@1.png"_s));
        QCOMPARE(complete.count(), 0);
        QVERIFY(!theme.isLoaded());
    }

    void texturesByScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("modifier");
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("scale 1") << 1.0 << 1.0 << "textures/1/logo@1.png" << 160.0 << 190.0;
        QTest::newRow("scale 2") << 2.0 << 1.0 << "textures/2/logo@2.png" << 160.0 << 190.0;
        QTest::newRow("scale 1.5") << 1.5 << 1.0 << "textures/1.5/logo@1.5.png" << 160.0 << 190.0;
        // Sizes are in points, so the scale changes the file but not the 160 by 190. The modifier
        // does the reverse: 160 / 1.5 is about 106.67 and 190 / 1.5 about 126.67, still from the
        // scale 2 folder.
        QTest::newRow("modifier 1.5 shows two thirds")
            << 2.0 << 1.5 << "textures/2/logo@2.png" << 160.0 / 1.5 << 190.0 / 1.5;
    }
    void texturesByScale()
    {
        QFETCH(double, scale);
        QFETCH(double, modifier);
        QFETCH(QString, file);
        QFETCH(double, width);
        QFETCH(double, height);
        ContentScale::setFactor(scale);
        QORTheme theme(sampleInstall());
        const Texture t = theme.getTexture(u"logo"_s, modifier);
        QVERIFY(t.valid());
        QCOMPARE(t.source, QUrl::fromLocalFile(QDir(sampleInstall()).absoluteFilePath(file)));
        QVERIFY(std::abs(t.width - width) < 0.01);
        QVERIFY(std::abs(t.height - height) < 0.01);
        for (const QString &name : QORTheme::TEXTURE_NAMES)
            QVERIFY2(theme.getTexture(name).valid(), qPrintable(name));
        // Only the theme's own names: nothing outside its folder.
        QVERIFY(!theme.getTexture(u"../1/logo"_s).valid());
        QVERIFY(!theme.getTexture(u"missing"_s).valid());
    }

    void cutout_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("textureScale");
        QTest::newRow("ratio 2") << 2.0 << 2.0;
        // The textures' scale is the nearest one carried: 3, not the screen's ratio.
        QTest::newRow("ratio 2.625") << 2.625 << 3.0;
        QTest::newRow("ratio 3") << 3.0 << 3.0;
    }
    void cutout()
    {
        QFETCH(double, ratio);
        QFETCH(double, textureScale);
        // The factor and the pixel ratio differ in the 2.625 row, which shows which of them
        // converts the insets: 59 points are 154.875 device pixels, and dividing by 2.625 gives 59
        // again, while dividing by 3 would give 51.625.
        ContentScale::setFactor(textureScale);
        QORTheme none(sampleInstall());
        const Cutout c = none.cutout();
        // Without an inset source a side is NaN, meaning no cut-out, while the Zero and Real
        // fields hold 0 and can go straight into arithmetic.
        QVERIFY(std::isnan(c.top) && std::isnan(c.right) && std::isnan(c.bottom) && std::isnan(c.left));
        QCOMPARE(c.topZero + c.rightZero + c.bottomZero + c.leftZero, 0.0);
        QCOMPARE(c.topReal + c.rightReal + c.bottomReal + c.leftReal, 0.0);

        // A 59-point notch and a 34-point home bar, in device pixels.
        QMarginsF insets(0, 59 * ratio, 0, 34 * ratio);
        // The lambda holds insets by reference, so the assignment further down changes what this
        // same theme reports.
        QORTheme notch(sampleInstall(), [&]() -> std::optional<QMarginsF> { return insets; });
        notch.setPixelRatioSource([ratio] { return ratio; });
        Cutout n = notch.cutout();
        QCOMPARE(n.top, 59.0);
        QCOMPARE(n.topZero, 59.0);
        QCOMPARE(n.topReal, 59 * ratio);
        QCOMPARE(n.bottom, 34.0);
        QCOMPARE(n.bottomZero, 34.0);
        QVERIFY(std::isnan(n.left) && std::isnan(n.right));
        QCOMPARE(n.leftZero, 0.0);
        // Read afresh at each use.
        insets = QMarginsF(30 * ratio, 0, 0, 0);
        n = notch.cutout();
        QCOMPARE(n.left, 30.0);
        // A side whose inset has gone to 0 turns back to NaN and does not keep the earlier 59.
        QVERIFY(std::isnan(n.top));
    }

    void entryBand()
    {
        // The packed colour is lowered by 3500 as one number, so a borrow can cross from one
        // channel to the next: 0xDE5D3A - 0xDAC = 0xDE4F8E.
        QCOMPARE(QORTheme::bandBottom(0xDE5D3A), 0xDE4F8Eu);
        QCOMPARE(QORTheme::bandBottom(0x2E7D9A), 0x2E6FEEu);
        // Below 3500 the packed value wraps within 24 bits rather than going negative.
        QCOMPARE(QORTheme::bandBottom(0x000100), 0xFFF354u);
        QORTheme theme(sampleInstall());
        QCOMPARE(theme.bandBottomColor(0xDE5D3A), QColor(0xDE4F8E));
    }

    void spinnerMask_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("points");
        // The expected counts fit 2 + ceil(4 * value): the centre, the start corner and one more
        // point for each quarter begun. For 0.775 that is 2 + ceil(3.1) = 6, the same as for the
        // whole ring.
        QTest::newRow("smallest") << 0.1 << 3;
        QTest::newRow("quarter") << 0.25 << 3;
        QTest::newRow("half") << 0.5 << 4;
        QTest::newRow("largest") << 0.775 << 6;
        QTest::newRow("whole") << 1.0 << 6;
    }
    void spinnerMask()
    {
        QFETCH(double, value);
        QFETCH(int, points);
        const QPolygonF polygon = SpinnerRing::maskPolygon(value, QPointF(20, 20), 20);
        QCOMPARE(polygon.size(), points);
        QCOMPARE(polygon.first(), QPointF(20, 20));
        // The corners lie beyond the ring: radius / cos(pi/4).
        const QPointF start = polygon.at(1);
        // Two corners a quarter turn apart at this distance, about 28.28, are joined by an edge
        // that comes no nearer to the centre than 20, so such an edge does not cut into the ring.
        QVERIFY(std::abs(QLineF(QPointF(20, 20), start).length() - 20 / std::cos(M_PI / 4)) < 1e-9);
        // The sector starts at pi/2 (straight down on the screen).
        QVERIFY(std::abs(start.x() - 20) < 1e-9 && start.y() > 20);
        // And it shows that share of the ring.
        QVERIFY2(std::abs(visibleShare(value) - value) < 0.02,
                 qPrintable(QString::number(visibleShare(value))));
    }

    void spinnerStartsAgainFromTheBeginning()
    {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QOR\nWindow { width: 100; height: 100; visible: true\n"
                          "  property alias spinner: s\n  MaterialDesignSpinner { id: s } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *spinner = qvariant_cast<QQuickItem *>(root->property("spinner"));
        QVERIFY(spinner);
        QCOMPARE(spinner->implicitWidth(), 40.0);
        // From here the animations advance by the driver's steps and not by real time, which makes
        // the ranges below repeatable.
        SteppedAnimationDriver driver;
        QVERIFY(spinner->property("running").toBool());
        spinner->setVisible(false);
        spinner->setVisible(true); // restart on the stepped clock
        driver.run(900);
        QVERIFY(spinner->rotation() > 150 && spinner->rotation() < 210);
        const double midValue = spinner->property("value").toDouble();
        QVERIFY(midValue > 0.3 && midValue < 0.6);
        QVERIFY(spinner->property("maskRotation").toDouble() > 0);
        driver.run(1000); // the first swing ended: the value reached 0.775 and now shrinks
        QVERIFY(spinner->property("value").toDouble() < 0.775);
        QVERIFY(spinner->property("maskRotation").toDouble() > 180);

        // Off the stage: back to the start.
        spinner->setVisible(false);
        // Read without a wait: the reset has to be done by the time setVisible() returns.
        QCOMPARE(spinner->property("value").toDouble(), 0.1);
        QCOMPARE(spinner->rotation(), 0.0);
        QCOMPARE(spinner->property("maskRotation").toDouble(), 0.0);
        driver.run(500);
        QCOMPARE(spinner->rotation(), 0.0);
        spinner->setVisible(true);
        driver.step(16);
        // One step after showing, the value is still close to 0.1 and the angle near 0, so the
        // spinner begins anew and does not resume where it was hidden.
        QVERIFY(spinner->property("value").toDouble() < 0.12);
        QVERIFY(spinner->rotation() < 10);
    }
};

int main(int argc, char *argv[])
{
    // Must be set before Qt Quick creates its first window, which is when the render loop is
    // chosen. The basic loop renders on the GUI thread.
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    TestTheme test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_theme.moc"
