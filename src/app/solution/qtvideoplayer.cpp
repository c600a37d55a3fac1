/*
 * Makes video views by instantiating a QML item and laying it over the window's content. attach()
 * has to come before createView(), which gives null until both engine and window are set.
 * Viewports arrive in device pixels, and each view divides them by the player's pixel ratio before
 * passing them to its item as properties.
 */
#include "qtvideoplayer.h"

#include "config/logger.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

QtVideoPlayer::QtVideoPlayer(QObject *parent)
    : VideoPlayerExtension(parent)
{}

void QtVideoPlayer::attach(QQmlEngine *engine, QQuickWindow *window)
{
    m_engine = engine;
    m_window = window;
}

bool QtVideoPlayer::isSupported() const
{
    return m_engine && m_window;
}

qreal QtVideoPlayer::devicePixelRatio() const
{
    const qreal ratio = m_window ? m_window->effectiveDevicePixelRatio() : 1;
    return ratio > 0 ? ratio : 1;
}

VideoPlayerView *QtVideoPlayer::createView(const Options &options)
{
    if (!isSupported())
        return nullptr;
    // The two options go in as initial properties, so they are set before the item's bindings and
    // completion handlers first run.
    QQmlComponent component(m_engine,
                            QUrl(QStringLiteral("qrc:/qt/qml/QOR/qml/solution/NativeVideoView.qml")));
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("autoPlay"), options.autoplay}, {QStringLiteral("controls"), options.controls}});
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        Logger::log(this, "no view:", component.errorString());
        delete object;
        return nullptr;
    }
    item->setParentItem(m_window->contentItem());
    // Above the app's drawing, as a native view is.
    item->setZ(1e6);
    // The view gets no QObject parent, so the caller owns it; the player is passed only for its
    // pixel ratio.
    auto *view = new QtVideoView(item, this);
    view->resize(options.viewport);
    return view;
}

QtVideoView::QtVideoView(QQuickItem *item, const QtVideoPlayer *player, QObject *parent)
    : VideoPlayerView(parent)
    , m_item(item)
    , m_player(player)
{
    // The view's own controls toggle full screen; it tells us as a native view would.
    connect(item, SIGNAL(enteredFullScreen()), this, SIGNAL(enteredFullScreen()));
    // The signals are declared in QML, so they can only be connected by name at run time.
    connect(item, SIGNAL(leftFullScreen()), this, SIGNAL(leftFullScreen()));
}

QtVideoView::~QtVideoView()
{
    destroy();
}

void QtVideoView::load(const QUrl &url)
{
    if (m_item)
        m_item->setProperty("source", url);
}

void QtVideoView::resize(const QRect &viewport)
{
    if (!m_item)
        return;
    // At a ratio of 1.5, a viewport 300 pixels wide becomes 200 points.
    const qreal ratio = m_player ? m_player->devicePixelRatio() : 1;
    m_item->setProperty("viewport", QRectF(viewport.x() / ratio, viewport.y() / ratio,
                                           viewport.width() / ratio, viewport.height() / ratio));
}

void QtVideoView::setFullScreen(bool on)
{
    if (m_item)
        m_item->setProperty("fullScreen", on);
}

void QtVideoView::destroy()
{
    if (m_item) {
        // Clearing m_item first makes a second call, such as the destructor's, do nothing.
        // deleteLater() lets a handler of the item that is still running finish.
        QQuickItem *item = m_item;
        m_item = nullptr;
        item->setVisible(false);
        item->setParentItem(nullptr);
        item->deleteLater();
    }
}
