/*
 * Plays the permissions service from memory: a request is recorded and announced but stays
 * unanswered until answer() is called, so a test decides when and how the user replies.
 */
#pragma once

#include "device/qorpermissionextension.h"

#include <QStringList>

// A permissions service driven by hand, standing in for Android's in tests and developer runs.
class FakePermissionsExtension : public PermissionsExtension
{
    Q_OBJECT
public:
    explicit FakePermissionsExtension(QString status = QStringLiteral("not_determined"),
                                      QObject *parent = nullptr)
        : PermissionsExtension(parent)
        , m_status(std::move(status))
    {}

    bool isSupported() const override { return m_supported; }
    QString authorisationStatus(const QString &) const override { return m_status; }
    void requestPermission(const QString &permission) override
    {
        m_requests << permission;
        Q_EMIT requested(permission);
    }

    void setSupported(bool supported) { m_supported = supported; }
    // Changes the status silently, as if it had been settled before the check; answer() also emits
    // the signal.
    void setStatus(const QString &status) { m_status = status; }
    QStringList requests() const { return m_requests; }
    // The user answers the system's question.
    void answer(const QString &status)
    {
        // Stored before the signal, so a listener that asks for the status again gets the new
        // answer.
        m_status = status;
        Q_EMIT authorisationChanged(status);
    }

Q_SIGNALS:
    void requested(const QString &permission);

private:
    bool m_supported = true;
    QString m_status;
    QStringList m_requests;
};
