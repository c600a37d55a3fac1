/*
 * Turns a permission check into one of two signals. checkPermission() settles most cases at once;
 * when the user must be asked, it subscribes to the extension, sends the request and leaves the
 * outcome to onAuthorisationChanged(). Both outcomes pass through unsubscribe(), which ends the
 * waiting state before the caller hears the result.
 */
#include "device/qorpermission.h"

#include "config/logger.h"
#include "device/qorpermissionextension.h"

QORPermission::QORPermission(PermissionsExtension *extension, Platform platform, QObject *parent)
    : QObject(parent)
    , m_extension(extension)
    , m_platform(std::move(platform))
{}

void QORPermission::checkPermission(const QString &permission)
{
    Logger::log(this, "checkPermission", permission);
    if (!m_extension || !m_extension->isSupported()) {
        grant();
        return;
    }
    // Level 19 on Android goes on to the extension; level 20 is granted here, and so is another
    // system at any level.
    if (m_platform.os != QLatin1String("android") || m_platform.apiLevel >= 20) {
        grant();
        return;
    }
    m_permission = permission;
    const QString status = m_extension->authorisationStatus(permission);
    if (status == QLatin1String("not_determined") || status == QLatin1String("should_explain")) {
        // A check repeated while one is waiting replaces the old subscription, so one answer can't
        // be reported twice. The new connection precedes the request in case the answer comes
        // during that call.
        unsubscribe();
        m_waiting = true;
        m_subscription = connect(m_extension, &PermissionsExtension::authorisationChanged, this,
                                 &QORPermission::onAuthorisationChanged);
        m_extension->requestPermission(permission);
    } else if (status == QLatin1String("authorised")) {
        grant();
    } else {
        // "denied", "unknown", "restricted", and anything unheard of.
        refuse();
    }
}

void QORPermission::onAuthorisationChanged(const QString &status)
{
    unsubscribe();
    Logger::log(this, "authorisation", status);
    // Start-up waits for an answer, so any status but "authorised" counts as a refusal; the caller asks
    // again later.
    if (status == QLatin1String("authorised"))
        grant();
    else
        refuse();
}

void QORPermission::grant()
{
    unsubscribe();
    Q_EMIT granted();
}

void QORPermission::refuse()
{
    unsubscribe();
    Q_EMIT refused();
}

void QORPermission::unsubscribe()
{
    m_waiting = false;
    if (m_subscription)
        disconnect(m_subscription);
    m_subscription = {};
}
