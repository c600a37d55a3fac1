#include "frameticker.h"

#include <QAbstractAnimation>

namespace {
class TickAnimation : public QAbstractAnimation
{
public:
    explicit TickAnimation(FrameTicker *owner) : QAbstractAnimation(owner), m_owner(owner) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { Q_EMIT m_owner->tick(); }

private:
    FrameTicker *m_owner;
};
} // namespace

FrameTicker::FrameTicker(QObject *parent) : QObject(parent), m_animation(new TickAnimation(this)) {}

FrameTicker::~FrameTicker() = default;

void FrameTicker::start()
{
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

void FrameTicker::stop()
{
    m_animation->stop();
}

bool FrameTicker::isActive() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}
