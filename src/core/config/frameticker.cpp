/*
 * Uses an endless animation as a source of frame ticks. Starting the ticker runs the animation,
 * whose time updates are passed on as the owner's tick() until it is stopped.
 */
#include "frameticker.h"

#include <QAbstractAnimation>

namespace {
class TickAnimation : public QAbstractAnimation
{
public:
    explicit TickAnimation(FrameTicker *owner)
        : QAbstractAnimation(owner)
        , m_owner(owner)
    {}
    // A duration of -1 is undefined to Qt, so the animation runs until stopped.
    int duration() const override { return -1; }

    void begin()
    {
        m_starting = true;
        start();
        m_starting = false;
    }

protected:
    // Starting sets the time to 0 at once: that is no display frame.
    void updateCurrentTime(int) override
    {
        if (!m_starting)
            Q_EMIT m_owner->tick();
    }

private:
    FrameTicker *m_owner;
    bool m_starting = false;
};
} // namespace

FrameTicker::FrameTicker(QObject *parent)
    : QObject(parent)
    , m_animation(new TickAnimation(this))
{}

FrameTicker::~FrameTicker() = default;

void FrameTicker::start()
{
    // The cast holds because the constructor creates nothing but a TickAnimation.
    if (m_animation->state() != QAbstractAnimation::Running)
        static_cast<TickAnimation *>(m_animation)->begin();
}

void FrameTicker::stop()
{
    m_animation->stop();
}

bool FrameTicker::isActive() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}
