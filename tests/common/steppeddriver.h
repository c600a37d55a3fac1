#pragma once

#include <QAnimationDriver>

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
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};
