/*
 * Runs the source-list screen through QR scans and typed codes and checks what it shows, signals
 * and sends to a local content server. One environment, scanner and extension serve the whole
 * class, while each test builds a fresh screen on them. A test normally loads the top list,
 * attaches signal spies, starts a lookup, waits for the screen to settle, and then compares the
 * list, the paths and the recorded requests. The names of the top list are captured once at the
 * start and serve as the reference for the screen being at, or back at, the top.
 */
#include "config/texts.h"
#include "device/desktopscannerextension.h"
#include "device/qorscanner.h"
#include "qrfixture.h"
#include "screenenv.h"
#include "screens/screenlist.h"
#include "screens/screenqr.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Reads the names in row order, so comparing two results checks the order of the list as well as
// its content.
QStringList names(const SourceListModel *model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->node(row).value(QStringLiteral("nm")).toString();
    return out;
}
// Ids occur both as JSON strings and as numbers, so 11 and "11" both become "11" here. A missing
// id falls back to 0 and gives "0", which matches none of the ids expected below.
QString idText(const QJsonValue &id)
{
    return id.isString() ? id.toString() : QString::number(id.toInteger());
}
} // namespace

// Scan and code entry on the source list, against the sample catalogue on the content server.
class TestScreenListQR : public QObject
{
    Q_OBJECT
    ScreenEnv m_env;
    // Must stay declared before the scanner, which is constructed with its address: members are
    // initialised in declaration order and destroyed in reverse.
    DesktopScannerExtension m_extension;
    QORScanner m_scanner{&m_extension, {}};
    // Filled once in initTestCase and only read afterwards. Tests compare against it to show that
    // the list is at the top level.
    QStringList m_top;
    QStringList m_series;

    // Takes the environment's services and replaces only the scanner. Every screen built here
    // shares that one scanner, so an image chosen on the extension can reach whichever screen
    // asked for a scan.
    std::unique_ptr<ScreenList> makeScreen()
    {
        ScreenServices services = m_env.services();
        services.scanner = &m_scanner;
        return std::make_unique<ScreenList>(services);
    }
    // Waits for lookups and level loads alike, since the screen reports them separately. It
    // returns at once when nothing is running, so call it only after the action has started its
    // work; false means the ten seconds ran out.
    static bool settle(ScreenList &screen)
    {
        return QTest::qWaitFor([&] { return !screen.busy() && !screen.refreshing(); }, 10000);
    }
    // Shows the screen and waits for rows as well as for idle, because an idle screen with an
    // empty list has not loaded yet. Spies attached after this call do not see the signals of the
    // first load.
    bool enter(ScreenList &screen)
    {
        screen.showing();
        return QTest::qWaitFor([&] { return !screen.busy() && screen.model()->rowCount() > 0; }, 10000);
    }
    // The environment outlives the single test, so earlier tests may have added to this count.
    // Compare it with a value taken beforehand, not with a fixed number.
    qsizetype lookups() const { return m_env.requests(QStringLiteral("qr_read")).size(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Tests deliver codes as image files through chooseImage, so no camera is involved.
        m_extension.setCameraAllowed(false);
        QrFixture::useSampleCatalogue(m_env);
        QString error;
        QVERIFY2(m_env.start(&error), qPrintable(error));
        auto screen = makeScreen();
        QVERIFY(enter(*screen));
        m_top = names(screen->model());
        QVERIFY(m_top.contains(QStringLiteral("LGS Hazırlık Serisi")));
    }
    // Runs before each test function and each data row. Resetting here rather than at the end of a
    // test matters because a failed QVERIFY or QCOMPARE returns early and would skip any cleanup
    // after it.
    void init()
    {
        m_env.online = true;
        m_env.server->clearFaults();
        m_env.configure(true);
    }

    // A scanned catalogue node: its children under the scanned root; one back shows the top.
    void scannedNodeWalksInside_data()
    {
        QTest::addColumn<QString>("codeMode");
        QTest::addColumn<bool>("leavesAtTop");
        QTest::newRow("no code mode") << "none" << false;
        // In this mode a back action at the top level emits complete; in the other row the same
        // action emits nothing.
        QTest::newRow("catalogue-code mode") << "filter" << true;
    }
    void scannedNodeWalksInside()
    {
        QFETCH(QString, codeMode);
        QFETCH(bool, leavesAtTop);
        // Replaces the configuration that init has just set, and does so before the screen is
        // built.
        m_env.configure(true, codeMode);
        auto screen = makeScreen();
        QVERIFY(enter(*screen));
        QSignalSpy loading(screen.get(), &ScreenList::loadingRequested);
        QSignalSpy complete(screen.get(), &ScreenList::complete);
        // The scan has to be requested first; the chosen image then answers that request.
        screen->scanQR();
        m_extension.chooseImage(QUrl::fromLocalFile(QrFixture::sampleCode(QStringLiteral("mvk-seri.png"))));
        QVERIFY(settle(*screen));
        QCOMPARE(names(screen->model()), (QStringList{QStringLiteral("1. Ünite: Çarpanlar ve Katlar"),
                                                      QStringLiteral("2. Ünite: Üslü İfadeler"),
                                                      QStringLiteral("3. Ünite: Kareköklü İfadeler")}));
        QVERIFY(screen->backVisible());
        // The path holds the scanned root followed by the node itself. The root exists for
        // navigation only: the tree path checked further down does not contain it.
        const QJsonArray path = screen->path();
        QCOMPARE(path.size(), 2);
        QCOMPARE(path.at(0).toObject(), ScreenList::scannedRoot());
        QCOMPARE(idText(path.at(1).toObject().value(QStringLiteral("id"))), QStringLiteral("11"));
        QVERIFY(!loading.isEmpty());
        QCOMPARE(loading.first().first().toBool(), true);

        // A leaf below it is filed under the node, the node under the top.
        QSignalSpy opened(screen.get(), &ScreenList::open);
        // Opening a leaf is checked without waiting, so the open signal has to be emitted within
        // select itself.
        screen->select(0);
        QCOMPARE(opened.size(), 1);
        const QJsonArray tree = screen->mainTreePath();
        // For the first unit the tree is node 11 with parent "-1", then the leaf with parent "11".
        QCOMPARE(tree.size(), 2);
        QCOMPARE(idText(tree.at(0).toObject().value(QStringLiteral("id"))), QStringLiteral("11"));
        QCOMPARE(tree.at(0).toObject().value(QStringLiteral("pid")).toString(), QStringLiteral("-1"));
        QCOMPARE(idText(tree.at(1).toObject().value(QStringLiteral("pid"))), QStringLiteral("11"));

        screen->back();
        QVERIFY(settle(*screen));
        QCOMPARE(names(screen->model()), m_top);
        QVERIFY(!screen->backVisible());
        // The list is already at the top here, so this second back action is the one that
        // separates the two code modes.
        screen->back();
        QCOMPARE(complete.size(), leavesAtTop ? 1 : 0);
    }

    // The other outcomes, typed in the code-entry pop-up.
    void typedOutcomes_data()
    {
        // An empty alert or url in a row means that the matching signal must not be emitted at
        // all.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("source, trimmed") << "  MVK-111 \t"
                                         << "MVK-111"
                                         << ""
                                         << "" << true;
        QTest::newRow("web page") << "MVK-WEB"
                                  << "MVK-WEB"
                                  << ""
                                  << "/files/sayfalar/karekod-web.html" << false;
        QTest::newRow("error")
            << "MVK-HATA"
            << "MVK-HATA"
            << "Bu karekodun süresi dolmuştur. Lütfen kitabının yeni baskısındaki karekodu tara."
            << "" << false;
        QTest::newRow("error beats web page") << "MVK-CIFT"
                                              << "MVK-CIFT"
                                              << "Bu karekod artık kullanılmıyor."
                                              << "" << false;
    }
    void typedOutcomes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, alert);
        QFETCH(QString, url);
        QFETCH(bool, opens);
        auto screen = makeScreen();
        QVERIFY(enter(*screen));
        QSignalSpy alerts(screen.get(), &ScreenList::alertRequested);
        QSignalSpy urls(screen.get(), &ScreenList::openUrlRequested);
        QSignalSpy opened(screen.get(), &ScreenList::open);
        QSignalSpy closes(screen.get(), &ScreenList::closeCodeEntryRequested);
        // Tells the screen that the pop-up is showing, so that accepting a code has something to
        // close. The single close request is checked before the reply is awaited.
        screen->setCodeEntryOpen(true);
        screen->enterCode(typed);
        QCOMPARE(closes.size(), 1);
        QVERIFY(settle(*screen));
        QCOMPARE(ScreenEnv::queryItem(m_env.requests(QStringLiteral("qr_read")).last(), QStringLiteral("qr")),
                 sent);
        QCOMPARE(alerts.size(), alert.isEmpty() ? 0 : 1);
        if (!alert.isEmpty())
            QCOMPARE(alerts.first().first().toString(), alert);
        QCOMPARE(urls.size(), url.isEmpty() ? 0 : 1);
        // The rows hold only the path. The expected address is the server's host followed by it,
        // so the host is taken from the running server.
        if (!url.isEmpty())
            QCOMPARE(urls.first().first().toUrl().toString(), m_env.server->host() + url);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        if (opens) {
            QCOMPARE(opened.first().first().toJsonObject().value(QStringLiteral("id")).toInt(), 111);
            // Compares the whole array, so an extra key or a different JSON type fails as well as
            // a wrong value.
            QCOMPARE(screen->mainTreePath(), leafPath());
            QVERIFY(!screen->deviceBackEnabled());
        } else {
            // The list stays where it was.
            QCOMPARE(names(screen->model()), m_top);
        }
    }

    // Blank input counts as no entry: the pop-up stays open, no loading overlay appears and
    // nothing is sent. This differs from the QR start screen, which sends a code made only of
    // spaces.
    void blankCodeDoesNothing()
    {
        auto screen = makeScreen();
        QVERIFY(enter(*screen));
        QSignalSpy closes(screen.get(), &ScreenList::closeCodeEntryRequested);
        QSignalSpy loading(screen.get(), &ScreenList::loadingRequested);
        const qsizetype before = lookups();
        screen->setCodeEntryOpen(true);
        screen->enterCode(QStringLiteral("   "));
        screen->enterCode(QString());
        QVERIFY(closes.isEmpty());
        QVERIFY(loading.isEmpty());
        QCOMPARE(lookups(), before);
        // The back action only closes the pop-up while it is open.
        screen->back();
        QCOMPARE(closes.size(), 1);
    }

    void codeEntryReopens()
    {
        auto screen = makeScreen();
        QSignalSpy closes(screen.get(), &ScreenList::closeCodeEntryRequested);
        QSignalSpy opens(screen.get(), &ScreenList::codeEntryRequested);
        screen->openCodeEntry();
        QCOMPARE(closes.size(), 0);
        QCOMPARE(opens.size(), 1);
        screen->setCodeEntryOpen(true);
        // With the pop-up marked open, asking again produces one close request and a second open
        // request. The first call, made while it was closed, produced no close request.
        screen->openCodeEntry();
        QCOMPARE(closes.size(), 1);
        QCOMPARE(opens.size(), 2);
    }

    void noConnectionSendsNothing()
    {
        auto screen = makeScreen();
        QVERIFY(enter(*screen));
        QSignalSpy alerts(screen.get(), &ScreenList::alertRequested);
        // Goes offline only after the list has loaded, so the alerts counted below come from the
        // two code actions alone.
        m_env.online = false;
        const qsizetype before = lookups();
        screen->enterCode(QStringLiteral("MVK-111"));
        screen->scanQR();
        m_extension.chooseImage(QUrl::fromLocalFile(QrFixture::sampleCode(QStringLiteral("mvk-111.png"))));
        // No waiting is needed, as both routes refuse before any request is made. Each gives its
        // own alert, hence two.
        QCOMPARE(alerts.size(), 2);
        QCOMPARE(alerts.at(0).first().toString(), Texts::ALERT_CONNECTION);
        QCOMPARE(alerts.at(1).first().toString(), Texts::ALERT_CONNECTION);
        QCOMPARE(lookups(), before);
    }

    void failedLookupKeepsTheList()
    {
        auto screen = makeScreen();
        QVERIFY(enter(*screen));
        QSignalSpy alerts(screen.get(), &ScreenList::alertRequested);
        QSignalSpy loading(screen.get(), &ScreenList::loadingRequested);
        // Only the code lookup is faulted, after the list has loaded. MVK-SERI is a node code that
        // would otherwise have replaced the list.
        QVERIFY(m_env.server->setFault(QStringLiteral("qr_read"), ContentServer::Drop));
        screen->enterCode(QStringLiteral("MVK-SERI"));
        QVERIFY(settle(*screen));
        QCOMPARE(alerts.last().first().toString(), Texts::ALERT_ERROR);
        QCOMPARE(loading.last().first().toBool(), false);
        QCOMPARE(names(screen->model()), m_top);
        QVERIFY(!screen->backVisible());
    }

    // A lookup started while a level loads drops that load: the list keeps the level it showed,
    // and a refresh reloads that level, not the dropped one.
    void lookupDropsLevelLoad()
    {
        auto screen = makeScreen();
        QVERIFY(enter(*screen));
        QSignalSpy urls(screen.get(), &ScreenList::openUrlRequested);
        // Set after the top list has loaded, so the delay falls on the level load started by the
        // next select. That load is then still running when the code is entered.
        QVERIFY(m_env.server->setFault(QStringLiteral("source_list"), ContentServer::Delay, 1500, 1));
        // The position in m_top equals the model row, because names() walks the rows in order.
        screen->select(int(m_top.indexOf(QStringLiteral("LGS Hazırlık Serisi"))));
        QVERIFY(screen->refreshing());
        // A web page code is used because its outcome leaves the list alone, so any change of
        // level could come only from the dropped load.
        screen->enterCode(QStringLiteral("MVK-WEB"));
        QVERIFY(!screen->refreshing());
        QVERIFY(settle(*screen));
        QCOMPARE(urls.size(), 1);
        QCOMPARE(names(screen->model()), m_top);
        QCOMPARE(idText(screen->currentNode().value(QStringLiteral("id"))), QStringLiteral("-1"));
        screen->refresh();
        QVERIFY(settle(*screen));
        QCOMPARE(names(screen->model()), m_top);
        // The id in the last request shows which level was reloaded: "-1" is the top, not the
        // series selected earlier.
        QCOMPARE(
            ScreenEnv::queryItem(m_env.requests(QStringLiteral("source_list")).last(), QStringLiteral("id")),
            QStringLiteral("-1"));
    }

    // A lookup that drops the entry's update check keeps its loading overlay up until its reply.
    void lookupDuringUpdateCheck()
    {
        // Stored before the screen is shown; the test then expects that showing the screen sends a
        // check_update request.
        const QJsonObject question{{QStringLiteral("id"), 9001},
                                   {QStringLiteral("nm"), QStringLiteral("Soru")},
                                   {QStringLiteral("solved_type"), QStringLiteral("tamiro")},
                                   {QStringLiteral("video"), QStringLiteral("http://h/l/q9001.xml")},
                                   {QStringLiteral("audio"), QStringLiteral("http://h/l/q9001.mp3")},
                                   {QStringLiteral("swf"), QString()},
                                   {QStringLiteral("order"), 1}};
        QVERIFY(m_env.insertRow(question, ScreenQR::leafTreePath(question)));
        auto screen = makeScreen();
        QSignalSpy loading(screen.get(), &ScreenList::loadingRequested);
        QSignalSpy urls(screen.get(), &ScreenList::openUrlRequested);
        const qsizetype checks = m_env.requests(QStringLiteral("check_update")).size();
        QVERIFY(m_env.server->setFault(QStringLiteral("check_update"), ContentServer::Delay, 1500, 1));
        screen->showing();
        // Waits for the request to reach the server instead of calling enter(), which returns only
        // once the screen is idle, when the check would already be over.
        QTRY_COMPARE_WITH_TIMEOUT(m_env.requests(QStringLiteral("check_update")).size(), checks + 1, 10000);
        QVERIFY(screen->busy());
        // Discards the signals of the entry so that the positions below start at the lookup:
        // false, true, and a final false with the reply.
        loading.clear();
        screen->enterCode(QStringLiteral("MVK-WEB"));
        QCOMPARE(loading.size(), 2);
        QCOMPARE(loading.at(0).first().toBool(), false); // the update check's
        QCOMPARE(loading.at(1).first().toBool(), true);  // the lookup's
        QVERIFY(settle(*screen));
        QCOMPARE(urls.size(), 1);
        QCOMPARE(loading.size(), 3);
        QCOMPARE(loading.last().first().toBool(), false);
    }

    // A catalogue node handed over by the QR start screen: the path starts with it, and a leaf
    // below it is filed under it with the node under the top.
    void nodeFromStartScreen()
    {
        auto screen = makeScreen();
        QSignalSpy complete(screen.get(), &ScreenList::complete);
        // Hands over the node before the screen is shown, so the first load made by enter()
        // fetches this node's children instead of the top list.
        screen->showNode(
            QJsonObject{{QStringLiteral("id"), 11},
                        {QStringLiteral("nm"), QStringLiteral("8. Sınıf Matematik Soru Bankası")},
                        {QStringLiteral("parent"), QStringLiteral("true")}}
                .toVariantMap());
        QVERIFY(enter(*screen));
        QCOMPARE(screen->model()->rowCount(), 3);
        // Row 1 is the second unit, id 112, so the expected tree is node 11 under "-1", then 112
        // under "11".
        screen->select(1);
        const QJsonArray tree = screen->mainTreePath();
        QCOMPARE(tree.size(), 2);
        QCOMPARE(tree.at(0).toObject().value(QStringLiteral("pid")).toString(), QStringLiteral("-1"));
        QCOMPARE(tree.at(0).toObject().value(QStringLiteral("nm")).toString(),
                 QStringLiteral("8. Sınıf Matematik Soru Bankası"));
        QCOMPARE(idText(tree.at(1).toObject().value(QStringLiteral("id"))), QStringLiteral("112"));
        QCOMPARE(idText(tree.at(1).toObject().value(QStringLiteral("pid"))), QStringLiteral("11"));
        // One back action returns to the start screen.
        screen->back();
        QCOMPARE(complete.size(), 1);
    }

private:
    // The expected tree path of source 111 opened by code: a single entry filed directly under the
    // top. The id is a number and pid a string, and JSON comparison tells the two apart.
    static QJsonArray leafPath()
    {
        return QJsonArray{QJsonObject{{QStringLiteral("id"), 111},
                                      {QStringLiteral("pid"), QStringLiteral("-1")},
                                      {QStringLiteral("nm"), QStringLiteral("1. Ünite: Çarpanlar ve Katlar")},
                                      {QStringLiteral("status"), true}}};
    }
};

// The generated moc file has to be included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestScreenListQR)
#include "tst_screenlistqr.moc"
