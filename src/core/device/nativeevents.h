#pragma once

#include "device/appextension.h"

#include <QObject>
#include <QPointer>

// Announces each time the app goes out of the front or comes back (systemStatus). It has two
// states, active and inactive, so one trip to the background and back raises systemStatus exactly
// twice however many of the four platform events arrive. Back in front after such a trip it keeps
// the screen awake and calls the extension's black-screen remedy once.
class NativeEvents : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *SYSTEM_STATUS = "SYSTEM_STATUS";

    static NativeEvents *instance();

    // Subscribes to the extension's state events (and drops an earlier extension); starts active.
    static void init(AppExtension *extension);
    static bool active();

Q_SIGNALS:
    void systemStatus();

private:
    using QObject::QObject;
    void stateEvent(AppExtension::StateEvent kind, int code);

    QPointer<AppExtension> m_extension;
    QMetaObject::Connection m_connection;
    bool m_active = true;
    bool m_beenInBackground = false;
};
