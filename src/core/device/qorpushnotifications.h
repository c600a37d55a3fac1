#pragma once

#include "device/pushextension.h"
#include "store/localstore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QORJSON;

// Push notifications: asks for the permission to notify, registers the device with the push
// service and tells the content service the device's token (update_fcm) together with the device
// identity. The token that the service last accepted is kept in the store "fcm" (key "fcm"), so an
// unchanged token is sent once per installation. Received notifications are only logged.
//
// Started by the main controller right after the configuration is read, when the publisher wants
// push notifications (Main::pushRegistrationRequested -> initialize()).
class QORPushNotifications : public QObject
{
    Q_OBJECT
public:
    static inline const QString CHANNEL_ID = QStringLiteral("pqchannel");
    static inline const QString CHANNEL_NAME = QStringLiteral("Video Çözüm");

    struct Services
    {
        QNetworkAccessManager *network = nullptr;
        PushExtension *extension = nullptr;
        std::function<QString()> deviceId; // the identity of the store "soDeviceID"
        QString storeFolder;               // where the local stores lie; empty for the default
    };

    explicit QORPushNotifications(Services services, QObject *parent = nullptr);
    ~QORPushNotifications() override;

    // Sets the service up and starts the permission and registration flow; only where the
    // operating system is known and the extension supports the service "fcm". Once per run.
    void initialize();
    // Sends the current token unless the store holds it already.
    void updateToken();

    bool isInitialized() const { return m_initialized; }
    // The token the push service last reported; empty before any report.
    QString token() const { return m_token; }
    // The token the content service last accepted.
    QString storedToken() const;
    bool isSending() const;

    // For the log: the first characters of a private value and its length.
    static QString masked(const QString &value);

Q_SIGNALS:
    // The user has refused notifications (ALERT_PUSH_DENIED); the main controller shows it.
    void alertRequested(const QString &message);
    // The content service accepted the token and it is stored.
    void tokenStored(const QString &token);
    // The update_fcm request failed; nothing was stored.
    void tokenFailed();

private:
    void authorisationStep();
    void onToken(const QString &kind, const QString &token);
    void logNotification(const char *kind, const PushExtension::Notification &notification);

    Services m_services;
    LocalStore m_store;
    QString m_token;
    QPointer<QORJSON> m_request;
    bool m_initialized = false;
};
