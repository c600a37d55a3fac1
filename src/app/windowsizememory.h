#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QSettings;
class QWindow;

// Keeps the desktop window's size across starts: every change of the plain window's size is
// written to the settings (maximised and full-screen sizes are not), and restore() gives a new
// window the last one, fitted to its screen.
class WindowSizeMemory : public QObject
{
    Q_OBJECT
public:
    static constexpr int MIN_SIDE = 240;

    WindowSizeMemory(QWindow *window, QSettings *settings, QObject *parent = nullptr);

    // Sets the stored size, if there is one that fits a screen at all; true when it did.
    bool restore();
    QSize stored() const;

private:
    void store();

    QPointer<QWindow> m_window;
    QSettings *m_settings;
};
