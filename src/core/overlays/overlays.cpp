/*
 * Keeps which overlays are up and tells the view by signals what to add or remove. Shows and hides
 * end in raise, which keeps the latest value and no count: showLoading, showAlert, then hideAlert
 * ends at false with m_loadingShown still true.
 */
#include "overlays/overlays.h"

#include "config/server.h"
#include "config/texts.h"

Overlays::Overlays(QObject *parent)
    : QObject(parent)
{}

QString Overlays::alertTitle() const
{
    return Server::PUBLISHER;
}

QString Overlays::alertButton() const
{
    return Texts::BUTTON_CLOSE;
}

void Overlays::raise(bool shown)
{
    // Stored before the signal, so a slot that reads overlayShown() gets the new value.
    m_overlayShown = shown;
    Q_EMIT overlayStatus(shown);
}

void Overlays::showLoading()
{
    if (m_loadingShown)
        return;
    m_loadingShown = true;
    Q_EMIT loadingShownChanged();
    raise(true);
}

void Overlays::hideLoading()
{
    if (m_loadingShown) {
        m_loadingShown = false;
        Q_EMIT loadingShownChanged();
    }
    raise(false);
}

void Overlays::setLoading(bool shown)
{
    if (shown)
        showLoading();
    else
        hideLoading();
}

void Overlays::showAlert(const QString &message)
{
    // Ids start at 1, so the initial m_latestAlert of 0 matches no alert.
    const int id = m_nextAlert++;
    m_alerts << id;
    m_latestAlert = id;
    Q_EMIT alertAdded(id, alertTitle(), message);
    raise(true);
}

void Overlays::hideAlert()
{
    // Only the alert shown last: once the user has closed it, older alerts stay up.
    if (m_alerts.removeOne(m_latestAlert))
        Q_EMIT alertRemoved(m_latestAlert);
    raise(false);
}

void Overlays::alertClosed(int alertId)
{
    // An id already removed changes nothing, and overlayStatus stays quiet too.
    if (!m_alerts.removeOne(alertId))
        return;
    Q_EMIT alertRemoved(alertId);
    raise(false);
}

void Overlays::showPopUp(QObject *popUp, bool modal, bool centred)
{
    if (!popUp)
        return;
    // Pop-ups destroyed elsewhere have left null pointers in the list.
    m_popUps.removeAll(nullptr);
    // Shown once however often it is asked for: a second wrapper would outlive the one hide.
    if (!m_popUps.contains(popUp)) {
        m_popUps << popUp;
        Q_EMIT popUpAdded(popUp, modal, centred);
    }
    raise(true);
}

void Overlays::hidePopUp(QObject *popUp, bool dispose)
{
    if (popUp && m_popUps.removeAll(popUp) > 0) {
        Q_EMIT popUpRemoved(popUp, dispose);
        // Deletion waits for the event loop, so direct slots of popUpRemoved still get a live
        // object.
        if (dispose)
            popUp->deleteLater();
    }
    raise(false);
}
