#pragma once

#include "device/appextension.h"

#include <QStringList>

// An application extension whose answers a test sets, and which records what the app asked of it.
class FakeAppExtension : public AppExtension
{
    Q_OBJECT
public:
    explicit FakeAppExtension(bool isSupported = true, const QString &osText = QStringLiteral("Android"),
                              const QString &id = QStringLiteral("fake-unique-id"), QObject *parent = nullptr)
        : AppExtension(parent)
        , supported(isSupported)
        , os(osText)
        , uniqueId(id)
    {}

    bool isSupported() const override { return supported; }
    QString deviceUniqueId() const override { return uniqueId; }
    QString osName() const override { return os; }
    QString manufacturer() const override { return manufacturerText; }
    void setDisplayMode(const QString &mode, const QString &cutoutMode) override
    {
        displayModes << mode + QLatin1Char('/') + cutoutMode;
    }
    int androidApiLevel() const override { return apiLevel; }
    QMarginsF cutoutInsets() const override { return insets; }
    bool hasCutout() const override { return !insets.isNull(); }
    void setIdleMode(IdleMode mode) override
    {
        idle = mode;
        ++idleChanges;
    }
    IdleMode idleMode() const override { return idle; }
    void blackScreenRemedy() override { ++remedies; }

    // Raises a platform state event as the device would.
    void raise(StateEvent kind) { Q_EMIT stateEvent(kind, 0); }

    bool supported;
    QString os;
    QString uniqueId;
    QString manufacturerText = QStringLiteral("Android Linux");
    // The display cut-out's safe insets in device pixels; none by default.
    QMarginsF insets;
    int apiLevel = 0;
    QStringList displayModes;
    IdleMode idle = IdleMode::Platform;
    int idleChanges = 0;
    int remedies = 0;
};
