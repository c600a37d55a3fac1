#pragma once

#include <QObject>
#include <QString>

// The platform's permissions service as the storage permission uses it. Status texts:
// "not_determined", "should_explain", "denied", "unknown", "restricted", "authorised".
class PermissionsExtension : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isSupported() const = 0;
    virtual QString authorisationStatus(const QString &permission) const = 0;
    // Shows the system's question; the answer comes as authorisationChanged.
    virtual void requestPermission(const QString &permission) = 0;

Q_SIGNALS:
    void authorisationChanged(const QString &status);
};
