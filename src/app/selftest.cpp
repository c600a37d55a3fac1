/*
 * Drives the real interface through a fixed walk of screens and turns the outcome into an exit
 * code. prepareEnvironment() has to run first, since it sets variables that are read when the
 * application object is created and installs the handler that counts warnings. run() then needs a
 * Composition with its window loaded; it goes offline, stores one lesson, plays a list of
 * navigation steps and checks the active screen after each. Waiting is done by pumping events in
 * waitFor(), so animations and callbacks proceed on the same thread. The walk stops at the first
 * failure with 1, and the warning count is judged at the end.
 */
#include "selftest.h"
#include "config/installfolder.h"
#include "config/server.h"
#include <QFile>
#include <QJsonDocument>

#include "composition.h"
#include "device/network.h"
#include "overlays/overlays.h"
#include "screens/main.h"
#include "screens/qorevent.h"
#include "screens/screenids.h"
#include "store/qordatabase.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace ScreenIds;

namespace {
// Counts from prepareEnvironment() on, so warnings during start-up and loading of the interface
// fail the run too.
int s_warnings = 0;
QtMessageHandler s_previous = nullptr;
QTemporaryDir *s_home = nullptr;

// Counts warnings, critical and fatal messages, then hands each message to the handler that was
// there before, so the output still appears.
void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++s_warnings;
    if (s_previous)
        s_previous(type, context, message);
}

// Processes events until done() holds. The condition is tested before the clock, so one that
// already holds returns true at once without handling events. With ms = 300 and a condition that
// never holds, it returns false soon after 300 ms, later if a single event handler runs long.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
} // namespace

namespace SelfTest {
bool requested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--self-test") == 0)
            return true;
    }
    return false;
}

void prepareEnvironment()
{
    // A platform chosen by the caller is kept, so the walk can also be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    s_home = new QTemporaryDir;
    // Each variable gets a subfolder named after itself, such as <home>/XDG_DATA_HOME, which keeps
    // data, configuration and cache apart.
    for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (s_home->path() + QLatin1Char('/') + QString::fromLatin1(var)).toUtf8());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", s_home->path().toUtf8()); // QTemporaryDir makes it private (0700)
    s_previous = qInstallMessageHandler(countWarnings);
}

int run(Composition &composition)
{
    Main *main = composition.main();
    QQuickWindow *window = composition.window();
    // Found by its objectName, which the window's QML has to keep as "stack". A missing window
    // also ends up as a null stack and is reported below.
    auto *stack = window ? window->findChild<QQuickItem *>(QStringLiteral("stack")) : nullptr;
    auto fail = [](const char *what) {
        std::fprintf(stderr, "self-test: %s\n", what);
        return 1;
    };
    if (!stack)
        return fail("no navigator");
    if (!waitFor([&] { return !main->activeScreen().isEmpty(); }, 20000))
        return fail("the first screen was not set");
    // Waits for the navigator's "busy" property to clear, that is, for the running transition to
    // end; a step started earlier could meet a screen still on the move.
    auto settled = [&] { return waitFor([&] { return !stack->property("busy").toBool(); }); };
    // No content service runs here: offline, the lists keep their screens (a failed question list
    // request would close its screen in the middle of the walk).
    Network::init([] { return std::optional<bool>(false); });
    // A service on this machine counts as reachable whatever the network says: point the app at
    // one elsewhere, so that offline holds.
    {
        QFile file(InstallFolder::publisherFile().toLocalFile());
        QJsonObject config;
        if (file.open(QIODevice::ReadOnly))
            config = QJsonDocument::fromJson(file.readAll()).object();
        // Replaces only BASE, so the publisher's other settings stay as configured; when the file
        // can't be opened, BASE is the only entry. The .invalid domain is reserved and never
        // resolves.
        config.insert(QStringLiteral("BASE"),
                      QStringLiteral("https://icerik.invalid/mobile_solved/mobile_watch.php?ver=3"));
        Server::setPublisher(config);
    }
    const QString root = main->rootScreen();
    // One downloaded lesson, so the downloaded content screen has something to show and stays.
    bool stored = false;
    composition.database()->insert_data(
        QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("nm"), QStringLiteral("Soru 5")}},
        QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                               {QStringLiteral("pid"), QStringLiteral("-1")},
                               {QStringLiteral("nm"), QStringLiteral("Deneme")},
                               {QStringLiteral("status"), true}}},
        main, [&](const QORDatabase::Result &) { stored = true; });
    // The callback sets the flag whether it comes at once or later. The walk must not start before
    // it, because the downloaded screens read this record.
    if (!waitFor([&] { return stored; }))
        return fail("the offline table took no lesson");

    // Every screen through its wiring, so every transition runs once in each direction.
    struct Step
    {
        QString from;
        QString event; // empty: the screen's open event; "close": its close event
        QVariant payload;
        // The screen that must be active once the step has settled.
        QString expect;
    };
    const QVariantMap source{{QStringLiteral("id"), QStringLiteral("1")},
                             {QStringLiteral("nm"), QStringLiteral("Deneme")}};
    const QVariantMap solution{
        {QStringLiteral("list"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("5")}}}},
        {QStringLiteral("index"), 0}};
    QList<Step> steps;
    // With another start screen, one extra step opens the list from it, carrying the source as a
    // code would. When the list is already the root, the walk starts there directly.
    if (root != SCREEN_LIST)
        steps << Step{root, {}, QVariantMap{{QStringLiteral("qr_object"), source}}, SCREEN_LIST};
    // The steps form a chain: each one starts from the screen the step before it expects, so
    // inserting or removing one means repairing both neighbours. Every opened screen is closed
    // again, and the walk ends on the list where it began.
    steps << Step{SCREEN_LIST, {}, source, SCREEN_QUESTION_LIST}
          << Step{SCREEN_QUESTION_LIST, QOREvent::OPEN_INFO, {}, SCREEN_DOWNLOAD_INFO}
          << Step{SCREEN_DOWNLOAD_INFO, QStringLiteral("close"), {}, SCREEN_QUESTION_LIST}
          << Step{SCREEN_QUESTION_LIST, {}, solution, SCREEN_SOLUTION}
          << Step{SCREEN_SOLUTION, QOREvent::OPEN_COMMENT, 5, SCREEN_COMMENT}
          << Step{SCREEN_COMMENT, QStringLiteral("close"), {}, SCREEN_SOLUTION}
          << Step{SCREEN_SOLUTION, QStringLiteral("close"), {}, SCREEN_QUESTION_LIST}
          << Step{SCREEN_QUESTION_LIST, QStringLiteral("close"), {}, SCREEN_LIST}
          << Step{SCREEN_LIST, QOREvent::OPEN_DOWNLOADED_CONTENTS, {}, SCREEN_DOWNLOADED_LIST}
          << Step{SCREEN_DOWNLOADED_LIST, QOREvent::OPEN_DOWNLOADED_QUESTION_LIST, QVariantMap{},
                  SCREEN_DOWNLOADED_QUESTION_LIST}
          << Step{SCREEN_DOWNLOADED_QUESTION_LIST, QStringLiteral("close"), {}, SCREEN_DOWNLOADED_LIST}
          << Step{SCREEN_DOWNLOADED_LIST, QStringLiteral("close"), {}, SCREEN_LIST};
    for (const Step &step : steps) {
        if (step.event.isEmpty())
            main->screenOpen(step.from, step.payload);
        else if (step.event == QLatin1String("close"))
            main->screenClose(step.from);
        else
            main->screenEvent(step.from, step.event, step.payload);
        // Fails on a transition that never ends as well as on a wrong screen; the message gives
        // the screen reached, the event and the starting screen.
        if (!settled() || main->activeScreen() != step.expect) {
            std::fprintf(stderr, "self-test: %s after %s of %s\n", qPrintable(main->activeScreen()),
                         qPrintable(step.event.isEmpty() ? QStringLiteral("open") : step.event),
                         qPrintable(step.from));
            return 1;
        }
    }

    Overlays *overlays = composition.overlays();
    overlays->showLoading();
    overlays->showAlert(QStringLiteral("Öz sınama"));
    overlays->hideLoading();
    overlays->hideAlert();
    QCoreApplication::processEvents();
    // The condition is never true, so this simply runs the event loop for about 300 ms, and its
    // false result is expected.
    waitFor([] { return false; }, 300); // let the pop-ups' own transitions run

    // Checked last, so that warnings from the overlays' closing transitions count as well.
    if (s_warnings > 0)
        return fail("warnings were reported");
    std::printf("self-test: ok (%lld screens)\n", static_cast<long long>(main->screenIds().size()));
    return 0;
}
} // namespace SelfTest
