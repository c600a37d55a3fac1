#pragma once

#include <QObject>
#include <QRect>
#include <QUrl>

// A platform video player view laid over the app's drawing. Rectangles are in device pixels of
// the window. The view plays what it loads by itself; its errors are its own business.
class VideoPlayerView : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void load(const QUrl &url) = 0;
    virtual void resize(const QRect &viewport) = 0;
    virtual void setFullScreen(bool on) = 0;
    // Removes the view; the object is freed by its owner afterwards.
    virtual void destroy() = 0;

Q_SIGNALS:
    void enteredFullScreen();
    void leftFullScreen();
};

// The platform's media player: whether one exists and making views. The desktop form is
// Qt Multimedia in the app's window; tests fake a supporting or refusing player.
class VideoPlayerExtension : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool autoplay = true;
        bool controls = true;
        QRect viewport;
    };
    using QObject::QObject;
    virtual bool isSupported() const = 0;
    // A new view, owned by the caller, or null when the platform refuses.
    virtual VideoPlayerView *createView(const Options &options) = 0;
};
