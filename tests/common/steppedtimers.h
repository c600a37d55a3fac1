#pragma once

#include "download/downloadtimer.h"

#include <QList>
#include <QPointer>

class SteppedDownloadTimer;

// Download timers on a clock that moves only when the test calls advance(): stall timeouts and the
// pauses between tries run out without a test waiting for them.
class SteppedTimers
{
public:
    SteppedTimers() = default;
    SteppedTimers(const SteppedTimers &) = delete;
    SteppedTimers &operator=(const SteppedTimers &) = delete;

    DownloadTimers factory();
    // Moves the clock on by ms, firing every timer that falls due on the way in deadline order
    // (also those that fired timers start inside the window).
    void advance(qint64 ms);
    qint64 now() const { return m_now; }
    int activeCount() const;

private:
    friend class SteppedDownloadTimer;
    qint64 m_now = 0;
    QList<QPointer<SteppedDownloadTimer>> m_timers;
};

class SteppedDownloadTimer : public DownloadTimer
{
    Q_OBJECT
public:
    SteppedDownloadTimer(SteppedTimers *clock, QObject *parent);
    void start(int ms) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    qint64 deadline() const { return m_deadline; }
    void fire();

private:
    SteppedTimers *m_clock;
    qint64 m_deadline = 0;
    bool m_active = false;
};
