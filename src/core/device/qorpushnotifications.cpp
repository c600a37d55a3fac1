/*
 * Carries a device token from the push service to the content service. initialize() connects the
 * extension's signals and runs authorisationStep(), which asks for permission or registers the
 * device; a reported token then passes through onToken() to updateToken(). There it is compared
 * with the stored token and sent if they differ, and the store is written after a reply, so it
 * reflects what the content service has received. At most one request is current, held in
 * m_request.
 */
#include "device/qorpushnotifications.h"

#include "config/logger.h"
#include "config/qoros.h"
#include "config/texts.h"
#include "net/qorjson.h"
#include "net/requests.h"
#include "store/storenames.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString KEY = QStringLiteral("fcm");
}

QORPushNotifications::QORPushNotifications(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_store(StoreNames::fcm(), m_services.storeFolder)
{}

QORPushNotifications::~QORPushNotifications()
{
    // The callbacks of a request still running use this object's store and signals, so it is
    // disposed of first.
    if (m_request)
        m_request->dispose();
}

QString QORPushNotifications::masked(const QString &value)
{
    // A token "abcdefgh" is logged as "abcd…(8)".
    return value.left(4) + QStringLiteral("…(") + QString::number(value.size()) + QLatin1Char(')');
}

QString QORPushNotifications::storedToken() const
{
    return m_store.text(KEY);
}

bool QORPushNotifications::isSending() const
{
    return m_request && m_request->status() == 1;
}

void QORPushNotifications::initialize()
{
    PushExtension *ext = m_services.extension;
    // A second run would connect every handler again and handle each token twice.
    if (m_initialized || !ext)
        return;
    if (QOROs::os().isEmpty() || !ext->isSupported() ||
        !ext->isServiceSupported(PushExtension::SERVICE_FCM)) {
        Logger::log(this, "not supported");
        return;
    }
    // Set after the support checks, so a call that found no support doesn't block a later one.
    m_initialized = true;
    Logger::log(this, "initialize");

    PushExtension::Service service;
    service.kind = PushExtension::SERVICE_FCM;
    service.showInForeground = true;
    service.sandboxMode = false;
    service.channels = {{CHANNEL_ID, CHANNEL_NAME}};
    ext->setup(service);

    // The handler reads the status from the extension again, so the first call below and later
    // changes take the same path.
    connect(ext, &PushExtension::authorisationChanged, this, [this] { authorisationStep(); });
    connect(ext, &PushExtension::registerStarted, this,
            [this] { Logger::log(this, "registration started"); });
    connect(ext, &PushExtension::registerSucceeded, this,
            [this](const QString &token) { onToken(QStringLiteral("registered"), token); });
    connect(ext, &PushExtension::registrationChanged, this,
            [this](const QString &token) { onToken(QStringLiteral("registration changed"), token); });
    connect(ext, &PushExtension::registerFailed, this,
            [this](const QString &message) { Logger::log(this, "registration failed", message); });
    connect(ext, &PushExtension::registrationError, this,
            [this](const QString &message) { Logger::log(this, "registration error", message); });
    connect(ext, &PushExtension::notificationReceived, this,
            [this](const PushExtension::Notification &n) { logNotification("received", n); });
    connect(ext, &PushExtension::notificationSelected, this,
            [this](const PushExtension::Notification &n) { logNotification("selected", n); });
    connect(ext, &PushExtension::notificationAction, this,
            [this](const PushExtension::Notification &n) { logNotification("action", n); });
    connect(ext, &PushExtension::notificationGroupSelected, this,
            [this](const PushExtension::Notification &n) { logNotification("group selected", n); });

    // Run once by hand: a device that is already authorised has no change to report, yet still has
    // to register.
    authorisationStep();
}

void QORPushNotifications::authorisationStep()
{
    PushExtension *ext = m_services.extension;
    if (!ext)
        return;
    // A first run goes "not_determined", request, change signal, then "authorised" and
    // registration. A status not listed here is logged and ends the flow until the next change.
    const QString status = ext->authorisationStatus();
    Logger::log(this, "authorisation", status);
    if (status == QLatin1String("authorised"))
        ext->registerDevice();
    else if (status == QLatin1String("not_determined"))
        ext->requestAuthorisation();
    else if (status == QLatin1String("denied"))
        Q_EMIT alertRequested(Texts::ALERT_PUSH_DENIED);
}

void QORPushNotifications::onToken(const QString &kind, const QString &token)
{
    // A report without a token registers nothing; storing it would keep the next real one from
    // being compared against what the service holds.
    if (token.isEmpty()) {
        Logger::log(this, kind, "without a token");
        return;
    }
    Logger::log(this, kind, masked(token));
    m_token = token;
    updateToken();
}

void QORPushNotifications::updateToken()
{
    // With "A" stored, a report of "A" ends here and a report of "B" is sent. After a failed
    // request the store still holds "A", so "B" passes this test again.
    if (m_token.isEmpty() || storedToken() == m_token)
        return;
    // A newer report replaces the request under way, so a late reply to the old one doesn't
    // overwrite the store.
    if (m_request)
        m_request->dispose();
    // Copied because m_token may change before the reply; what gets stored must be the token that
    // was in this request.
    const QString sent = m_token;
    // The callback is optional; without it the request carries an empty identity.
    const QString deviceId = m_services.deviceId ? m_services.deviceId() : QString();
    auto *request =
        new QORJSON(m_services.network, Requests::updateFcm(sent, deviceId, QOROs::os()), false, this);
    m_request = request;
    connect(request, &QORJSON::completed, this, [this, request, sent](const QJsonValue &) {
        request->dispose();
        // Any reply counts as accepted.
        if (!m_store.setValue(KEY, sent)) {
            // tokenStored() promises a token that is in the store, so it isn't emitted on this
            // path.
            Logger::log(this, "token accepted but the store could not be written");
            return;
        }
        Logger::log(this, "token stored", masked(sent));
        Q_EMIT tokenStored(sent);
    });
    connect(request, &QORJSON::failed, this, [this, request] {
        request->dispose();
        // The next report of the token sends it again.
        Logger::log(this, "token not accepted");
        Q_EMIT tokenFailed();
    });
    // Started last, once both outcomes have a handler.
    request->start();
}

void QORPushNotifications::logNotification(const char *kind, const PushExtension::Notification &n)
{
    QStringList payloads;
    // Each payload becomes one line of compact JSON, and they are joined by spaces to keep the
    // notification in a single log entry.
    for (const QVariantMap &payload : n.payloads)
        payloads << QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact));
    Logger::log(this, "notification", kind, n.appState, n.startedApp ? "started the app" : "app running",
                n.action, payloads.join(QLatin1Char(' ')));
}
