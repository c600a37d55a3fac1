#pragma once

#include <QAbstractAnimation>

// Real time for a playing movie, taken from Qt's animation clock: in the app the render loop
// drives it, in tests a stepped animation driver does. elapsed() counts from start().
class MovieClock : public QAbstractAnimation
{
    Q_OBJECT
public:
    explicit MovieClock(QObject *parent = nullptr)
        : QAbstractAnimation(parent)
    {}
    int duration() const override { return -1; }

Q_SIGNALS:
    void elapsed(int ms);

protected:
    void updateCurrentTime(int ms) override { Q_EMIT elapsed(ms); }
};
