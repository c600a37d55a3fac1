/*
 * Drives the code screen's controller without any view and checks what it leaves on disk. Each
 * test that touches the store works in its own temporary folder, calls the screen's methods as the
 * view would, then opens separate store objects on that folder to see what was really saved. The
 * saved code is also passed to the root screen choice, which ties the typed text to the screen the
 * next start opens with.
 */
#include "config/server.h"
#include "screens/main.h"
#include "screens/screencode.h"
#include "store/localstore.h"
#include "store/storenames.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The code screen against a real "_soCode" store; each new ScreenCode on the same folder is the
// next start of the app.
class TestScreenCode : public QObject
{
    Q_OBJECT

    static QString rootAfter(const QString &folder, const QString &mode)
    {
        // Reads the code through a new store object, so the choice depends on what reached the
        // folder and not on a screen's memory.
        return Main::chooseRootScreen(false, mode, LocalStore(StoreNames::code(), folder).text(u"code"_s));
    }

private Q_SLOTS:
    void normalise_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trimmed, upper case") << u"ab1 "_s << u"AB1"_s;
        // Both dotless ı and dotted i must become plain I, so " ış-iğü" plus a tab gives "IŞ-IĞÜ";
        // Turkish casing would turn the i into İ and fail this row.
        QTest::newRow("Turkish letters") << u" ış-iğü\t"_s << u"IŞ-IĞÜ"_s;
        QTest::newRow("only spaces") << u"   "_s << QString();
    }
    void normalise()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(ScreenCode::normalise(typed), stored);
    }

    void confirmStoresAndOpens()
    {
        // Declared before the screens, so the folder is removed only after they are destroyed.
        QTemporaryDir stores;
        ScreenCode screen(stores.path());
        screen.showing();
        QVERIFY(!screen.clearVisible());
        QVERIFY(screen.text().isEmpty());
        QSignalSpy open(&screen, &ScreenCode::open);
        screen.confirm(); // an empty field does nothing
        QCOMPARE(open.size(), 0);
        QVERIFY(!LocalStore(StoreNames::code(), stores.path()).contains(u"code"_s));
        screen.setText(u"mavi2026 "_s);
        screen.confirm();
        QCOMPARE(open.size(), 1);
        QCOMPARE(screen.soCode(), u"MAVI2026"_s);
        // What was typed stays in the field; storing does not bring the clear button before the next start.
        QCOMPARE(screen.text(), u"mavi2026 "_s);
        QVERIFY(!screen.clearVisible());
        QCOMPARE(rootAfter(stores.path(), u"filter-single"_s), u"SCREEN_LIST"_s);

        // The next start shows the stored code with the clear button, in either mode.
        ScreenCode next(stores.path());
        next.showing();
        QCOMPARE(next.text(), u"MAVI2026"_s);
        QVERIFY(next.clearVisible());
        // With a code stored, "filter-single" went to the list above, while "filter" still stops
        // at the code screen.
        QCOMPARE(rootAfter(stores.path(), u"filter"_s), u"SCREEN_CODE"_s);
    }

    // Differs from the untouched field, which confirm() ignores: three spaces are text, so
    // confirm() goes ahead, trims them to nothing and stores that. The key then exists with an
    // empty value, hence the separate checks of contains() and text().
    void spacesStoreAnEmptyCode()
    {
        QTemporaryDir stores;
        ScreenCode screen(stores.path());
        screen.showing();
        QSignalSpy open(&screen, &ScreenCode::open);
        screen.setText(u"   "_s);
        screen.confirm();
        QCOMPARE(open.size(), 1);
        const LocalStore store(StoreNames::code(), stores.path());
        QVERIFY(store.contains(u"code"_s));
        QCOMPARE(store.text(u"code"_s), QString());
        // An empty code counts as none: "filter-single" opens the code screen again.
        QCOMPARE(rootAfter(stores.path(), u"filter-single"_s), u"SCREEN_CODE"_s);
        ScreenCode next(stores.path());
        next.showing();
        QVERIFY(!next.clearVisible());
    }

    void clearRemovesTheCode()
    {
        QTemporaryDir stores;
        QVERIFY(LocalStore(StoreNames::code(), stores.path()).setValue(u"code"_s, u"AB1"_s));
        ScreenCode screen(stores.path());
        // The spy is attached before showing(), since loading the stored code is what turns the
        // clear button on.
        QSignalSpy clearChanged(&screen, &ScreenCode::clearVisibleChanged);
        screen.showing();
        screen.showing(); // built once
        QVERIFY(screen.clearVisible());
        // One signal for two showing() calls: the second neither reloads nor toggles the button.
        QCOMPARE(clearChanged.size(), 1);
        screen.clear();
        QVERIFY(screen.text().isEmpty());
        QVERIFY(!screen.clearVisible());
        QVERIFY(!LocalStore(StoreNames::code(), stores.path()).contains(u"code"_s));
        QCOMPARE(rootAfter(stores.path(), u"filter-single"_s), u"SCREEN_CODE"_s);
    }

    void visibilityToggles()
    {
        QTemporaryDir stores;
        ScreenCode screen(stores.path());
        QVERIFY(screen.masked());
        QCOMPARE(screen.visibilityIcon(), u"visibility-off"_s);
        screen.toggleVisibility();
        QVERIFY(!screen.masked());
        QCOMPARE(screen.visibilityIcon(), u"visibility-on"_s);
        screen.toggleVisibility();
        QCOMPARE(screen.visibilityIcon(), u"visibility-off"_s);
    }

    void secondAppButton()
    {
        QTemporaryDir stores;
        ScreenCode screen(stores.path());
        // The publisher settings are static and shared by the whole process, so the test starts
        // from the defaults and restores them at the end.
        Server::resetDefaults();
        QVERIFY(screen.secondAppButton().isEmpty());
        Server::setPublisher(QJsonObject{{u"BASE"_s, u"http://127.0.0.1:1/x?ver=3"_s},
                                         {u"SECOND_PLUMORA_APP_PREFIX"_s, u"turkuaz"_s},
                                         {u"SECOND_PLUMORA_APP_BUNDLE"_s, u"com.turkuaz.cozum"_s},
                                         {u"SECOND_PLUMORA_APP_BUTTON"_s, u"Turkuaz Çözüm"_s}},
                             QString(), u"1"_s);
        // The same screen object now returns the label, so it follows the current settings and not
        // those at its construction.
        QCOMPARE(screen.secondAppButton(), u"Turkuaz Çözüm"_s);
        QSignalSpy url(&screen, &ScreenCode::openUrlRequested);
        screen.openSecondApp();
        QCOMPARE(url.size(), 1);
        QCOMPARE(url.first().first().toUrl(), QUrl(Server::SECOND_PLUMORA_APP));
        // The configured bundle name ends up as the app parameter of the link.
        QVERIFY(Server::SECOND_PLUMORA_APP.contains(u"app=com.turkuaz.cozum"_s));
        Server::resetDefaults();
    }
};

// No GUI application is created, so the screen class has to work without a window.
QTEST_GUILESS_MAIN(TestScreenCode)
#include "tst_screencode.moc"
