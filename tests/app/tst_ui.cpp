#include "appfixture.h"
#include "composition.h"
#include "device/desktopappextension.h"
#include "device/qorstageorientation.h"
#include "screens/main.h"
#include "screens/qorevent.h"
#include "steppeddriver.h"
#include "theme/qortheme.h"

#include <QGuiApplication>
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
    std::unique_ptr<Composition> m_app;

    QQuickWindow *window() const { return m_app->window(); }
    QQuickItem *stack() const { return window()->findChild<QQuickItem *>(u"stack"_s); }
    QQuickItem *current() const { return qvariant_cast<QQuickItem *>(stack()->property("currentItem")); }
    QList<QObject *> openAlerts() const
    {
        QList<QObject *> out;
        for (QObject *o : window()->findChildren<QObject *>(u"alert"_s)) {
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
        QTRY_COMPARE_WITH_TIMEOUT(m_app->main()->activeScreen(), u"SCREEN_LIST"_s, 10000);
        QTRY_VERIFY(!stack()->property("busy").toBool());
    }
    void cleanupTestCase() { m_app.reset(); }

    void navigatorSitsInsideTheSafeInsets()
    {
        auto *drawer = window()->findChild<QQuickItem *>(u"screenDrawer"_s);
        QVERIFY(drawer);
        const qreal scale = m_app->theme()->contentScale();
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
        Main *main = m_app->main();
        QSignalSpy status(main, &Main::overlayStatus);
        main->showAlert(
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
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        QTRY_COMPARE(openAlerts().size(), 0);
        QCOMPARE(status.last().at(0).toBool(), false);
        QVERIFY(main->alerts().isEmpty());
    }

    void loadingIndicatorAndPopUps()
    {
        Main *main = m_app->main();
        auto *loading = window()->findChild<QObject *>(u"loadingIndicator"_s);
        QVERIFY(loading);
        main->showLoading();
        QTRY_VERIFY(loading->property("visible").toBool());
        main->hideLoading();
        QTRY_VERIFY(!loading->property("visible").toBool());

        QPointer<QQuickItem> item = new QQuickItem;
        item->setSize(QSizeF(120, 80));
        main->showPopUp(item);
        QTRY_VERIFY(item->window() == window() && item->isVisible());
        main->hidePopUp(item);
        QTRY_VERIFY(item.isNull());

        // Kept when not to be freed.
        auto kept = std::make_unique<QQuickItem>();
        main->showPopUp(kept.get(), false, false);
        QTRY_VERIFY(kept->window() == window());
        main->hidePopUp(kept.get(), false);
        QTRY_VERIFY(kept->window() == nullptr);
    }

    void transitions_data()
    {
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
        QQuickItem *leaving = current();
        SteppedAnimationDriver driver;
        const bool popping = event == QLatin1String("close");
        if (event == QLatin1String("open"))
            main->screenOpen(from, QVariantMap{{u"id"_s, u"1"_s}, {u"nm"_s, u"Deneme Kitabı"_s}});
        else if (popping)
            main->screenClose(from);
        else
            main->screenEvent(from, event, 1001);
        QCOMPARE(main->activeScreen(), target);
        driver.run(200);
        QVERIFY(stack()->property("busy").toBool());
        QQuickItem *moved = popping ? leaving : current();
        QVERIFY(moved);
        const double mid = moved->property(qPrintable(property)).toDouble();
        const double rest = property == QLatin1String("iris") ? 1.0 : 0.0;
        QVERIFY2(std::abs(mid - rest) > 0.01, qPrintable(QString::number(mid)));
        if (property == QLatin1String("iris"))
            QVERIFY(moved->property("layer").value<QObject *>()->property("enabled").toBool());
        driver.run(600);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QCOMPARE(current()->property("screenId").toString(), target);
        // The screen now shown rests where a screen belongs.
        QCOMPARE(current()->x(), 0.0);
        QCOMPARE(current()->y(), 0.0);
        QCOMPARE(current()->property("turn").toDouble(), 0.0);
        QCOMPARE(current()->property("iris").toDouble(), 1.0);
        // The header's back button shows on every screen but the root.
        auto *back = current()->findChild<QQuickItem *>(u"headerBack"_s);
        QVERIFY(back);
        QCOMPARE(back->isVisible(), target != QLatin1String("SCREEN_LIST"));
    }

    void backButtonClosesTheScreen()
    {
        Main *main = m_app->main();
        main->screenOpen(u"SCREEN_LIST"_s, QVariantMap{{u"id"_s, u"1"_s}, {u"nm"_s, u"Deneme Kitabı"_s}});
        QTRY_VERIFY(!stack()->property("busy").toBool());
        auto *title = current()->findChild<QQuickItem *>(u"headerTitle"_s);
        QCOMPARE(title->property("text").toString(), u"Deneme Kitabı"_s);
        auto *back = current()->findChild<QQuickItem *>(u"headerBack"_s);
        QVERIFY(QMetaObject::invokeMethod(back, "clicked"));
        QCOMPARE(main->activeScreen(), u"SCREEN_LIST"_s);
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QCOMPARE(current()->property("screenId").toString(), u"SCREEN_LIST"_s);
    }
};

int main(int argc, char *argv[])
{
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    TestUi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui.moc"
