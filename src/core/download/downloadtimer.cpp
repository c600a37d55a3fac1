/*
 * Supplies the timers of a download: the caller's factory makes them if one is set, otherwise a
 * QTimer is wrapped behind the same interface.
 */
#include "download/downloadtimer.h"

#include <QTimer>

namespace {
class SystemDownloadTimer : public DownloadTimer
{
public:
    explicit SystemDownloadTimer(QObject *parent)
        : DownloadTimer(parent)
    {
        // A QTimer repeats by default, while the interface promises one timeout() per start().
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &DownloadTimer::timeout);
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};
} // namespace

DownloadTimer *makeDownloadTimer(const DownloadTimers &timers, QObject *parent)
{
    if (timers)
        return timers(parent);
    return new SystemDownloadTimer(parent);
}
