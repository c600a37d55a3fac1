/*
 * Runs the whole application through its code entry and its comment form, from a control's click
 * to what arrives at the server. One ContentServer is started for the suite and its request log
 * grows across the tests, so checks search that log or compare counts instead of expecting an
 * empty one. Each test builds its own AppFixture and Composition, waits for the expected screen,
 * types and clicks, then reads the outcome back from the screen objects, the local store and the
 * log.
 */
#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "config/texts.h"
#include "contentserver.h"
#include "overlays/overlays.h"
#include "pixelprobe.h"
#include "quicktree.h"
#include "screens/main.h"
#include "screens/screencode.h"
#include "screens/screencomment.h"
#include "store/localstore.h"
#include "store/storenames.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace QuickTree;

// The code and comment screens in the whole app, typed into and clicked, against the sample
// content served by qor-content-server.
class TestAccessViews : public QObject
{
    Q_OBJECT
    std::unique_ptr<ContentServer> m_server;
    // Set once in initTestCase, which also creates the folder; the window pictures of both tests
    // are saved there.
    QString m_out;

    // A button's click, as the control raises it.
    static void click(Composition &, QQuickItem *item)
    {
        // A failed QVERIFY returns from this helper only: the test is marked as failed, but the
        // caller goes on with its next line.
        QVERIFY(item);
        QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
    }
    static void type(Composition &app, QQuickItem *field, const QString &text)
    {
        QVERIFY(field);
        // The window hands key events to the item with active focus, so the text must not be sent
        // before the field has it.
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        // The whole text travels in one key event, with no key code of its own; the field inserts
        // it in one go.
        QTest::sendKeyEvent(QTest::KeyAction::Click, app.window(), Qt::Key_unknown, text, Qt::NoModifier);
    }
    QString codeOf(const QJsonObject &request) const
    {
        // The log keeps a query as an array of [name, value] pairs. The fallback text tells a
        // request without a code from one with an empty code.
        for (const QJsonValue &item : request.value(u"query"_s).toArray()) {
            const QJsonArray pair = item.toArray();
            if (pair.at(0).toString() == QLatin1String("code"))
                return pair.at(1).toString();
        }
        return u"<none>"_s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<ContentServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_out = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../screenshots"_s);
        QVERIFY(QDir().mkpath(m_out));
    }

    void typedCodeOpensTheFilteredCatalogue()
    {
        AppFixture fixture(
            QJsonObject{{u"BASE"_s, m_server->serviceBase()}, {u"STATUS_CODE_APP"_s, u"filter-single"_s}});
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), u"SCREEN_CODE"_s, 10000);
        QVERIFY(settled(app));
        QQuickItem *field = named(app, u"codeField"_s);
        QVERIFY(field);
        QVERIFY(!named(app, u"codeClear"_s));             // nothing stored yet
        QCOMPARE(field->property("echoMode").toInt(), 2); // TextInput.Password
        click(app, named(app, u"codeVisibility"_s));
        QTRY_COMPARE(field->property("echoMode").toInt(), 0);
        // The small letters and the trailing space are deliberate: the screen keeps the text as
        // typed, while the store must end up with "MAVI2026", trimmed and in capitals.
        type(app, field, u"mavi2026 "_s);
        QTRY_COMPARE(app.codeScreen()->text(), u"mavi2026 "_s);
        QVERIFY(app.window()->grabWindow().save(QDir(m_out).filePath(u"code.png"_s)));

        click(app, named(app, u"codeConfirm"_s));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), u"SCREEN_LIST"_s, 10000);
        QCOMPARE(LocalStore(StoreNames::code(), fixture.storeFolder()).text(u"code"_s), u"MAVI2026"_s);
        // The catalogue asks with the stored code.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The first catalogue request need not be the newest entry, so the entire log is
                // searched, again and again until the time runs out.
                for (const QJsonObject &r : m_server->received(u"requests"_s)) {
                    if (r.value(u"action"_s).toString() == QLatin1String("source_list") &&
                        codeOf(r) == u"MAVI2026"_s)
                        return true;
                }
                return false;
            }(),
            10000);
    }

    void commentIsSentFromItsScreen()
    {
        AppFixture fixture(QJsonObject{{u"BASE"_s, m_server->serviceBase()}, {u"STATUS_COMMENT"_s, true}});
        QVERIFY(fixture.isValid());
        Composition app(
            {fixture.installDir(), fixture.storageDir(), fixture.storeFolder(), nullptr, nullptr, true});
        QVERIFY(app.load());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), u"SCREEN_LIST"_s, 10000);
        QVERIFY(settled(app));
        // The solution screen's comment button raises this.
        app.main()->screenEvent(u"SCREEN_SOLUTION"_s, u"OPEN_COMMENT"_s, 1001);
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), u"SCREEN_COMMENT"_s, 10000);
        QVERIFY(settled(app));
        QTRY_COMPARE(app.commentScreen()->data(), u"1001"_s);

        // The spy has to exist before the click, or an alert raised at once would be missed.
        QSignalSpy alerts(app.overlays(), &Overlays::alertAdded);
        click(app, named(app, u"commentSend"_s));
        QTRY_COMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().at(2).toString(), Texts::ALERT_EMPTY_TEXT);
        // The alert's first argument identifies it when closing; it has to go before the form is
        // filled in.
        app.overlays()->alertClosed(alerts.first().first().toInt());

        // Taken after the refused empty send, so exactly one more entry proves that only the
        // filled form was sent.
        const qsizetype before = m_server->received(u"comments"_s).size();
        type(app, named(app, u"commentMail"_s), u"ogrenci@okul.example"_s);
        type(app, named(app, u"commentName"_s), u"Ayse Yilmaz"_s);
        type(app, named(app, u"commentText"_s), u"Cozum cok iyi."_s);
        QTRY_COMPARE(app.commentScreen()->comment(), u"Cozum cok iyi."_s);
        const QImage shot = app.window()->grabWindow();
        QVERIFY(shot.save(QDir(m_out).filePath(u"comment.png"_s)));
        // The comment's text keeps a margin from its box's border (the border itself left out).
        const QRect box = PixelProbe::rectOf(named(app, u"commentText"_s), shot);
        // Picture coordinates are device pixels. At a ratio of 2 the border cut off is 4 pixels
        // wide and the text must start at least 16 pixels from the box's edge.
        const int border = qRound(2 * shot.devicePixelRatio());
        const int ink = PixelProbe::firstInkColumn(shot, box.adjusted(border, border, -border, -border),
                                                   QColor(0xFAFAFA));
        QVERIFY2(ink - box.left() >= qRound(8 * shot.devicePixelRatio()),
                 qPrintable(QString::number(ink - box.left())));
        click(app, named(app, u"commentSend"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->received(u"comments"_s).size(), before + 1, 10000);
        const QJsonObject got = m_server->received(u"comments"_s).last();
        QCOMPARE(got.value(u"id"_s).toString(), u"1001"_s);
        QCOMPARE(got.value(u"eposta"_s).toString(), u"ogrenci@okul.example"_s);
        QCOMPARE(got.value(u"name"_s).toString(), u"Ayse Yilmaz"_s);
        // A successful send leaves the screen by itself, and the mail field is emptied with it.
        QTRY_COMPARE_WITH_TIMEOUT(app.main()->activeScreen(), u"SCREEN_LIST"_s, 10000);
        QVERIFY(!app.overlays()->loadingShown());
        QVERIFY(app.commentScreen()->email().isEmpty());
    }
};

// The moc include at the end is needed because the Q_OBJECT class is defined in this .cpp and not
// in a header.
int main(int argc, char *argv[])
{
    return runAppSuite<TestAccessViews>(argc, argv);
}
#include "tst_accessviews.moc"
