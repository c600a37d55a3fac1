#pragma once

#include "device/pushextension.h"

// The desktop has no push service: it reports itself as not supported, so the app never sets it
// up and nothing is registered.
class DesktopPushExtension : public PushExtension
{
    Q_OBJECT
public:
    using PushExtension::PushExtension;

    bool isSupported() const override { return false; }
    bool isServiceSupported(const QString &) const override { return false; }
    void setup(const Service &) override {}
    QString authorisationStatus() const override { return QStringLiteral("not_determined"); }
    void requestAuthorisation() override {}
    void registerDevice() override {}
};
