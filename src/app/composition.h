#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <memory>

class AppExtension;
class Main;
class PermissionsExtension;
class QNetworkAccessManager;
class QOR;
class QORDatabase;
class QORPermission;
class QORTheme;
class QQmlApplicationEngine;
class QQuickWindow;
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
        bool loadTheme = true; // false: the start logo stays until loadTheme() is called
    };

    explicit Composition(Options options, QObject *parent = nullptr);
    ~Composition() override;

    // Creates the window; false when Main.qml cannot be loaded.
    bool load();
    void loadTheme();

    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    Main *main() const { return m_main; }
    QORTheme *theme() const { return m_theme; }
    QORDatabase *database() const { return m_database; }
    QORPermission *permission() const { return m_permission; }
    QOR *root() const { return m_root; }
    QString storageDir() const { return m_options.storageDir; }
    ServerValues *server() const { return m_server; }
    TextsBridge *texts() const { return m_texts; }
    ScreenList *screenList() const { return m_screenList; }
    ScreenQuestionList *questionList() const { return m_questionList; }
    ScreenSolution *solution() const { return m_solution; }
    StartAdvertisement *startAdvertisement() const { return m_startAd; }
    Browser *browser() const { return m_browser; }
    ShareSheet *shareSheet() const { return m_shareSheet; }
    QtVideoPlayer *videoPlayer() const { return m_videoPlayer; }

private:
    static void registerServices();

    Options m_options;
    std::unique_ptr<AppExtension> m_ownExtension;
    std::unique_ptr<PermissionsExtension> m_ownPermissions;
    QOR *m_root = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QORPermission *m_permission = nullptr;
    QORDatabase *m_database = nullptr;
    QORTheme *m_theme = nullptr;
    Main *m_main = nullptr;
    ServerValues *m_server = nullptr;
    TextsBridge *m_texts = nullptr;
    ScreenList *m_screenList = nullptr;
    ScreenQuestionList *m_questionList = nullptr;
    Browser *m_browser = nullptr;
    ShareSheet *m_shareSheet = nullptr;
    QtVideoPlayer *m_videoPlayer = nullptr;
    ScreenSolution *m_solution = nullptr;
    StartAdvertisement *m_startAd = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};
