#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <functional>

class DeepLinkSource;
class Overlays;
class QORDatabase;
class QORPermission;
class QORJSON;
class QNetworkAccessManager;
class QWindow;

// The main controller: the start-up sequence up to the first screen, the navigation wiring between
// the screens, the deep-link check and the start check. The overlays it shows on the way are the
// Overlays service's. It owns no view: the QML side (Main.qml) shows what it asks for through its
// signals and reports the user's actions back through its invokable methods.
//
// A screen plugs in by its row in the wiring table (main.cpp of this folder, screenTable()) and its
// view in the QML module's screen registry (src/app/qml/ScreenRegistry.js).
class Main : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(QString rootScreen READ rootScreen NOTIFY rootScreenChanged)
    Q_PROPERTY(QString activeScreen READ activeScreen NOTIFY activeScreenChanged)
    Q_PROPERTY(QStringList screenIds READ screenIds CONSTANT)
    Q_PROPERTY(QJsonObject startAdvertisement READ startAdvertisement NOTIFY startAdvertisementChanged)
public:
    static constexpr int PERMISSION_RETRY_MS = 7000;
    static constexpr int START_CHECK_DELAY_MS = 3000;

    enum class Handler {
        None,
        QuestionList,
        Solution,
        DownloadedContent,
        DownloadedQuestionList,
        Comment,
        SourceList,
        DownloadInfo
    };
    struct ScreenEntry
    {
        QString id;
        Handler open = Handler::None;
        QHash<QString, Handler> events;
        QString pushTransition; // "cube-left", "iris-open", "cover-up", "slide-left"
        QString popTransition;  // "cube-right", "iris-close", "reveal-down", "slide-right"
    };
    static const QList<ScreenEntry> &screenTable();
    static const ScreenEntry *entry(const QString &id);

    // The first screen for the publisher's switches and the stored catalogue code.
    static QString chooseRootScreen(bool qrApp, const QString &codeMode, const QString &storedCode);

    struct Services
    {
        QNetworkAccessManager *network = nullptr;
        QORDatabase *database = nullptr;
        QORPermission *permission = nullptr;
        Overlays *overlays = nullptr; // the loading indicator of start-up and its alerts
        QString storageDir;           // the app's private storage: the storage folder goes in it
        QString storeFolder;          // where the local stores lie; empty for the app's data folder
        QUrl publisherFile;           // the installation's publisher.json
        // Runs once the offline index is open and calls done when the storage is in order; the first
        // screen waits for it, so no download can start while it runs. Empty: nothing to wait for.
        std::function<void(std::function<void()> done)> tidyStorage;
    };
    explicit Main(Services services, QObject *parent = nullptr);
    ~Main() override;

    void setDeepLinkSource(DeepLinkSource *source);
    // The stage whose turns the orientation service follows (the app's window).
    void setStage(QWindow *stage) { m_stage = stage; }

    // Called once the theme reports that its assets are loaded: runs the start-up sequence.
    Q_INVOKABLE void start();

    // Screen events, reported by the views.
    Q_INVOKABLE void screenOpen(const QString &screenId, const QVariant &payload);
    Q_INVOKABLE void screenClose(const QString &screenId);
    Q_INVOKABLE void screenEvent(const QString &screenId, const QString &event, const QVariant &payload = {});
    Q_INVOKABLE QVariant screenData(const QString &screenId) const { return m_screenData.value(screenId); }
    Q_INVOKABLE QString pushTransitionOf(const QString &screenId) const;
    Q_INVOKABLE QString popTransitionOf(const QString &screenId) const;

    bool started() const { return m_started; }
    QString rootScreen() const { return m_stack.isEmpty() ? QString() : m_stack.first(); }
    QString activeScreen() const { return m_stack.isEmpty() ? QString() : m_stack.last(); }
    QStringList screenIds() const;
    QStringList stack() const { return m_stack; }
    QJsonObject startAdvertisement() const { return m_startAd; }
    bool startCheckScheduled() const { return m_startCheck.isActive(); }

Q_SIGNALS:
    void startedChanged();

    void permissionRequested();
    void configurationRead();
    // The publisher wants push notifications: the push service starts on this (connected in main()).
    void pushRegistrationRequested();
    void firstScreenSet(const QString &screenId);
    void rootScreenChanged();
    void activeScreenChanged();
    void pushRequested(const QString &screenId, const QString &transition);
    void popRequested(const QString &transition);
    void popToRequested(const QString &screenId, const QString &transition);
    void screenDataChanged(const QString &screenId);
    void startCheckSent();
    void startAdvertisementChanged();

private:
    void readConfiguration();
    void askPermission();
    void onPermissionGranted();
    void onPermissionRefused();
    void onDatabaseReady();
    void setFirstScreen();
    void deepLinkCheck();
    void runStartCheck();
    void onStartCheckReply(const QJsonObject &reply);

    void handle(Handler handler, const QVariant &payload);
    void setScreenData(const QString &screenId, const QVariant &data);
    void push(const QString &screenId);
    void pop();
    void showLoading();
    void hideLoading();
    void showAlert(const QString &message);

    Services m_services;
    QPointer<DeepLinkSource> m_deepLink;
    QPointer<QWindow> m_stage;
    bool m_started = false;
    bool m_firstScreenSet = false;
    bool m_awaitingPermission = false;
    QStringList m_stack;
    QHash<QString, QVariant> m_screenData;
    QJsonObject m_startAd;
    QTimer m_permissionRetry;
    QTimer m_startCheck;
    QPointer<QORJSON> m_configRequest;
    QPointer<QORJSON> m_checkRequest;
    QPointer<QORJSON> m_questionRequest;
};
