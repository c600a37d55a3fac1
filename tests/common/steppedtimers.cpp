/*
 * The timers that factory() hands out read one manual clock, and advance() jumps that clock from
 * deadline to deadline, firing as it goes.
 */
#include "steppedtimers.h"

SteppedDownloadTimer::SteppedDownloadTimer(SteppedTimers *clock, QObject *parent)
    : DownloadTimer(parent)
    , m_clock(clock)
{}

void SteppedDownloadTimer::start(int ms)
{
    m_deadline = m_clock->now() + ms;
    m_active = true;
}

void SteppedDownloadTimer::fire()
{
    // Cleared before the signal, so a slot may start the timer again.
    m_active = false;
    Q_EMIT timeout();
}

DownloadTimers SteppedTimers::factory()
{
    return [this](QObject *parent) -> DownloadTimer * {
        auto *timer = new SteppedDownloadTimer(this, parent);
        m_timers.append(timer);
        return timer;
    };
}

int SteppedTimers::activeCount() const
{
    int n = 0;
    for (const auto &t : m_timers)
        n += t && t->isActive() ? 1 : 0;
    return n;
}

void SteppedTimers::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        // Entries whose timer was deleted go first, since the loop below dereferences without a
        // null check.
        m_timers.removeIf([](const QPointer<SteppedDownloadTimer> &t) { return t.isNull(); });
        SteppedDownloadTimer *next = nullptr;
        for (const auto &t : m_timers) {
            if (t->isActive() && t->deadline() <= target && (!next || t->deadline() < next->deadline()))
                next = t;
        }
        if (!next)
            break;
        // During the slot now() equals the deadline, so a restart counts from there.
        m_now = next->deadline();
        next->fire();
    }
    m_now = target;
}
