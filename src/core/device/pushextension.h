#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The platform's push-notification service (Firebase Cloud Messaging on Android and iOS) as the app
// uses it. The desktop has none (DesktopPushExtension); FakePushExtension stands in for it in tests.
// Authorisation status texts: "not_determined", "denied", "authorised", and others the platform may
// add ("provisional", "ephemeral"), which the app leaves alone.
class PushExtension : public QObject
{
    Q_OBJECT
public:
    static inline const QString SERVICE_FCM = QStringLiteral("fcm");

    struct Channel
    {
        QString id;
        QString name;
    };
    // What the service is set up with.
    struct Service
    {
        QString kind;                  // SERVICE_FCM
        bool showInForeground = false; // notifications show also while the app is in front
        bool sandboxMode = false;      // true: the push service's test delivery
        QList<Channel> channels;
    };
    // One notification event: the app's state when it came, whether it started the app, and what
    // the notification carried (one payload, or several for a group).
    struct Notification
    {
        QString appState; // "active", "inactive", "background"
        bool startedApp = false;
        QString action; // the identifier of the action the user chose, for actions
        QList<QVariantMap> payloads;
    };

    using QObject::QObject;

    virtual bool isSupported() const = 0;
    virtual bool isServiceSupported(const QString &kind) const = 0;
    virtual void setup(const Service &service) = 0;
    virtual QString authorisationStatus() const = 0;
    // Asks the user; the answer comes as authorisationChanged.
    virtual void requestAuthorisation() = 0;
    // Registers the device; the token comes as registerSucceeded.
    virtual void registerDevice() = 0;

Q_SIGNALS:
    void authorisationChanged(const QString &status);
    void registerStarted();
    void registerSucceeded(const QString &token);
    void registrationChanged(const QString &token);
    void registerFailed(const QString &message);
    void registrationError(const QString &message);
    void notificationReceived(const PushExtension::Notification &notification);
    void notificationSelected(const PushExtension::Notification &notification);
    void notificationAction(const PushExtension::Notification &notification);
    void notificationGroupSelected(const PushExtension::Notification &notification);
};
