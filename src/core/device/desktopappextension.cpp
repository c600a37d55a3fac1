/*
 * Turns Qt's application-state changes into the extension's state events. The constructor notes
 * the current state and subscribes; applicationStateChanged() then hands the old and new state to
 * eventsFor() and raises what it returns, in order.
 */
#include "desktopappextension.h"

#include "config/logger.h"

#include <QGuiApplication>
#include <QSysInfo>

DesktopAppExtension::DesktopAppExtension(QObject *parent)
    : AppExtension(parent)
{
    // The cast gives null under a plain QCoreApplication; m_state then keeps its default and no
    // events are raised.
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

QList<AppExtension::StateEvent> DesktopAppExtension::eventsFor(Qt::ApplicationState from,
                                                               Qt::ApplicationState to)
{
    const auto away = [](Qt::ApplicationState s) {
        return s == Qt::ApplicationHidden || s == Qt::ApplicationSuspended;
    };
    QList<StateEvent> events;
    // Hidden and suspended count as one, so a move between them gives nothing. Hidden to active
    // gives Foreground, then Activate.
    if (away(to)) {
        if (!away(from))
            events << StateEvent::Deactivate << StateEvent::Background;
        return events;
    }
    if (away(from))
        events << StateEvent::Foreground;
    if (to == Qt::ApplicationInactive)
        events << StateEvent::Deactivate;
    else if (to == Qt::ApplicationActive)
        events << StateEvent::Activate;
    return events;
}

void DesktopAppExtension::applicationStateChanged(Qt::ApplicationState state)
{
    const QList<StateEvent> events = eventsFor(m_state, state);
    // Stored before the events go out, so a change caused by a receiver is compared with the new
    // state.
    m_state = state;
    for (StateEvent e : events)
        Q_EMIT stateEvent(e, int(state));
}
