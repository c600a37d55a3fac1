#include "steppeddriver.h"

#include <QCoreApplication>

SteppedAnimationDriver::SteppedAnimationDriver(QObject *parent) : QAnimationDriver(parent)
{
    install();
}

SteppedAnimationDriver::~SteppedAnimationDriver()
{
    uninstall();
}

void SteppedAnimationDriver::step(qint64 ms)
{
    // Animations register with the timer through queued calls: deliver those first.
    QCoreApplication::sendPostedEvents();
    m_elapsed += ms;
    advance();
}

void SteppedAnimationDriver::run(qint64 totalMs, qint64 frameMs)
{
    for (qint64 t = 0; t < totalMs; t += frameMs)
        step(frameMs);
}
