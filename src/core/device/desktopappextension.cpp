#include "desktopappextension.h"

#include "config/logger.h"

#include <QGuiApplication>
#include <QSysInfo>

DesktopAppExtension::DesktopAppExtension(QObject *parent)
    : AppExtension(parent)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_state = QGuiApplication::applicationState();
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &DesktopAppExtension::applicationStateChanged);
    }
}

QString DesktopAppExtension::manufacturer() const
{
    return QSysInfo::prettyProductName();
}

void DesktopAppExtension::setDisplayMode(const QString &mode, const QString &cutoutMode)
{
    // A desktop window never extends into a cut-out; the request is only noted.
    Logger::log(this, "setDisplayMode", mode, cutoutMode);
}

void DesktopAppExtension::applicationStateChanged(Qt::ApplicationState state)
{
    const bool wasHidden = m_state == Qt::ApplicationHidden || m_state == Qt::ApplicationSuspended;
    const bool hidden = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    m_state = state;
    if (hidden && !wasHidden) {
        Q_EMIT stateEvent(StateEvent::Deactivate, int(state));
        Q_EMIT stateEvent(StateEvent::Background, int(state));
    } else if (state == Qt::ApplicationInactive) {
        if (wasHidden)
            Q_EMIT stateEvent(StateEvent::Foreground, int(state));
        Q_EMIT stateEvent(StateEvent::Deactivate, int(state));
    } else if (state == Qt::ApplicationActive) {
        if (wasHidden)
            Q_EMIT stateEvent(StateEvent::Foreground, int(state));
        Q_EMIT stateEvent(StateEvent::Activate, int(state));
    }
}
