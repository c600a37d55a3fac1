/*
 * Keeps at most one advertisement panel for the stored ad and rebuilds it around device turns.
 * show() stores the ad, links the two orientation signals and creates the panel; a turn removes it
 * before the change and creates it anew afterwards. The panel's finish callback leads to done(),
 * which forgets the ad and the links, so later turns build nothing.
 */
#include "solution/startadvertisement.h"

#include "device/qorstageorientation.h"

StartAdvertisement::StartAdvertisement(PanelADS::Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{}

StartAdvertisement::~StartAdvertisement()
{
    disconnect(m_changing);
    disconnect(m_changed);
    if (m_panel)
        m_panel->clear();
}

void StartAdvertisement::show(const QJsonObject &ad)
{
    if (ad.isEmpty())
        return;
    removePanel();
    m_ad = ad;
    QORStageOrientation *turns = QORStageOrientation::instance();
    disconnect(m_changing);
    disconnect(m_changed);
    m_changing =
        connect(turns, &QORStageOrientation::orientationChanging, this, &StartAdvertisement::removePanel);
    m_changed = connect(turns, &QORStageOrientation::orientationChanged, this, [this] {
        if (!m_ad.isEmpty())
            createPanel();
    });
    createPanel();
}

void StartAdvertisement::createPanel()
{
    if (m_panel)
        return;
    // The queued call lets the panel return from its own callback before done() disposes of it.
    m_panel = new PanelADS(
        m_ad, m_services,
        [this](bool) { QMetaObject::invokeMethod(this, &StartAdvertisement::done, Qt::QueuedConnection); },
        this);
    Q_EMIT panelChanged();
}

void StartAdvertisement::removePanel()
{
    if (!m_panel)
        return;
    PanelADS *panel = m_panel;
    // Cleared before the signal, so a listener reading panel() already gets null.
    m_panel = nullptr;
    // The window hides it on panelChanged.
    Q_EMIT panelChanged();
    panel->clear();
    panel->dispose();
}

void StartAdvertisement::done()
{
    m_ad = QJsonObject();
    disconnect(m_changing);
    disconnect(m_changed);
    removePanel();
}
