/*
 * Wires the whole application in one constructor: defaults for the options, then the services,
 * then the screen controllers, each given the pointers it needs and linked to the others by
 * signals. load() follows and builds the QML engine and the window, which it hands to the objects
 * that could not have it earlier. Start-up is then a chain: the theme's loadComplete starts Main,
 * and Main's configurationRead refreshes the server values and the theme's brand. The construction
 * order counts, because the service structs and lambdas copy member pointers as they are at that
 * moment.
 */
#include "composition.h"
#include "qttranslations.h"

#include "audio/audiodevice.h"
#include "audio/audiodevicefactory.h"
#include "config/contentscale.h"
#include "config/imagelimits.h"
#include "config/installfolder.h"
#include "config/qoros.h"
#include "config/server.h"
#include "controls/spinnerring.h"
#include "device/deeplink.h"
#include "device/desktopappextension.h"
#include "device/desktopscannerextension.h"
#include "device/pushextensiondesktop.h"
#include "device/qor.h"
#include "device/qorpermission.h"
#include "device/qorpermissiondesktop.h"
#include "device/qorpushnotifications.h"
#include "device/qorscanner.h"
#include "device/qorstageorientation.h"
#include "download/storagetidy.h"
#include "overlays/overlays.h"
#include "screens/main.h"
#include "screens/screencode.h"
#include "screens/screencomment.h"
#include "screens/screendownloadedlist.h"
#include "screens/screendownloadedquestionlist.h"
#include "screens/screendownloadinfo.h"
#include "screens/screenlist.h"
#include "screens/screenqr.h"
#include "screens/screenquestionlist.h"
#include "screens/screensolution.h"
#include "serverbridge.h"
#include "solution/browser.h"
#include "solution/qtvideoplayer.h"
#include "solution/sharesheet.h"
#include "solution/startadvertisement.h"
#include "store/filemanager.h"
#include "store/localstore.h"
#include "store/qordatabase.h"
#include "store/storenames.h"
#include "store/watchhistory.h"
#include "textsbridge.h"
#include "theme/qortheme.h"

#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QStandardPaths>

Composition::Composition(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    QtTranslations::install(QCoreApplication::instance());
    ImageLimits::apply();
    // The resolved folders are written back to m_options, so storageDir() and the code below see
    // the path in use and not the empty option.
    if (m_options.installDir.isEmpty())
        m_options.installDir = InstallFolder::path();
    if (m_options.storageDir.isEmpty())
        m_options.storageDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // An extension that the caller passes in stays the caller's and must outlive this object,
    // since lambdas below keep the raw pointer. Only the desktop fallback is owned here. The
    // permissions and push extensions follow the same pattern.
    AppExtension *extension = m_options.extension;
    if (!extension) {
        m_ownExtension = std::make_unique<DesktopAppExtension>();
        extension = m_ownExtension.get();
    }
    PermissionsExtension *permissions = m_options.permissions;
    if (!permissions) {
        m_ownPermissions = std::make_unique<DesktopPermissionsExtension>();
        permissions = m_ownPermissions.get();
    }

    PushExtension *pushExtension = m_options.push;
    if (!pushExtension) {
        m_ownPush = std::make_unique<DesktopPushExtension>();
        pushExtension = m_ownPush.get();
    }

    Server::resetDefaults();
    m_root = new QOR(extension, m_options.storeFolder, this);
    m_root->start();
    // Deep links come right after the application state; main() has started the service already.
    m_deepLink = m_options.deepLink ? m_options.deepLink : new DeepLink(this);
    m_network = new QNetworkAccessManager(this);
    m_permission = new QORPermission(permissions, {QOROs::os(), extension->androidApiLevel()}, this);
    m_database = new QORDatabase(m_options.storageDir, this);
    m_history = new WatchHistory(m_database, this);
    // Made even when the options bring another scanner, so scanView() has an object to return in
    // either case.
    m_scanView = new DesktopScannerExtension(this);
    m_scanner = new QORScanner(m_options.scanner ? m_options.scanner : m_scanView,
                               {QOROs::os(), extension->androidApiLevel()}, this);
    // The callback tells "no cutout" (nullopt) apart from a cutout whose insets happen to be zero.
    m_theme = new QORTheme(
        m_options.installDir,
        [extension]() -> std::optional<QMarginsF> {
            if (!extension->hasCutout())
                return std::nullopt;
            return extension->cutoutInsets();
        },
        this);
    // The window does not exist until load(), so the ratio is looked up at each call: the
    // application's until then, the window's afterwards, and the application's again once the
    // window is gone, because m_window is a QPointer.
    m_theme->setPixelRatioSource(
        [this] { return m_window ? m_window->devicePixelRatio() : qGuiApp->devicePixelRatio(); });
    m_overlays = new Overlays(this);
    Main::Services services;
    services.network = m_network;
    services.overlays = m_overlays;
    services.database = m_database;
    services.permission = m_permission;
    services.storageDir = m_options.storageDir;
    // The caller's callback is moved into the tidy's own and runs whatever the outcome says, as
    // the outcome is dropped.
    services.tidyStorage = [this](std::function<void()> done) {
        StorageTidy::run(m_database, this,
                         [done = std::move(done)](const StorageTidy::Outcome &) { done(); });
    };
    services.storeFolder = m_options.storeFolder;
    // The path is made absolute first, because a file URL made from a relative folder would not
    // point to a fixed place.
    services.publisherFile =
        QUrl::fromLocalFile(QDir(m_options.installDir).absoluteFilePath(QStringLiteral("publisher.json")));
    m_main = new Main(services, this);
    m_main->setDeepLinkSource(m_deepLink);
    // A link that arrives brings the window to the front: show() for a hidden one, raise() for one
    // behind others, requestActivate() for the focus. Before load() there is no window and nothing
    // happens here.
    connect(m_deepLink, &DeepLink::activationRequested, this, [this] {
        if (m_window) {
            m_window->show();
            m_window->raise();
            m_window->requestActivate();
        }
    });

    QORPushNotifications::Services push;
    push.network = m_network;
    push.extension = pushExtension;
    // A function and not a value, so the id is read from the root object when it is needed.
    push.deviceId = [root = m_root] { return root->deviceId(); };
    push.storeFolder = m_options.storeFolder;
    m_push = new QORPushNotifications(push, this);
    // Nothing here initializes push by itself; it waits for Main's request.
    connect(m_main, &Main::pushRegistrationRequested, m_push, &QORPushNotifications::initialize);
    connect(m_push, &QORPushNotifications::alertRequested, m_overlays, &Overlays::showAlert);

    // The catalogue screens' controllers; their views reach them as singletons.
    FileManager::setPrivateStorage(m_options.storageDir);
    ScreenServices catalogue;
    catalogue.network = m_network;
    catalogue.db = m_database;
    // The code is read from the local store on each call, so a code saved during the session is
    // used without rebuilding the controllers.
    catalogue.catalogueCode = [folder = m_options.storeFolder]() {
        return LocalStore(StoreNames::code(), folder).text(QStringLiteral("code"));
    };
    catalogue.scanner = m_scanner;
    m_screenList = new ScreenList(catalogue, this);
    m_screenQR = new ScreenQR(catalogue, this);
    // A tree path found by the QR screen goes to the screen list. The question list and the
    // solution screen ask that list for the path through lambdas, so it is held in one place and
    // they follow the change.
    connect(m_screenQR, &ScreenQR::treePathSet, m_screenList, &ScreenList::setMainTreePath);
    connect(m_scanner, &QORScanner::alertRequested, m_overlays, &Overlays::showAlert);
    m_questionList = new ScreenQuestionList(
        catalogue, [list = m_screenList]() { return list->mainTreePath(); }, this);
    m_downloadedList = new ScreenDownloadedList(m_database, this);
    m_downloadedQuestionList = new ScreenDownloadedQuestionList(m_database, this);
    // Both question lists and the solution screen get the same history object, so they work on one
    // record of what was watched.
    m_questionList->model()->setWatchHistory(m_history);
    m_downloadedQuestionList->model()->setWatchHistory(m_history);
    m_downloadInfo = new ScreenDownloadInfo(this);
    m_screenCode = new ScreenCode(m_options.storeFolder, this);
    m_screenComment = new ScreenComment(catalogue, this);
    // Must stay after the last controller that connectOverlays() uses: a connect() on a pointer
    // that is still null fails with no more than a warning, and that screen's alerts would be
    // lost.
    connectOverlays();

    // The solution screen and the advertisements, with the desktop's browser, share layer and
    // video player.
    m_browser = new DesktopBrowser(this);
    m_shareSheet = new ClipboardShareSheet(this);
    m_videoPlayer = new QtVideoPlayer(this);
    ScreenSolution::Services solution;
    solution.network = m_network;
    solution.overlays = m_overlays;
    solution.storageFolder = QDir(m_options.storageDir).filePath(Server::FOLDER);
    solution.browser = m_browser;
    solution.shareSheet = m_shareSheet;
    solution.videoPlayer = m_videoPlayer;
    solution.manufacturer = [extension]() { return extension->manufacturer(); };
    solution.treePath = [list = m_screenList]() { return list->mainTreePath(); };
    // Each call asks the factory for a device, so none is made before the solution screen wants
    // one.
    solution.audio = []() { return AudioDeviceFactory::create(); };
    solution.history = m_history;
    solution.contentScale = []() { return ContentScale::factor(); };
    // Read at the time of use, because the player is attached to its window only in load().
    solution.videoScale = [player = m_videoPlayer]() { return player->devicePixelRatio(); };
    // QMarginsF takes left, top, right, bottom, in that order.
    solution.cutout = [theme = m_theme]() {
        const Cutout c = theme->cutout();
        return QMarginsF(c.leftZero, c.topZero, c.rightZero, c.bottomZero);
    };
    m_solution = new ScreenSolution(solution, this);
    m_startAd = new StartAdvertisement(PanelADS::Services{m_network, m_browser, true}, this);
    // The handler fetches the advertisement from Main instead of taking it from the signal.
    connect(m_main, &Main::startAdvertisementChanged, m_startAd,
            [this] { m_startAd->show(m_main->startAdvertisement()); });

    m_server = new ServerValues(this);
    m_texts = new TextsBridge(this);
    // Direct slots run in the order they were connected, so the server values are refreshed before
    // the theme's brand.
    connect(m_main, &Main::configurationRead, m_server, &ServerValues::refresh);
    connect(m_main, &Main::configurationRead, m_theme, &QORTheme::refreshBrand);
    // Main starts only when the theme has loaded. With the loadTheme option off, start-up
    // therefore waits until someone calls loadTheme().
    connect(m_theme, &QORTheme::loadComplete, m_main, &Main::start);
    // The safe insets are read again after every turn of the device.
    connect(QORStageOrientation::instance(), &QORStageOrientation::orientationChanged, m_theme,
            &QORTheme::refreshCutout);
}

// The controllers ask for alerts and the loading indicator by signals; the overlays answer them.
void Composition::connectOverlays()
{
    // The alerts of the scanner and of push are connected in the constructor. Of the controllers
    // here, only the screen list and the question list can also take an alert back.
    Overlays *o = m_overlays;
    connect(m_screenList, &ScreenList::alertRequested, o, &Overlays::showAlert);
    connect(m_screenList, &ScreenList::hideAlertRequested, o, &Overlays::hideAlert);
    connect(m_screenList, &ScreenList::loadingRequested, o, &Overlays::setLoading);
    connect(m_questionList, &ScreenQuestionList::alertRequested, o, &Overlays::showAlert);
    connect(m_questionList, &ScreenQuestionList::hideAlertRequested, o, &Overlays::hideAlert);
    connect(m_questionList, &ScreenQuestionList::loadingRequested, o, &Overlays::setLoading);
    connect(m_screenQR, &ScreenQR::alertRequested, o, &Overlays::showAlert);
    connect(m_screenQR, &ScreenQR::loadingRequested, o, &Overlays::setLoading);
    connect(m_downloadedList, &ScreenDownloadedList::alertRequested, o, &Overlays::showAlert);
    connect(m_downloadedList, &ScreenDownloadedList::loadingRequested, o, &Overlays::setLoading);
    connect(m_screenComment, &ScreenComment::alertRequested, o, &Overlays::showAlert);
    connect(m_screenComment, &ScreenComment::loadingRequested, o, &Overlays::setLoading);
}

// Resetting the engine in the body deletes the window while every member is still alive, so a
// binding evaluated late can still use the getters. m_window becomes null by itself, and the
// services, as child objects, are deleted afterwards by QObject.
Composition::~Composition()
{
    // The views go first: they hold on to the services.
    m_engine.reset();
}

namespace {
// load() writes this dynamic property on the engine and of() reads it.
constexpr const char *compositionKey = "qorComposition";
} // namespace

// The views' singletons (qmlsingletons.h) resolve per engine, so each composition's views see its
// own services.
Composition *Composition::of(QQmlEngine *engine)
{
    // An engine without the property returns an invalid QVariant, which converts to a null
    // pointer.
    return engine ? engine->property(compositionKey).value<Composition *>() : nullptr;
}

// Returns false both when the QML yields no root object and when its first root is not a
// QQuickWindow. The engine is kept in that case, but no service has been given a window.
bool Composition::load()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Set before load(), because singletons can be resolved while Main.qml is being created and
    // of() would return null for them.
    m_engine->setProperty(compositionKey, QVariant::fromValue(this));
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/QOR/qml/Main.qml")));
    const auto roots = m_engine->rootObjects();
    m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!m_window)
        return false;
    m_root->attachWindow(m_window);
    m_videoPlayer->attach(m_engine.get(), m_window);
    m_main->setStage(m_window);
    // Comes after m_window is set, so that the pixel ratio callback from the constructor answers
    // with this window's ratio.
    m_theme->refreshScale();
    // frameSwapped can be emitted on the render thread and comes with every frame: the queued
    // connection moves the call to this object's thread and the single shot keeps it to the first
    // frame. A window that is not visible may never swap a frame, so the theme is then loaded at
    // once.
    if (m_options.loadTheme) {
        // The theme loads once the window has shown its first frame, the start logo: loaded before
        // it, start-up could be over before anything was on the screen.
        if (m_window->isVisible())
            connect(m_window, &QQuickWindow::frameSwapped, this, &Composition::loadTheme,
                    static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        else
            loadTheme();
    }
    return true;
}

// Called by load(), or by the owner when the loadTheme option is off.
void Composition::loadTheme()
{
    m_theme->load();
}
