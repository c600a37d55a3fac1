#pragma once

#include "solution/videoplayerextension.h"

#include <QPointer>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// The desktop's platform video player: Qt Multimedia's player and video output
// (NativeVideoView.qml) laid over the window's content at a viewport in device pixels.
class QtVideoPlayer : public VideoPlayerExtension
{
    Q_OBJECT
public:
    explicit QtVideoPlayer(QObject *parent = nullptr);

    // The window the views go into and the engine that makes them.
    void attach(QQmlEngine *engine, QQuickWindow *window);

    bool isSupported() const override;
    VideoPlayerView *createView(const Options &options) override;
    // Device pixels per point of the window the views go into: the one scale of the viewports,
    // for whoever computes them and for the views that take them back into points.
    qreal devicePixelRatio() const;

private:
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};

class QtVideoView : public VideoPlayerView
{
    Q_OBJECT
public:
    QtVideoView(QQuickItem *item, const QtVideoPlayer *player, QObject *parent = nullptr);
    ~QtVideoView() override;

    void load(const QUrl &url) override;
    void resize(const QRect &viewport) override;
    void setFullScreen(bool on) override;
    void destroy() override;
    QQuickItem *item() const { return m_item; }

private:
    QPointer<QQuickItem> m_item;
    QPointer<const QtVideoPlayer> m_player;
};
