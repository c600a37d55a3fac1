/*
 * Keeps the pan and zoom, the full-screen state and the load outcome for the viewers derived from
 * it. A derived class starts the load limit and reports through setReady() or setFailed(), where
 * the first outcome wins and stops the limit. Changes of the transformation or of full screen are
 * signalled to the view first and then passed to the derived class through the two hooks.
 */
#include "solution/pictureviewer.h"

#include "config/logger.h"
#include "config/texts.h"

#include <QtMath>

PictureViewer::PictureViewer(const QUrl &address, qreal contentScale, QObject *parent)
    : SolutionViewer(parent)
    , m_address(address)
    , m_contentScale(contentScale)
{
    m_loadLimit.setSingleShot(true);
    m_loadLimit.setInterval(LOAD_LIMIT_MS);
    connect(&m_loadLimit, &QTimer::timeout, this,
            [this] { setFailed(QStringLiteral("not loaded in time")); });
}

PictureViewer::~PictureViewer() = default;

QString PictureViewer::buttonLabel() const
{
    return m_fullScreen ? Texts::BUTTON_CLOSE : Texts::BUTTON_FULL;
}

void PictureViewer::setFullScreen(bool on)
{
    if (on == m_fullScreen || m_disposed)
        return;
    m_fullScreen = on;
    // The flag is already changed here, so afterTransformChange() sees the new mode.
    resetTransform();
    // The view takes its new size first, so the pop-up opens at the size of the screen.
    Q_EMIT fullScreenChanged();
    if (on)
        Q_EMIT showPopUpRequested();
    else
        Q_EMIT hidePopUpRequested();
    afterFullScreenChange();
}

void PictureViewer::gestureStep(qreal dx, qreal dy, qreal scale, qreal rotation, const QPointF &location)
{
    if (m_disposed)
        return;
    // A content scale of 2.75 divides by 2, so a pan of 30 pixels moves 15 points; a scale below 1
    // divides by 1, never by 0.
    const qreal k = qMax<qreal>(1, std::floor(m_contentScale));
    m_transform = m_transform * QTransform::fromTranslate(dx / k, dy / k);
    if (scale != 1 || rotation != 0) {
        // The location lies in the area's parent; taken into the area and back through its
        // transformation after the pan, it is the same point.
        const QPointF p = location;
        // A zero, negative or infinite scale would spoil the matrix for good, so such a step keeps
        // only its pan.
        if (std::isfinite(scale) && scale > 0) {
            // Factors on the right apply after the existing transformation, so the zoom is about
            // the location in the parent. With k = 2, location (200, 100) and scale 2, the point
            // (100, 50) stays and (110, 50) moves to (120, 50).
            m_transform = m_transform * QTransform::fromTranslate(-p.x() / k, -p.y() / k) *
                          QTransform::fromScale(scale, scale) *
                          QTransform::fromTranslate(p.x() / k, p.y() / k);
        }
    }
    Q_EMIT transformChanged();
    afterTransformChange();
}

void PictureViewer::resetTransform()
{
    if (m_transform.isIdentity())
        return;
    m_transform.reset();
    Q_EMIT transformChanged();
    afterTransformChange();
}

void PictureViewer::changeOrientation()
{
    // Leaving full screen resets the transformation too, so both branches end without pan or zoom.
    if (m_fullScreen)
        setFullScreen(false);
    else
        resetTransform();
}

void PictureViewer::dispose()
{
    if (m_disposed)
        return;
    // Only the pop-up is taken down: fullScreenChanged and the hook are not raised on this path.
    if (m_fullScreen) {
        m_fullScreen = false;
        Q_EMIT hidePopUpRequested();
    }
    m_disposed = true;
    m_loadLimit.stop();
}

void PictureViewer::setReady()
{
    if (m_ready || m_failed || m_disposed)
        return;
    m_loadLimit.stop();
    // Set before the signals, so that their handlers already read the viewer as ready.
    m_ready = true;
    Q_EMIT readyChanged();
    Q_EMIT ready();
}

void PictureViewer::setFailed(const QString &why)
{
    // A timeout or error after readiness is ignored, as is a second failure.
    if (m_ready || m_failed || m_disposed)
        return;
    Logger::log(this, "cannot show", m_address.toString(), why);
    m_loadLimit.stop();
    m_failed = true;
    Q_EMIT failedChanged();
    Q_EMIT failed();
}
