/*
 * Plays the platform's scanner without a camera. Requests made through the ScannerExtension
 * interface are counted or recorded, and nothing replies by itself: answer(), read(), cancel() and
 * fail() play the user and the view. Each of them updates the state before it emits, so a slot
 * that asks the object back sees the new state.
 */
#pragma once

#include "device/scannerextension.h"

#include <QList>

// A scanner driven by hand, standing in for a phone's in tests and developer runs.
class FakeScannerExtension : public ScannerExtension
{
    Q_OBJECT
public:
    explicit FakeScannerExtension(QString status = QStringLiteral("authorised"), QObject *parent = nullptr)
        : ScannerExtension(parent)
        , m_status(std::move(status))
    {}

    QString authorisationStatus() const override { return m_status; }
    void requestAccess() override
    {
        ++m_accessRequests;
        Q_EMIT accessRequested();
    }
    bool startScan(const ScanOptions &options) override
    {
        // Recorded before the outcome is known, so started() also lists the attempts that were
        // refused.
        m_started << options;
        if (m_startWorks)
            m_open = true;
        return m_startWorks;
    }

    // Changes the status silently; answer() is the one that also emits authorisationChanged.
    void setStatus(const QString &status) { m_status = status; }
    void setStartWorks(bool works) { m_startWorks = works; }
    int accessRequests() const { return m_accessRequests; }
    QList<ScanOptions> started() const { return m_started; }
    bool isOpen() const { return m_open; }

    // The user answers the camera question.
    void answer(const QString &status)
    {
        m_status = status;
        Q_EMIT authorisationChanged(status);
    }
    // The open view reads a code, is cancelled, or fails.
    void read(const QString &text)
    {
        // One code closes the view, whatever singleResult was set to in the options.
        m_open = false;
        Q_EMIT codeFound(text);
    }
    void cancel()
    {
        m_open = false;
        Q_EMIT cancelled();
    }
    void fail()
    {
        m_open = false;
        Q_EMIT failed(QStringLiteral("camera error"));
    }

Q_SIGNALS:
    void accessRequested();

private:
    QString m_status;
    bool m_startWorks = true;
    bool m_open = false;
    int m_accessRequests = 0;
    QList<ScanOptions> m_started;
};
