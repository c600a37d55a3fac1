#pragma once

#include <QObject>
#include <QString>

// What the scan view is opened with.
struct ScanOptions
{
    bool qrOnly = true;
    QString heading;
    QString message;
    QString cancelLabel;
    quint32 color = 0xDF5D3A;
    quint32 textColor = 0xFFFFFF;
    bool singleResult = true; // the view closes after the first code
    bool rearCamera = true;
    int refocusInterval = 0;
    bool autoTorch = true;
};

// The platform's QR scanner as QORScanner uses it. Camera authorisation texts: "not_determined",
// "should_explain", "denied", "unknown", "restricted", "authorised".
class ScannerExtension : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString authorisationStatus() const = 0;
    // Shows the system's question; the answer comes as authorisationChanged.
    virtual void requestAccess() = 0;
    // Opens the scan view; false when it could not open. Once open, the view ends with exactly one
    // of codeFound, cancelled or failed.
    virtual bool startScan(const ScanOptions &options) = 0;

Q_SIGNALS:
    void authorisationChanged(const QString &status);
    void codeFound(const QString &text);
    void cancelled();
    void failed(const QString &reason);
};
