#pragma once

#include <QObject>

class QAbstractAnimation;

// Raises tick() once per display frame while active. It rides Qt's animation timer, so a Qt Quick
// window's render loop drives it frame by frame, and tests drive it with a stepped animation driver.
class FrameTicker : public QObject
{
    Q_OBJECT
public:
    explicit FrameTicker(QObject *parent = nullptr);
    ~FrameTicker() override;

    void start();
    void stop();
    bool isActive() const;

Q_SIGNALS:
    void tick();

private:
    QAbstractAnimation *m_animation;
};
