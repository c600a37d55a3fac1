#pragma once

#include "solution/panelads.h"

#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

// The start advertisement of the main controller's start check: shown in a PanelADS from the
// moment the check's reply asks for it (show(), connected by the composition root) until the panel
// finishes; rebuilt from its beginning after every turn of the device. The window (Main.qml) shows
// `panel` as a modal pop-up.
class StartAdvertisement : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PanelADS *panel READ panel NOTIFY panelChanged)
public:
    explicit StartAdvertisement(PanelADS::Services services, QObject *parent = nullptr);
    ~StartAdvertisement() override;

    PanelADS *panel() const { return m_panel; }
    // The advertisement while it is to be shown, else empty.
    QJsonObject advertisement() const { return m_ad; }

    void show(const QJsonObject &ad);

Q_SIGNALS:
    void panelChanged();

private:
    void createPanel();
    void removePanel();
    void done();

    PanelADS::Services m_services;
    QJsonObject m_ad;
    QPointer<PanelADS> m_panel;
    QMetaObject::Connection m_changing;
    QMetaObject::Connection m_changed;
};
