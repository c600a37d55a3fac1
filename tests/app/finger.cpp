/*
 * Sends touch events to a window from one simulated touch screen. The item form of tap() finds the
 * pop-up layer, waits for pop-ups to close if the item lies below them, and then uses the point
 * form. All events carry touch point 0 of m_device, so press, moves and release form one gesture.
 */
#include "finger.h"

#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

namespace {

// The window's pop-up layer, or none.
QQuickItem *overlayOf(QQuickWindow *window)
{
    const auto tops = window->contentItem()->childItems();
    const auto it =
        std::find_if(tops.begin(), tops.end(), [](QQuickItem *i) { return i->inherits("QQuickOverlay"); });
    return it == tops.end() ? nullptr : *it;
}

// An item counts as within itself.
bool within(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

Finger::Finger()
    : m_device(QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen))
{}

Finger::~Finger() = default;

void Finger::tap(QQuickWindow *window, QPoint at)
{
    // The event is sent when the temporary sequence dies at the end of the statement, so press and
    // release arrive as two events.
    QTest::touchEvent(window, m_device.get()).press(0, at, window);
    QTest::touchEvent(window, m_device.get()).release(0, at, window);
}

bool Finger::tap(QQuickItem *item)
{
    if (!item || !item->window())
        return false;
    QQuickWindow *window = item->window();
    // A person waits until the spinner or a closing pop-up has gone before touching the screen
    // below it; a control of a pop-up is touched at once.
    QQuickItem *overlay = overlayOf(window);
    if (overlay && !within(item, overlay) &&
        !QTest::qWaitFor(
            [overlay] {
                const auto popups = overlay->childItems();
                return std::none_of(popups.begin(), popups.end(), [](QQuickItem *i) {
                    return i->isVisible() && i->inherits("QQuickPopupItem");
                });
            },
            5000))
        return false;
    // The middle is worked out after the wait, so an item that moved meanwhile is hit where it
    // lies now.
    tap(window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

void Finger::drag(QQuickWindow *window, QPoint from, QPoint to, int steps)
{
    QTest::touchEvent(window, m_device.get()).press(0, from, window);
    // Multiplying before dividing puts the last move exactly on the end point. From (100,400) to
    // (100,100) in 12 steps the first move is at (100,375).
    for (int i = 1; i <= steps; ++i)
        QTest::touchEvent(window, m_device.get()).move(0, from + (to - from) * i / steps, window);
    QTest::touchEvent(window, m_device.get()).release(0, to, window);
}
