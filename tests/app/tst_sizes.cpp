// Every screen at the size of a real phone or tablet, driven by touch: the window is the device's
// (QOR_DEVICE "393x852@3", QOR_ORIENTATION portrait or landscape, QOR_INSETS "left,top,right,bottom"
// in points for a display cut-out; the scale comes in as QT_SCALE_FACTOR), and at every stop the
// screenshot goes to build/screenshots/sizes/<device>/ and LayoutCheck looks at it: texts inside
// the safe area and their controls and drawn, no two controls overlapping, every touch target at
// least 48 x 48.

#include "appfixture.h"
#include "appsuitemain.h"
#include "composition.h"
#include "config/texts.h"
#include "contentserver.h"
#include "device/desktopscannerextension.h"
#include "fakeappextension.h"
#include "finger.h"
#include "layoutcheck.h"
#include "linkcatcher.h"
#include "overlays/overlays.h"
#include "quicktree.h"
#include "screens/main.h"
#include "screens/qorevent.h"
#include "screens/screensolution.h"
#include "solution/startadvertisement.h"
#include "testpaths.h"

#include <QDesktopServices>
#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(QORPlugin)

using namespace Qt::StringLiterals;

namespace {

struct Device
{
    QString name; // for the screenshots' folder
    QSize points; // the window, in this orientation
    qreal dpr = 1;
    QMarginsF insets; // safe insets in points
};

Device deviceFromEnvironment()
{
    Device d;
    const QString spec = qEnvironmentVariable("QOR_DEVICE", u"360x640@2"_s);
    const QString orientation = qEnvironmentVariable("QOR_ORIENTATION", u"portrait"_s);
    const QStringList sizeAndScale = spec.split(u'@');
    const QStringList wh = sizeAndScale.value(0).split(u'x');
    d.points = QSize(wh.value(0).toInt(), wh.value(1).toInt());
    d.dpr = sizeAndScale.value(1, u"1"_s).toDouble();
    const QStringList in = qEnvironmentVariable("QOR_INSETS").split(u',', Qt::SkipEmptyParts);
    if (in.size() == 4)
        d.insets = QMarginsF(in[0].toDouble(), in[1].toDouble(), in[2].toDouble(), in[3].toDouble());
    if (orientation == u"landscape"_s)
        d.points.transpose();
    d.name = spec + u'-' + orientation;
    return d;
}

} // namespace

class TestSizes : public QObject
{
    Q_OBJECT

    Device m_device;
    std::unique_ptr<ContentServer> m_server;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<FakeAppExtension> m_extension;
    std::unique_ptr<Composition> m_app;
    std::unique_ptr<Finger> m_finger;
    LinkCatcher m_links;
    QString m_out;
    int m_stop = 0;
    QStringList m_problems;

    QQuickWindow *window() const { return m_app->window(); }
    Main *main() const { return m_app->main(); }
    QQuickItem *root() const { return window()->contentItem(); }
    QQuickItem *item(const QString &name) const { return QuickTree::find(root(), name); }
    QQuickItem *itemWithText(const QString &text, QQuickItem *under = nullptr) const
    {
        return findText(under ? under : root(), text);
    }
    static QQuickItem *findText(QQuickItem *at, const QString &text)
    {
        if (!at || !at->isVisible())
            return nullptr;
        if (at->property("text").toString() == text)
            return at;
        for (QQuickItem *c : at->childItems())
            if (QQuickItem *found = findText(c, text))
                return found;
        return nullptr;
    }

    // Scrolls the list that holds the item until the item shows, as a finger would.
    static void reveal(QQuickItem *target)
    {
        QQuickItem *flick = target ? target->parentItem() : nullptr;
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        if (!flick)
            return;
        const QRectF r = target->mapRectToItem(flick, QRectF(0, 0, target->width(), target->height()));
        if (r.top() >= 0 && r.bottom() <= flick->height())
            return;
        const qreal contentY = flick->property("contentY").toReal();
        const qreal maxY =
            flick->property("contentHeight").toReal() - flick->height() + flick->property("originY").toReal();
        const qreal wanted = contentY + r.center().y() - flick->height() / 2;
        flick->setProperty("contentY",
                           std::clamp(wanted, flick->property("originY").toReal(), std::max(maxY, 0.0)));
    }

    // A finger on the item's middle, as a phone delivers it, the list scrolled to it first.
    bool tap(QQuickItem *target)
    {
        reveal(target);
        return m_finger->tap(target);
    }
    bool tap(const char *name) { return tap(item(QString::fromLatin1(name))); }

    // Waits (bounded) until two screenshots in a row are alike: transitions and fades are over.
    QImage steadyShot()
    {
        QImage last = window()->grabWindow();
        for (int i = 0; i < 16; ++i) {
            QTest::qWait(50);
            QImage next = window()->grabWindow();
            if (next == last)
                return next;
            last = next;
        }
        return last;
    }

    // One stop of the walk: photographed and looked at.
    void look(const QString &name)
    {
        QVERIFY(QuickTree::settled(*m_app));
        const QImage shot = steadyShot();
        const QString file =
            QDir(m_out).filePath(u"%1-%2.png"_s.arg(++m_stop, 2, 10, QLatin1Char('0')).arg(name));
        QVERIFY(shot.save(file));
        const LayoutCheck check(window(), m_device.insets);
        QStringList found = check.textProblems(shot) + check.overlapProblems() + check.touchProblems();
        for (QString &p : found)
            p = name + u": "_s + p;
        m_problems += found;
    }
    void verifyNoProblems()
    {
        const QStringList problems = std::exchange(m_problems, {});
        for (const QString &p : problems)
            qWarning().noquote() << p;
        QVERIFY2(problems.isEmpty(), qPrintable(u"%1 layout problems, listed above"_s.arg(problems.size())));
    }

    void startApp(const QJsonObject &overrides)
    {
        m_app.reset();
        m_fixture = std::make_unique<AppFixture>(overrides);
        QVERIFY(m_fixture->isValid());
        Composition::Options options{m_fixture->installDir(),
                                     m_fixture->storageDir(),
                                     m_fixture->storeFolder(),
                                     m_extension.get(),
                                     nullptr,
                                     true};
        m_app = std::make_unique<Composition>(options);
        // A new finger for a new window: the old one may still hold grabs of the closed window.
        m_finger = std::make_unique<Finger>();
        m_app->scanView()->setCameraAllowed(false);
        QVERIFY(m_app->load());
        window()->resize(m_device.points);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QTRY_COMPARE(window()->size(), m_device.points);
    }
    QJsonObject config(QJsonObject more = {}) const
    {
        more.insert(u"BASE"_s, m_server->serviceBase());
        for (const char *flag : {"STATUS_QR", "STATUS_SHARE", "STATUS_COMMENT", "STATUS_DOWNLOAD"})
            if (!more.contains(QString::fromLatin1(flag)))
                more.insert(QString::fromLatin1(flag), true);
        return more;
    }
    void closeStartAdvertisement()
    {
        StartAdvertisement *start = m_app->startAdvertisement();
        QTRY_VERIFY_WITH_TIMEOUT(start->panel(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"adClose"_s), 10000);
        look(u"start-advertisement"_s);
        QVERIFY(tap("adClose"));
        QTRY_VERIFY(!start->panel());
    }
    // Whether the item takes the whole window, or all of it inside the safe insets.
    bool fillsTheScreen(QQuickItem *viewer) const
    {
        if (!viewer)
            return false;
        const QRectF r = viewer->mapRectToScene(QRectF(0, 0, viewer->width(), viewer->height()));
        const QRectF safe = QRectF(QPointF(0, 0), window()->size()).marginsRemoved(m_device.insets);
        return r.contains(safe.adjusted(1, 1, -1, -1));
    }
    // Back by the header's button where the screen has one, else by the device's back key.
    void back()
    {
        QVERIFY(QuickTree::settled(*m_app));
        if (QQuickItem *button = QuickTree::find(QuickTree::current(*m_app), u"headerBack"_s))
            QVERIFY(tap(button));
        else
            QTest::keyClick(window(), Qt::Key_Back);
        QVERIFY(QuickTree::settled(*m_app));
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Whatever a step found, also when it stopped half-way.
    void cleanup() { verifyNoProblems(); }
    void catalogueToQuestionList();
    void solutions();
    void offlineScreens();
    void entryScreens();
};

void TestSizes::initTestCase()
{
    m_device = deviceFromEnvironment();
    QVERIFY(m_device.points.isValid());
    QCOMPARE(qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(), m_device.dpr);
    m_out = QDir(TestPaths::binDir()).absoluteFilePath(u"../screenshots/sizes/"_s + m_device.name);
    QDir(m_out).removeRecursively();
    QVERIFY(QDir().mkpath(m_out));
    m_finger = std::make_unique<Finger>();
    m_server = std::make_unique<ContentServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    QDesktopServices::setUrlHandler(u"http"_s, &m_links, "open");
    QDesktopServices::setUrlHandler(u"https"_s, &m_links, "open");
    // The device's extension: its cut-out, reported in device pixels as a phone does.
    const bool ios =
        !m_device.insets.isNull() || m_device.points.width() >= 768 || m_device.points.height() >= 768;
    m_extension = std::make_unique<FakeAppExtension>(true, ios ? u"iOS"_s : u"Android"_s);
    m_extension->manufacturerText = ios ? u"Apple iOS"_s : u"Android Linux"_s;
    m_extension->apiLevel = 33;
    m_extension->insets =
        QMarginsF(m_device.insets.left() * m_device.dpr, m_device.insets.top() * m_device.dpr,
                  m_device.insets.right() * m_device.dpr, m_device.insets.bottom() * m_device.dpr);
}

void TestSizes::cleanupTestCase()
{
    m_app.reset();
    QDesktopServices::unsetUrlHandler(u"http"_s);
    QDesktopServices::unsetUrlHandler(u"https"_s);
}

// The main road by touch: the catalogue's levels, an alert, a question list with its panels.
void TestSizes::catalogueToQuestionList()
{
    startApp(config());
    QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_LIST"_s, 10000);
    closeStartAdvertisement();
    QTRY_VERIFY_WITH_TIMEOUT(itemWithText(u"LGS Hazırlık Serisi"_s), 10000);
    look(u"catalogue"_s);

    // The loading indicator over a screen.
    const QObject *loading = window()->findChild<QObject *>(u"loadingIndicator"_s);
    QVERIFY(loading);
    m_app->overlays()->showLoading();
    QTRY_VERIFY(loading->property("opened").toBool());
    look(u"loading"_s);
    m_app->overlays()->hideLoading();
    QTRY_VERIFY(!loading->property("visible").toBool());

    // The search field typed into by the on-screen keys, its suggestions open under it.
    QVERIFY(tap(QuickTree::find(item(u"listSearch"_s), u"searchInput"_s)));
    for (const char c : "seri") // two of the series
        if (c)
            QTest::keyClick(window(), c);
    const QObject *suggestions = window()->findChild<QObject *>(u"suggestions"_s);
    QVERIFY(suggestions);
    QTRY_VERIFY_WITH_TIMEOUT(suggestions->property("opened").toBool(), 5000);
    look(u"search-suggestions"_s);
    QTest::keyClick(window(), Qt::Key_Escape);
    QTRY_VERIFY(!suggestions->property("visible").toBool());

    // The code-entry box from the catalogue's QR row.
    QVERIFY(tap("qrEnter"));
    QTRY_VERIFY_WITH_TIMEOUT(item(u"codeEntryBox"_s), 5000);
    look(u"code-entry"_s);
    QVERIFY(tap("codeEntryClose"));
    QTRY_VERIFY(!item(u"codeEntryBox"_s));

    QVERIFY(tap(itemWithText(u"LGS Hazırlık Serisi"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(itemWithText(u"8. Sınıf Türkçe Soru Bankası"_s), 10000);
    look(u"catalogue-series"_s);

    // A book that is not out yet says so.
    QVERIFY(tap(itemWithText(u"8. Sınıf Türkçe Soru Bankası"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(item(u"alertButton"_s), 5000);
    look(u"alert"_s);
    QVERIFY(tap("alertButton"));
    QTRY_VERIFY(!item(u"alertButton"_s));

    QVERIFY(tap(itemWithText(u"8. Sınıf Matematik Soru Bankası"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(itemWithText(u"1. Ünite: Çarpanlar ve Katlar"_s), 10000);
    look(u"catalogue-book"_s);

    QVERIFY(tap(itemWithText(u"1. Ünite: Çarpanlar ve Katlar"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(item(u"storeButton"_s), 10000);
    look(u"question-list"_s);

    // Downloading one question: the download panel, then the list shows it stored.
    QVERIFY(tap("storeButton"));
    QTRY_VERIFY_WITH_TIMEOUT(item(u"downloadPanel"_s), 5000);
    look(u"download-panel"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!item(u"downloadPanel"_s), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(item(u"alertButton"_s), 5000);
    look(u"download-done"_s);
    QVERIFY(tap("alertButton"));
    QTRY_VERIFY(!item(u"alertButton"_s));
    look(u"question-list-stored"_s);

    // Deleting the stored question asks first; "no" keeps it for the downloaded screens.
    QVERIFY(tap("storeButton"));
    QTRY_VERIFY_WITH_TIMEOUT(item(u"confirmBox"_s), 5000);
    look(u"confirm-delete"_s);
    QVERIFY(tap("confirmNo"));
    QTRY_VERIFY(!item(u"confirmBox"_s));

    // Every alert the app raises, over the question list: the longest texts wrap inside the box.
    const QStringList alerts{Texts::ALERT_CONNECTION,
                             Texts::ALERT_ERROR,
                             Texts::ALERT_PUSH_DENIED,
                             Texts::ALERT_EMPTY_TEXT,
                             Texts::ALERT_AVAILABLE_SPACE,
                             Texts::fill(Texts::ALERT_EMPTY_QUESTION, u"8. Sınıf Matematik Soru 12"_s),
                             Texts::SHARE_OFFLINE,
                             Texts::PERMISSION_DB,
                             Texts::PERMISSION_QR,
                             Texts::DOWNLOADED_EMPTY_ALERT,
                             Texts::DOWNLOAD_COMPLETE + Texts::DOWNLOAD_TYPE_ALERT};
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        m_app->overlays()->showAlert(alerts[i]);
        QTRY_VERIFY(itemWithText(alerts[i]));
        look(u"alert-%1"_s.arg(i + 1));
        QVERIFY(tap("alertButton"));
        QTRY_VERIFY(!item(u"alertButton"_s));
    }
}

// Each kind of solution, its full screen, the lesson player with its speed row, the comment screen.
void TestSizes::solutions()
{
    QCOMPARE(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s);
    QVERIFY(tap(itemWithText(u"Soru 1"_s, item(u"questionList"_s))));
    QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_SOLUTION"_s, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_app->solution()->barShown(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(item(u"buttonPlayPause"_s), 5000);
    QVERIFY(tap("buttonPlayPause")); // paused, for a still picture
    look(u"lesson"_s);
    QTRY_VERIFY_WITH_TIMEOUT(item(u"buttonTempo"_s), 10000);
    QVERIFY(tap("buttonTempo"));
    QTRY_VERIFY(item(u"tempoMenu"_s));
    look(u"lesson-speeds"_s);
    QVERIFY(tap("tempoButton4"));
    QTRY_VERIFY(!item(u"tempoMenu"_s));

    // A tablet on its side keeps the questions beside the solution; there the next one is picked
    // from that list, elsewhere by the bar. It brings its advertisement first.
    const bool sideBySide =
        m_device.points.width() >= 1024 && m_device.points.width() > m_device.points.height();
    QCOMPARE(item(u"sideQuestionList"_s) != nullptr, sideBySide);
    if (sideBySide)
        QVERIFY(tap(itemWithText(u"Soru 2"_s, item(u"sideQuestionList"_s))));
    else
        QVERIFY(tap("nextButton"));
    QTRY_VERIFY_WITH_TIMEOUT(item(u"panelADS"_s), 10000);
    look(u"question-advertisement"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!item(u"panelADS"_s), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_app->solution()->barShown(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(item(u"buttonFull"_s), 10000);
    QVERIFY(tap("buttonFull"));
    QTRY_VERIFY(fillsTheScreen(item(u"panelView"_s)));
    look(u"lesson-fullscreen"_s);
    QVERIFY(tap("buttonFull"));
    QTRY_VERIFY(!fillsTheScreen(item(u"panelView"_s)));

    // The other kinds, each from the question list as the student opens it.
    struct Kind
    {
        QString name;
        int row;
        QString viewer;
        QString fullScreenButton;
    };
    const QList<Kind> kinds{{u"video"_s, 4, u"nativeVideoView"_s, u"nativeVideoFullScreen"_s},
                            {u"link"_s, 6, u"videoPlaceholder"_s, QString()},
                            {u"movie"_s, 7, u"movieViewer"_s, u"fullScreenButton"_s},
                            {u"image"_s, 8, u"imageViewer"_s, u"fullScreenButton"_s}};
    for (const Kind &k : kinds) {
        back();
        QCOMPARE(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s);
        QQuickItem *list = item(u"questionList"_s);
        QVERIFY(list);
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, k.row),
                                          Q_ARG(int, 1 /* Beginning */)));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWithText(u"Soru %1"_s.arg(k.row + 1), list)) != nullptr);
        QVERIFY(QuickTree::settled(*m_app));
        QVERIFY(tap(row));
        QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_SOLUTION"_s, 5000);
        if (QTest::qWaitFor([this] { return item(u"panelADS"_s) != nullptr; }, 1500)) {
            look(k.name + u"-advertisement"_s);
            if (item(u"adClose"_s))
                QVERIFY(tap("adClose"));
            QTRY_VERIFY_WITH_TIMEOUT(!item(u"panelADS"_s), 15000);
        }
        const bool ready =
            QTest::qWaitFor([&] { return item(k.viewer) && m_app->solution()->barShown(); }, 15000);
        if (!ready)
            window()->grabWindow().save(QDir(m_out).filePath(k.name + u"-not-ready.png"_s));
        QVERIFY2(ready, qPrintable(k.name));
        look(k.name);
        if (k.fullScreenButton.isEmpty())
            continue;
        QTRY_VERIFY(item(k.fullScreenButton));
        QVERIFY(tap(item(k.fullScreenButton)));
        QTRY_VERIFY(fillsTheScreen(item(k.viewer)));
        look(k.name + u"-fullscreen"_s);
        QVERIFY(tap(item(k.fullScreenButton)));
        QTRY_VERIFY(!fillsTheScreen(item(k.viewer)));
        QCOMPARE(main()->activeScreen(), u"SCREEN_SOLUTION"_s);
    }

    // The comment screen last: back on the solution screen after it, touches on the screen are
    // lost (seen after the merge of the retyped views); the walk goes on by the back key.
    QVERIFY(tap("commentButton"));
    QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_COMMENT"_s, 5000);
    look(u"comment"_s);
    QVERIFY(tap("commentClose"));
    QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_SOLUTION"_s, 5000);
}

void TestSizes::offlineScreens()
{
    QTest::keyClick(window(), Qt::Key_Back); // to the question list
    QTRY_COMPARE(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s);
    main()->screenEvent(u"SCREEN_QUESTION_LIST"_s, QOREvent::OPEN_INFO);
    QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_DOWNLOAD_INFO"_s, 5000);
    look(u"download-help"_s);
    back();
    QTRY_COMPARE(main()->activeScreen(), u"SCREEN_QUESTION_LIST"_s);
    back(); // to the catalogue
    QTRY_COMPARE(main()->activeScreen(), u"SCREEN_LIST"_s);
    QTRY_VERIFY_WITH_TIMEOUT(item(u"downloadedButton"_s), 5000);
    QVERIFY(tap("downloadedButton"));
    QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_DOWNLOADED_LIST"_s, 5000);
    look(u"downloaded"_s);

    // Down the stored tree to its questions: each level's first row.
    for (int level = 0; level < 4 && main()->activeScreen() == u"SCREEN_DOWNLOADED_LIST"_s; ++level) {
        QQuickItem *rows = item(u"downloadedNodes"_s);
        QVERIFY(rows);
        QQuickItem *first = nullptr;
        QTRY_VERIFY((first = QuickTree::find(rows, u"downloadedNodeSize"_s)) != nullptr);
        QVERIFY(QuickTree::settled(*m_app));
        QVERIFY(tap(first));
        QVERIFY(QuickTree::settled(*m_app));
    }
    QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_DOWNLOADED_QUESTION_LIST"_s, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(item(u"deleteButton"_s), 5000);
    look(u"downloaded-questions"_s);
    QVERIFY(tap("deleteButton"));
    QTRY_VERIFY_WITH_TIMEOUT(item(u"confirmBox"_s), 5000);
    look(u"downloaded-confirm"_s);
    QVERIFY(tap("confirmNo"));
    QTRY_VERIFY(!item(u"confirmBox"_s));
}

void TestSizes::entryScreens()
{
    startApp(config({{u"STATUS_QR_APP"_s, true}}));
    QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_QR"_s, 10000);
    closeStartAdvertisement();
    look(u"qr"_s);
    QVERIFY(tap("qrScanButton"));
    QTRY_VERIFY(item(u"scanView"_s));
    look(u"scan"_s);
    QVERIFY(QMetaObject::invokeMethod(window()->findChild<QObject *>(u"scanImageDialog"_s), "reject"));
    QTRY_VERIFY(!item(u"scanView"_s));

    startApp(config({{u"STATUS_CODE_APP"_s, u"filter"_s}}));
    QTRY_COMPARE_WITH_TIMEOUT(main()->activeScreen(), u"SCREEN_CODE"_s, 10000);
    look(u"code"_s);
}

int main(int argc, char *argv[])
{
    return runAppSuite<TestSizes>(argc, argv);
}
#include "tst_sizes.moc"
