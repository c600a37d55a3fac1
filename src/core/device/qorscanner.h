#pragma once

#include "device/scannerextension.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The app's one QR scanner: asks for camera access when needed, opens the scan view for QR codes
// and reports the text read. Every scan ends in exactly one complete() or cancel(), except when
// the camera question is answered with a state that decides nothing (then no signal comes).
// Callers connect to both signals before scan() and disconnect as soon as either arrives.
class QORScanner : public QObject
{
    Q_OBJECT
public:
    struct Platform
    {
        QString os;       // "android", "ios" or empty
        int apiLevel = 0; // Android's system API level
    };

    QORScanner(ScannerExtension *extension, Platform platform, QObject *parent = nullptr);

    Q_INVOKABLE void scan();
    bool isScanning() const { return m_scanning; }

    // The scan view's options for the current publisher.
    static ScanOptions options();

Q_SIGNALS:
    void complete(const QString &code);
    void cancel();
    // Camera access refused: the main controller shows the text as an alert.
    void alertRequested(const QString &message);

private:
    void onAnswer(const QString &status);
    void startView();
    void refuse();
    void finish();

    QPointer<ScannerExtension> m_extension;
    Platform m_platform;
    QMetaObject::Connection m_answer;
    bool m_scanning = false;
    bool m_viewOpen = false;
};
