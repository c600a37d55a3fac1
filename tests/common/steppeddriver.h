#pragma once

#include <QAnimationDriver>

class QAbstractAnimation;

// Replaces Qt's animation timer: time moves only when a test calls step(), so tweens, the frame
// ticker and everything on Qt's animation framework run deterministically.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    explicit SteppedAnimationDriver(QObject *parent = nullptr);
    ~SteppedAnimationDriver() override;

    // Moves the clock on by ms and runs one animation tick.
    void step(qint64 ms = 16);
    // Steps in frames of frameMs until totalMs have passed.
    void run(qint64 totalMs, qint64 frameMs = 16);
    // Qt's animation timer reads the clock from the moment it (re)starts the driver, so time
    // stepped while no animation ran does not rush the next one.
    qint64 elapsed() const override { return m_elapsed - m_startedAt; }

protected:
    void start() override;

private:
    qint64 m_elapsed = 0;
    qint64 m_startedAt = 0;
    // Keeps Qt's animation timer from going idle: when it restarts it resets its own clock, and
    // the next animation would jump by all the time stepped meanwhile.
    QAbstractAnimation *m_keepAlive = nullptr;
};
