#pragma once

#include <QMarginsF>
#include <QObject>
#include <QString>

// The device services that a mobile platform offers through its application extension: the unique
// id, the operating-system name, display and cut-out modes, the four application-state events and
// the black-screen remedy. The desktop form (DesktopAppExtension) reports itself as not supported;
// tests derive fakes from this class.
class AppExtension : public QObject
{
    Q_OBJECT
public:
    enum class StateEvent { Activate, Deactivate, Foreground, Background };
    Q_ENUM(StateEvent)

    enum class IdleMode { Platform, Normal, KeepAwake };
    Q_ENUM(IdleMode)

    using QObject::QObject;

    // False where the platform has no such extension (the desktop): the app then counts the
    // operating system as unknown and makes its own device id.
    virtual bool isSupported() const = 0;
    virtual QString deviceUniqueId() const = 0;
    virtual QString osName() const = 0;
    virtual int androidApiLevel() const { return 0; }

    // The platform's manufacturer text ("Android Linux", "iOS", ...).
    virtual QString manufacturer() const = 0;

    virtual void setDisplayMode(const QString &mode, const QString &cutoutMode) = 0;
    virtual QMarginsF cutoutInsets() const = 0;
    virtual bool hasCutout() const = 0;

    virtual void setIdleMode(IdleMode mode) = 0;
    virtual IdleMode idleMode() const = 0;

    // Keeps the view from staying black after a return from the background.
    virtual void blackScreenRemedy() = 0;

Q_SIGNALS:
    void stateEvent(AppExtension::StateEvent kind, int code);
};
