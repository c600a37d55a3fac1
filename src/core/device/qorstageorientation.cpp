/*
 * Watches the stage's resize events through an event filter and compares each new shape with the
 * remembered one, signalling when it flips between portrait and landscape. The static calls all
 * work on one shared object, so initialize() must name a stage before any turn is reported.
 */
#include "qorstageorientation.h"

#include "config/logger.h"

#include <QResizeEvent>

QORStageOrientation *QORStageOrientation::instance()
{
    static QORStageOrientation *orientation = new QORStageOrientation;
    return orientation;
}

void QORStageOrientation::initialize(QWindow *stage)
{
    QORStageOrientation *self = instance();
    // The old stage is released first; otherwise its events would still pass through this filter.
    if (self->m_stage)
        self->m_stage->removeEventFilter(self);
    self->m_stage = stage;
    self->m_autoOrients = false;
    if (stage) {
        // The starting shape is remembered, so a first resize that keeps it announces nothing.
        self->m_portrait = stage->height() > stage->width();
        stage->installEventFilter(self);
    }
    Logger::log(self, "initialize");
}

QWindow *QORStageOrientation::stage()
{
    return instance()->m_stage;
}

void QORStageOrientation::setAutoOrients(bool on)
{
    instance()->m_autoOrients = on;
}

bool QORStageOrientation::autoOrients()
{
    return instance()->m_autoOrients;
}

bool QORStageOrientation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stage && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        const bool portrait = size.height() > size.width();
        // From 600x800 to 800x600 signals; from 800x600 to 900x600 doesn't. A square counts as
        // landscape.
        if (portrait != m_portrait) {
            // The window reports the new size only once the turn is done, so both come together.
            Q_EMIT orientationChanging();
            m_portrait = portrait;
            Q_EMIT orientationChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}
