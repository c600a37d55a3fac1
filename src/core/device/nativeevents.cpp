/*
 * Reduces the extension's state events to a two-state switch in one shared instance. init() binds
 * it to an extension and resets the state; stateEvent() acts only on an event that contradicts
 * m_active.
 */
#include "nativeevents.h"

#include "config/logger.h"

#include <QMetaEnum>

NativeEvents *NativeEvents::instance()
{
    static NativeEvents *events = new NativeEvents;
    return events;
}

void NativeEvents::init(AppExtension *extension)
{
    NativeEvents *self = instance();
    // Without this, a second init() with the same extension would deliver each event twice.
    QObject::disconnect(self->m_connection);
    self->m_extension = extension;
    self->m_active = true;
    self->m_beenInBackground = false;
    if (extension)
        self->m_connection = connect(extension, &AppExtension::stateEvent, self, &NativeEvents::stateEvent);
    Logger::log(self, "initialize");
}

bool NativeEvents::active()
{
    return instance()->m_active;
}

void NativeEvents::stateEvent(AppExtension::StateEvent kind, int code)
{
    using E = AppExtension::StateEvent;
    Logger::log(this, QMetaEnum::fromType<E>().valueToKey(int(kind)), code);
    // When Deactivate is followed by Background, the first clears m_active and the second matches
    // neither branch.
    if (m_active && (kind == E::Background || kind == E::Deactivate)) {
        m_active = false;
        if (m_extension)
            m_extension->setIdleMode(AppExtension::IdleMode::Normal);
        Q_EMIT systemStatus();
        m_beenInBackground = true;
    } else if (!m_active && (kind == E::Foreground || kind == E::Activate)) {
        m_active = true;
        if (m_extension)
            m_extension->setIdleMode(AppExtension::IdleMode::KeepAwake);
        Q_EMIT systemStatus();
        if (m_beenInBackground) {
            m_beenInBackground = false;
            if (m_extension)
                m_extension->blackScreenRemedy();
        }
    }
}
