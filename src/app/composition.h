#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <memory>

class AppExtension;
class DeepLink;
class Main;
class Overlays;
class PermissionsExtension;
class PushExtension;
class QNetworkAccessManager;
class QOR;
class QORDatabase;
class WatchHistory;
class QORScanner;
class DesktopScannerExtension;
class ScannerExtension;
class ScreenQR;
class QORPermission;
class QORPushNotifications;
class QORTheme;
class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;
class ScreenDownloadInfo;
class ScreenDownloadedList;
class ScreenDownloadedQuestionList;
class ScreenCode;
class ScreenComment;
class ScreenList;
class ScreenSolution;
class StartAdvertisement;
class Browser;
class ShareSheet;
class QtVideoPlayer;
class ScreenQuestionList;
class ServerValues;
class TextsBridge;

// Builds the app's services, hands them to the views and starts the UI with Main.qml. main() makes
// one; tests make their own with fakes and temporary folders.
class Composition : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString installDir;  // empty: the installation folder (QOR_INSTALL_DIR or the executable's)
        QString storageDir;  // empty: the app's private storage (QStandardPaths::AppDataLocation)
        QString storeFolder; // empty: the local stores' default folder
        AppExtension *extension = nullptr;           // null: the desktop's
        PermissionsExtension *permissions = nullptr; // null: the desktop's (grants at once)
        bool loadTheme = true;               // false: the start logo stays until loadTheme() is called
        ScannerExtension *scanner = nullptr; // null: the desktop's (camera or image file)
        DeepLink *deepLink = nullptr;        // null: one of its own that only takes links by invoke()
        PushExtension *push = nullptr;       // null: the desktop's (not supported)
    };

    explicit Composition(Options options, QObject *parent = nullptr);
    ~Composition() override;

    // The composition whose engine this is; null for an engine that none made.
    static Composition *of(QQmlEngine *engine);

    // Creates the window; false when Main.qml cannot be loaded.
    bool load();
    void loadTheme();

    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    Main *main() const { return m_main; }
    Overlays *overlays() const { return m_overlays; }
    QORTheme *theme() const { return m_theme; }
    QORDatabase *database() const { return m_database; }
    WatchHistory *history() const { return m_history; }
    QORPermission *permission() const { return m_permission; }
    QOR *root() const { return m_root; }
    DeepLink *deepLink() const { return m_deepLink; }
    QORPushNotifications *push() const { return m_push; }
    QString storageDir() const { return m_options.storageDir; }
    ServerValues *server() const { return m_server; }
    TextsBridge *texts() const { return m_texts; }
    ScreenList *screenList() const { return m_screenList; }
    ScreenQuestionList *questionList() const { return m_questionList; }
    ScreenQR *screenQR() const { return m_screenQR; }
    QORScanner *scanner() const { return m_scanner; }
    // The desktop scanner's view state; inactive when another scanner was given.
    DesktopScannerExtension *scanView() const { return m_scanView; }
    ScreenDownloadedList *downloadedList() const { return m_downloadedList; }
    ScreenDownloadedQuestionList *downloadedQuestionList() const { return m_downloadedQuestionList; }
    ScreenDownloadInfo *downloadInfo() const { return m_downloadInfo; }
    ScreenCode *codeScreen() const { return m_screenCode; }
    ScreenComment *commentScreen() const { return m_screenComment; }
    ScreenSolution *solution() const { return m_solution; }
    StartAdvertisement *startAdvertisement() const { return m_startAd; }
    Browser *browser() const { return m_browser; }
    ShareSheet *shareSheet() const { return m_shareSheet; }
    QtVideoPlayer *videoPlayer() const { return m_videoPlayer; }

private:
    void connectOverlays();

    Options m_options;
    std::unique_ptr<AppExtension> m_ownExtension;
    std::unique_ptr<PermissionsExtension> m_ownPermissions;
    std::unique_ptr<PushExtension> m_ownPush;
    QOR *m_root = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QORPermission *m_permission = nullptr;
    DeepLink *m_deepLink = nullptr;
    QORPushNotifications *m_push = nullptr;
    QORDatabase *m_database = nullptr;
    WatchHistory *m_history = nullptr;
    QORTheme *m_theme = nullptr;
    Overlays *m_overlays = nullptr;
    Main *m_main = nullptr;
    ServerValues *m_server = nullptr;
    TextsBridge *m_texts = nullptr;
    ScreenList *m_screenList = nullptr;
    ScreenQuestionList *m_questionList = nullptr;
    ScreenQR *m_screenQR = nullptr;
    DesktopScannerExtension *m_scanView = nullptr;
    QORScanner *m_scanner = nullptr;
    ScreenDownloadedList *m_downloadedList = nullptr;
    ScreenDownloadedQuestionList *m_downloadedQuestionList = nullptr;
    ScreenDownloadInfo *m_downloadInfo = nullptr;
    ScreenCode *m_screenCode = nullptr;
    ScreenComment *m_screenComment = nullptr;
    Browser *m_browser = nullptr;
    ShareSheet *m_shareSheet = nullptr;
    QtVideoPlayer *m_videoPlayer = nullptr;
    ScreenSolution *m_solution = nullptr;
    StartAdvertisement *m_startAd = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};
