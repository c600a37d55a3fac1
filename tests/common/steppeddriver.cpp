#include "steppeddriver.h"

#include <QAbstractAnimation>
#include <QCoreApplication>

namespace {
class KeepAlive : public QAbstractAnimation
{
public:
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override {}
};
} // namespace

SteppedAnimationDriver::SteppedAnimationDriver(QObject *parent)
    : QAnimationDriver(parent)
{
    install();
    m_keepAlive = new KeepAlive;
    m_keepAlive->start();
    QCoreApplication::sendPostedEvents();
    // The timer takes its start time from the wall clock: one tick now lets only the keep-alive
    // absorb the milliseconds that passed while it started, not the first animation of a test.
    QCoreApplication::sendPostedEvents();
    advance();
}

SteppedAnimationDriver::~SteppedAnimationDriver()
{
    delete m_keepAlive;
    uninstall();
}

void SteppedAnimationDriver::start()
{
    m_startedAt = m_elapsed;
    QAnimationDriver::start();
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
