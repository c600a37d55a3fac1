#pragma once

#include "device/pushextension.h"

#include <QStringList>

// A push service driven by hand, standing in for the platform's in tests and developer runs: the
// test answers the permission question, hands out tokens and delivers notifications.
class FakePushExtension : public PushExtension
{
    Q_OBJECT
public:
    explicit FakePushExtension(QString status = QStringLiteral("not_determined"), QObject *parent = nullptr)
        : PushExtension(parent)
        , m_status(std::move(status))
    {}

    bool isSupported() const override { return supported; }
    bool isServiceSupported(const QString &kind) const override { return services.contains(kind); }
    void setup(const Service &service) override { setups << service; }
    QString authorisationStatus() const override { return m_status; }
    void requestAuthorisation() override
    {
        ++authorisationRequests;
        Q_EMIT authorisationRequested();
    }
    void registerDevice() override
    {
        ++registrations;
        Q_EMIT registerStarted();
    }

    void setStatus(const QString &status) { m_status = status; }
    // The user answers the system's question.
    void answer(const QString &status)
    {
        m_status = status;
        Q_EMIT authorisationChanged(status);
    }
    // The push service reports the device's token, first or anew.
    void deliverToken(const QString &token) { Q_EMIT registerSucceeded(token); }
    void changeToken(const QString &token) { Q_EMIT registrationChanged(token); }

    bool supported = true;
    QStringList services{SERVICE_FCM};
    QList<Service> setups;
    int authorisationRequests = 0;
    int registrations = 0;

Q_SIGNALS:
    void authorisationRequested();

private:
    QString m_status;
};
