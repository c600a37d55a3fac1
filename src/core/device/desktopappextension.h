#pragma once

#include "device/appextension.h"

#include <QList>

// The desktop has no application extension: no unique id, no operating-system name, no cut-out.
// The application's state changes still arrive, translated into the four state events.
class DesktopAppExtension : public AppExtension
{
    Q_OBJECT
public:
    explicit DesktopAppExtension(QObject *parent = nullptr);

    bool isSupported() const override { return false; }
    QString deviceUniqueId() const override { return QString(); }
    QString osName() const override { return QString(); }
    QString manufacturer() const override;

    void setDisplayMode(const QString &mode, const QString &cutoutMode) override;
    QMarginsF cutoutInsets() const override { return {}; }
    bool hasCutout() const override { return false; }

    // A desktop session manages screen blanking itself; the mode is kept so callers can read it.
    void setIdleMode(IdleMode mode) override { m_idleMode = mode; }
    IdleMode idleMode() const override { return m_idleMode; }

    // The desktop compositor never leaves a returning window black: nothing to repair.
    void blackScreenRemedy() override {}

    // The state events a change of the application's state makes.
    static QList<StateEvent> eventsFor(Qt::ApplicationState from, Qt::ApplicationState to);

private:
    void applicationStateChanged(Qt::ApplicationState state);

    IdleMode m_idleMode = IdleMode::Platform;
    Qt::ApplicationState m_state = Qt::ApplicationActive;
};
