#pragma once

#include "device/qorpermissionextension.h"

// The desktop has no permissions service: storage is always writable, so the check grants at once.
class DesktopPermissionsExtension : public PermissionsExtension
{
    Q_OBJECT
public:
    using PermissionsExtension::PermissionsExtension;

    bool isSupported() const override { return false; }
    QString authorisationStatus(const QString &) const override { return QStringLiteral("authorised"); }
    void requestPermission(const QString &) override {}
};
