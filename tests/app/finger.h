#pragma once

#include <QPoint>
#include <memory>

class QPointingDevice;
class QQuickItem;
class QQuickWindow;

// One finger on a touch screen, as a phone delivers it: press, moves and release as touch events
// of a device of type TouchScreen. Tests drive the app's main road with it rather than the mouse.
class Finger
{
public:
    Finger();
    ~Finger();

    // A tap at a point of the window's scene.
    void tap(QQuickWindow *window, QPoint at);
    // A tap on the middle of the item, once no pop-up above it is up (bounded); false if there is
    // no item or a pop-up stays.
    bool tap(QQuickItem *item);
    // Pressed at from, moved in even steps to to, lifted there.
    void drag(QQuickWindow *window, QPoint from, QPoint to, int steps = 12);

    QPointingDevice *device() const { return m_device.get(); }

private:
    std::unique_ptr<QPointingDevice> m_device;
};
