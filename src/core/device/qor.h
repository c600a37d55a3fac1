#pragma once

#include "store/localstore.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class AppExtension;
class FrameTicker;
class QWindow;

// The root object: prepares the extension layer, makes the device identity once per
// installation, starts the device services and keeps the app's window redrawing every frame while
// the app has the focus.
//
// main() builds it once the application object exists and carries its name (the local stores
// lie in the data folder that name gives), and calls, in this order:
//     DesktopAppExtension extension;          // or the platform's extension
//     QOR qor(&extension);
//     qor.start();                            // extension, identity, Network, NativeEvents
//     DeepLink ... start                      // deep links come right after the application state
//     ... create the window and the engine with Main as its root ...
//     qor.attachWindow(window);               // content scale, redraw, pause/resume on focus
// A launch image applies only on iOS (launchImagePath()); the desktop never shows one.
class QOR : public QObject
{
    Q_OBJECT
public:
    // storeFolder: where the local stores lie; empty for the app's data folder.
    explicit QOR(AppExtension *extension, const QString &storeFolder = QString(), QObject *parent = nullptr);
    ~QOR() override;

    void start();

    // The store "soDeviceID"; its key "id" holds the device identity.
    LocalStore &deviceIdStore() { return m_deviceIdStore; }
    QString deviceId() const { return m_deviceIdStore.text(QStringLiteral("id")); }

    // Follows the focus (the window's, and the extension's activate and deactivate events):
    // rendering stops when the app loses it and starts again once per activation. Also sets the
    // content scale factor from the window's screen.
    void attachWindow(QWindow *window);
    bool renderingActive() const { return m_rendering; }

    // Launch image file for a manufacturer text and a screen resolution in pixels; empty when none
    // applies (not iOS, or no row for the resolution).
    static QString launchImageFor(const QString &manufacturer, const QSize &pixels);
    // The same as a path in the installation folder, empty when the file is missing.
    static QString launchImagePath(const QString &manufacturer, const QSize &pixels);

    // The identity made where the extension gives no id: MD5 of time, os and a random number.
    static QString digestIdentity(qint64 msSinceEpoch, const QString &os, int random);
    // floor(u * 999001) + 1000 for u in [0, 1): 1000 to 1000000.
    static int identityRandom(double u);

Q_SIGNALS:
    void renderingPaused();
    void renderingResumed();

private:
    void makeDeviceIdentity();
    void deactivated();
    void activated();

    AppExtension *m_extension;
    LocalStore m_deviceIdStore;
    QPointer<QWindow> m_window;
    FrameTicker *m_ticker;
    bool m_rendering = false;
    bool m_awaitingActivation = false;
    bool m_applicationActive = true;
};
