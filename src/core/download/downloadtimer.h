#pragma once

#include <QObject>
#include <functional>

// A one-shot timer of the download path (stall timeouts, pauses between tries). The app's run on
// QTimer; tests pass timers they step, so no test waits a timeout out.
class DownloadTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // (Re)starts the countdown: timeout() once ms from now, unless stopped or restarted first.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

// Makes the timers of a download, owned by parent. Empty: timers on QTimer.
using DownloadTimers = std::function<DownloadTimer *(QObject *parent)>;

DownloadTimer *makeDownloadTimer(const DownloadTimers &timers, QObject *parent);
