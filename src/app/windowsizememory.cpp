/*
 * Saves the window's size on each width or height change and gives it back through restore(). The
 * settings object is not owned and has to outlive this one.
 */
#include "windowsizememory.h"

#include <QScreen>
#include <QSettings>
#include <QWindow>

namespace {
const QString kKey = QStringLiteral("window/size");
}

WindowSizeMemory::WindowSizeMemory(QWindow *window, QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_settings(settings)
{
    if (!m_window)
        return;
    connect(m_window, &QWindow::widthChanged, this, &WindowSizeMemory::store);
    connect(m_window, &QWindow::heightChanged, this, &WindowSizeMemory::store);
}

QSize WindowSizeMemory::stored() const
{
    return m_settings->value(kKey).toSize();
}

bool WindowSizeMemory::restore()
{
    QSize size = stored();
    if (!m_window || !size.isValid() || size.width() < MIN_SIDE || size.height() < MIN_SIDE)
        return false;
    // A size from a larger screen shrinks to this one's free area.
    if (const QScreen *screen = m_window->screen())
        size = size.boundedTo(screen->availableSize());
    // With 1366x728 free, a stored 1920x1080 becomes 1366x728. The resize itself triggers store(),
    // so the fitted size can replace the stored one.
    m_window->resize(size);
    return true;
}

void WindowSizeMemory::store()
{
    if (!m_window || m_window->windowStates() != Qt::WindowNoState)
        return;
    const QSize size = m_window->size();
    // Sizes that restore() would refuse are not written, so the last usable one stays.
    if (size.width() >= MIN_SIDE && size.height() >= MIN_SIDE)
        m_settings->setValue(kKey, size);
}
