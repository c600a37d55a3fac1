/*
 * Runs the app's real window over a fixture install, drives it through the main controller and the
 * overlays, and checks what the QML items show. One Composition is built in initTestCase and
 * shared by the tests, which Qt Test runs in the order of their declaration. State therefore
 * carries over: a test that changes the screen has to end on SCREEN_LIST with the stack at rest,
 * because later ones start from there. Requests go in through C++ calls or a button's clicked
 * signal, and results are read mostly from items found by object name.
 */
#include "appfixture.h"
#include "composition.h"
#include "device/desktopappextension.h"
#include "device/qorstageorientation.h"
#include "overlays/overlays.h"
#include "screens/main.h"
#include "screens/qorevent.h"
#include "steppeddriver.h"
#include "store/qordatabase.h"
#include "theme/qortheme.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QORPlugin)

using namespace Qt::StringLiterals;

// A device with a display cut-out at the top.
class NotchedExtension : public DesktopAppExtension
{
public:
    // In device pixels, in the order left, top, right, bottom. Public and writable so that a test
    // can turn the device while the app holds a pointer to this object.
    QMarginsF insets{0, 60, 0, 0};
    QMarginsF cutoutInsets() const override { return insets; }
    bool hasCutout() const override { return true; }
};

// The views carry out what the main controller asks: overlays, the navigator's transitions and the
// safe insets, in the real UI on the offscreen platform.
class TestUi : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<NotchedExtension> m_extension;
    // Is given a raw pointer to the extension and works in the fixture's folders, so it must go
    // before both. Being declared last sees to that, and cleanupTestCase resets it earlier still.
    std::unique_ptr<Composition> m_app;

    QQuickWindow *window() const { return m_app->window(); }
    QQuickItem *stack() const { return window()->findChild<QQuickItem *>(u"stack"_s); }
    QQuickItem *current() const { return qvariant_cast<QQuickItem *>(stack()->property("currentItem")); }
    QList<QObject *> openAlerts() const
    {
        QList<QObject *> out;
        for (QObject *o : window()->findChildren<QObject *>(u"alert"_s)) {
            // Hidden alerts would be found by the same object name, so only the visible property
            // tells which ones are open.
            if (o->property("visible").toBool())
                out << o;
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<AppFixture>();
        QVERIFY(m_fixture->isValid());
        m_extension = std::make_unique<NotchedExtension>();
        m_app = std::make_unique<Composition>(
            Composition::Options{m_fixture->installDir(), m_fixture->storageDir(), m_fixture->storeFolder(),
                                 m_extension.get(), nullptr, true});
        QVERIFY(m_app->load());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        // The app reaches the list by itself after loading. Waiting for the stack to be idle as
        // well keeps the first test from measuring a screen that is still in motion.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->main()->activeScreen(), u"SCREEN_LIST"_s, 10000);
        QTRY_VERIFY(!stack()->property("busy").toBool());
    }
    void cleanupTestCase() { m_app.reset(); }

    void navigatorSitsInsideTheSafeInsets()
    {
        auto *drawer = window()->findChild<QQuickItem *>(u"screenDrawer"_s);
        QVERIFY(drawer);
        // Device pixels to points by the window's ratio; on a 2.625 screen the textures' scale is 3.
        const qreal scale = window()->devicePixelRatio();
        // The drawer starts below the cut-out and gives up that height: at a ratio of 2, y is 30
        // and the height is the window's less 30.
        QCOMPARE(drawer->y(), 60 / scale);
        QCOMPARE(drawer->x(), 0.0);
        QCOMPARE(drawer->height(), window()->height() - 60 / scale);
        // After a turn the insets are read again.
        m_extension->insets = QMarginsF(40, 0, 0, 0);
        Q_EMIT QORStageOrientation::instance()->orientationChanged();
        QTRY_COMPARE(drawer->x(), 40 / scale);
        QCOMPARE(drawer->y(), 0.0);
        QCOMPARE(drawer->width(), window()->width() - 40 / scale);
    }

    void alertShowsAndClosesByItsButton()
    {
        Overlays *overlays = m_app->overlays();
        QSignalSpy status(overlays, &Overlays::overlayStatus);
        overlays->showAlert(
            u"Dosya erişim izni içerik kaydetmek için gereklidir. Lütfen ayarlardan izin verin."_s);
        QTRY_COMPARE(openAlerts().size(), 1);
        QObject *alert = openAlerts().first();
        QCOMPARE(alert->property("title").toString(), u"Mavikuş Yayınları"_s);
        auto *message = alert->findChild<QQuickItem *>(u"alertMessage"_s);
        QVERIFY(message);
        QCOMPARE(message->property("text").toString(),
                 u"Dosya erişim izni içerik kaydetmek için gereklidir. Lütfen ayarlardan izin verin."_s);
        auto *button = alert->findChild<QQuickItem *>(u"alertButton"_s);
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), u"KAPAT"_s);
        // Shown as written: the style's capitals are switched off.
        QCOMPARE(qvariant_cast<QFont>(button->property("font")).capitalization(), QFont::MixedCase);
        // Emits the button's signal directly, so the handler runs without a pointer event or a hit
        // test.
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        QTRY_COMPARE(openAlerts().size(), 0);
        QCOMPARE(status.last().at(0).toBool(), false);
        QVERIFY(overlays->alerts().isEmpty());
    }

    void loadingIndicatorAndPopUps()
    {
        Overlays *overlays = m_app->overlays();
        auto *loading = window()->findChild<QObject *>(u"loadingIndicator"_s);
        QVERIFY(loading);
        overlays->showLoading();
        QTRY_VERIFY(loading->property("visible").toBool());
        overlays->hideLoading();
        QTRY_VERIFY(!loading->property("visible").toBool());

        // A QPointer turns null when its object is deleted, which is how the last check on it
        // shows that hidePopUp() frees the item by default. A plain pointer would dangle there.
        QPointer<QQuickItem> item = new QQuickItem;
        item->setSize(QSizeF(120, 80));
        overlays->showPopUp(item);
        QTRY_VERIFY(item->window() == window() && item->isVisible());
        overlays->hidePopUp(item);
        QTRY_VERIFY(item.isNull());

        // Kept when not to be freed.
        auto kept = std::make_unique<QQuickItem>();
        // The test keeps ownership here. hidePopUp() with false must take the item out of the
        // window without deleting it, or it would be freed a second time when kept goes out of
        // scope.
        overlays->showPopUp(kept.get(), false, false);
        QTRY_VERIFY(kept->window() == window());
        overlays->hidePopUp(kept.get(), false);
        QTRY_VERIFY(kept->window() == nullptr);
    }

    void transitions_data()
    {
        // The rows form one walk and depend on their order: list, question list, solution,
        // comment, back the same way to the list, then to the downloads and back. A row starts on
        // the target of the row before, so a new row must keep the chain unbroken, and the last
        // one must end on SCREEN_LIST for the tests that follow.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>(
            "property"); // moved on the entering screen, or on the leaving one when popping
        QTest::newRow("cube push") << "SCREEN_LIST"
                                   << "open"
                                   << "SCREEN_QUESTION_LIST"
                                   << "turn";
        QTest::newRow("iris opening") << "SCREEN_QUESTION_LIST"
                                      << "open"
                                      << "SCREEN_SOLUTION"
                                      << "iris";
        QTest::newRow("cover from below") << "SCREEN_SOLUTION" << QOREvent::OPEN_COMMENT << "SCREEN_COMMENT"
                                          << "y";
        QTest::newRow("reveal downwards") << "SCREEN_COMMENT"
                                          << "close"
                                          << "SCREEN_SOLUTION"
                                          << "y";
        QTest::newRow("iris closing") << "SCREEN_SOLUTION"
                                      << "close"
                                      << "SCREEN_QUESTION_LIST"
                                      << "iris";
        QTest::newRow("cube pop") << "SCREEN_QUESTION_LIST"
                                  << "close"
                                  << "SCREEN_LIST"
                                  << "turn";
        QTest::newRow("slide left") << "SCREEN_LIST" << QOREvent::OPEN_DOWNLOADED_CONTENTS
                                    << "SCREEN_DOWNLOADED_LIST"
                                    << "x";
        QTest::newRow("slide right") << "SCREEN_DOWNLOADED_LIST"
                                     << "close"
                                     << "SCREEN_LIST"
                                     << "x";
    }
    void transitions()
    {
        QFETCH(QString, from);
        QFETCH(QString, event);
        QFETCH(QString, target);
        QFETCH(QString, property);
        Main *main = m_app->main();
        QCOMPARE(main->activeScreen(), from);
        // Taken before the request, since afterwards current() gives the screen that is entering.
        QQuickItem *leaving = current();
        // Created before the transition starts, so that the animation runs on the stepped clock
        // from its beginning.
        SteppedAnimationDriver driver;
        const bool popping = event == QLatin1String("close");
        // The downloaded content screen closes itself when nothing is downloaded: store a lesson.
        if (target == QLatin1String("SCREEN_DOWNLOADED_LIST")) {
            // insert_data() answers through a callback, so the test waits for it; opening the
            // screen earlier could find an empty store.
            bool stored = false;
            m_app->database()->insert_data(
                QJsonObject{{u"id"_s, 7}, {u"nm"_s, u"Soru 7"_s}, {u"order"_s, 1}},
                QJsonArray{QJsonObject{
                    {u"id"_s, 70}, {u"pid"_s, u"-1"_s}, {u"nm"_s, u"Kaynak"_s}, {u"status"_s, true}}},
                this, [&](const QORDatabase::Result &) { stored = true; });
            QTRY_VERIFY(stored);
        }
        // There are three ways in: open passes the data of the chosen entry, close names just the
        // screen to leave, and the other events go through screenEvent() with a number.
        if (event == QLatin1String("open"))
            main->screenOpen(from, QVariantMap{{u"id"_s, u"1"_s}, {u"nm"_s, u"Deneme Kitabı"_s}});
        else if (popping)
            main->screenClose(from);
        else
            main->screenEvent(from, event, 1001);
        // The controller names the new screen at once, while the stack is still moving towards it.
        QCOMPARE(main->activeScreen(), target);
        driver.run(200);
        QVERIFY(stack()->property("busy").toBool());
        QQuickItem *moved = popping ? leaving : current();
        QVERIFY(moved);
        const double mid = moved->property(qPrintable(property)).toDouble();
        // A screen at rest has x, y and turn at 0 but iris at 1. After the run of 200 the value
        // must be more than 0.01 away from that, or nothing is being animated: an iris at 0.4
        // passes, one still at 1.0 fails.
        const double rest = property == QLatin1String("iris") ? 1.0 : 0.0;
        QVERIFY2(std::abs(mid - rest) > 0.01, qPrintable(QString::number(mid)));
        if (property == QLatin1String("iris"))
            QVERIFY(moved->property("layer").value<QObject *>()->property("enabled").toBool());
        // Together with the 200 before, 800 of animation time has to end the transition. The moved
        // item is not read after this, because a stack can destroy a popped screen once its
        // transition is over.
        driver.run(600);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QCOMPARE(current()->property("screenId").toString(), target);
        // The screen now shown rests where a screen belongs.
        QCOMPARE(current()->x(), 0.0);
        QCOMPARE(current()->y(), 0.0);
        QCOMPARE(current()->property("turn").toDouble(), 0.0);
        QCOMPARE(current()->property("iris").toDouble(), 1.0);
        // The header's back button shows on every screen but the root and those closed by a button
        // on the right (the downloaded contents and the comment screen).
        auto *back = current()->findChild<QQuickItem *>(u"headerBack"_s);
        QVERIFY(back);
        const bool comment = target == QLatin1String("SCREEN_COMMENT");
        QCOMPARE(back->isVisible(), target != QLatin1String("SCREEN_LIST") &&
                                        target != QLatin1String("SCREEN_DOWNLOADED_LIST") && !comment);
        if (comment) {
            auto *close = current()->findChild<QQuickItem *>(u"commentClose"_s);
            QVERIFY(close);
            QVERIFY(close->isVisible());
        }
    }

    void commonControls()
    {
        QQmlComponent component(m_app->engine());
        // The QML is compiled from this text, and the URL serves as its base for relative lookups,
        // as if the document lay in the module's folder.
        component.setData("import QtQuick\nimport QOR\nItem {\n"
                          "  property alias quad: q\n  property alias button: b\n  property alias header: h\n"
                          "  Quad { id: q }\n"
                          "  QORButtonBotttom { id: b; text: \"Tümünü İndir\" }\n"
                          "  QORHeader { id: h; title: \"Yorum gönder\"; width: 300 }\n}",
                          QUrl(u"qrc:/qt/qml/QOR/qml/controlcheck.qml"_s));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        // A quad without arguments is an opaque black 10 x 10 square.
        auto *quad = qvariant_cast<QQuickItem *>(root->property("quad"));
        QCOMPARE(quad->width(), 10.0);
        QCOMPARE(quad->height(), 10.0);
        QCOMPARE(quad->opacity(), 1.0);
        QCOMPARE(qvariant_cast<QColor>(quad->property("color")), QColor(Qt::black));
        // The bottom button: bold label as written, a plain 0xE0E0E0 field when down.
        auto *button = qvariant_cast<QQuickItem *>(root->property("button"));
        const QFont font = qvariant_cast<QFont>(button->property("font"));
        QVERIFY(font.bold());
        QCOMPARE(font.capitalization(), QFont::MixedCase);
        QCOMPARE(font.family(), u"Quicksand"_s);
        auto *background = qvariant_cast<QQuickItem *>(button->property("background"));
        QQuickItem *downField = nullptr;
        // The field is recognised by having a color property. A second child with one would
        // replace the first here, so the background must keep a single such child.
        for (QQuickItem *child : background->childItems()) {
            if (child->property("color").isValid())
                downField = child;
        }
        QVERIFY(downField);
        QVERIFY(!downField->isVisible());
        // Sets the pressed state without a pointer; the field must show at once, as there is no
        // wait before the check.
        button->setProperty("down", true);
        QVERIFY(downField->isVisible());
        QCOMPARE(qvariant_cast<QColor>(downField->property("color")), QColor(0xE0E0E0));
        // The header's title: "large", centred, in the theme's black.
        auto *header = qvariant_cast<QQuickItem *>(root->property("header"));
        auto *title = header->findChild<QQuickItem *>(u"headerTitle"_s);
        QCOMPARE(qvariant_cast<QFont>(title->property("font")).pixelSize(), 16);
        QCOMPARE(qvariant_cast<QColor>(title->property("color")), QColor(0x424242));
        QCOMPARE(title->property("horizontalAlignment").toInt(), int(Qt::AlignHCenter));
        QCOMPARE(title->property("text").toString(), u"Yorum gönder"_s);
        // Its back button keeps the style's capitals off even outside the app's window.
        auto *back = header->findChild<QQuickItem *>(u"headerBack"_s);
        QCOMPARE(qvariant_cast<QFont>(back->property("font")).capitalization(), QFont::MixedCase);
    }

    void backButtonClosesTheScreen()
    {
        Main *main = m_app->main();
        main->screenOpen(u"SCREEN_LIST"_s, QVariantMap{{u"id"_s, u"1"_s}, {u"nm"_s, u"Deneme Kitabı"_s}});
        // There is no stepped driver here, so the transition runs in real time and the test waits
        // for the stack to rest before it looks for items in the current screen.
        QTRY_VERIFY(!stack()->property("busy").toBool());
        auto *title = current()->findChild<QQuickItem *>(u"headerTitle"_s);
        QCOMPARE(title->property("text").toString(), u"Deneme Kitabı"_s);
        auto *back = current()->findChild<QQuickItem *>(u"headerBack"_s);
        QVERIFY(QMetaObject::invokeMethod(back, "clicked"));
        // Checked without a wait, as the click must reach the controller directly; the stack
        // catches up afterwards.
        QCOMPARE(main->activeScreen(), u"SCREEN_LIST"_s);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QCOMPARE(current()->property("screenId").toString(), u"SCREEN_LIST"_s);
    }
};

int main(int argc, char *argv[])
{
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    // The style has to be chosen before QML that uses Qt Quick Controls is loaded, which happens
    // later in initTestCase.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    TestUi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui.moc"
