#pragma once

#include "device/scannerextension.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// The desktop's scanner. With a camera, its frames are decoded until a QR code is read; without
// one, the scan view asks for an image file instead. The desktop asks nobody for camera access.
// The scan view (QML) shows itself while active is true, connects its video output with
// setPreview() and ends the scan with cancelScan() or chooseImage().
class DesktopScannerExtension : public ScannerExtension
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool cameraMode READ cameraMode NOTIFY activeChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY activeChanged)
    Q_PROPERTY(QString message READ message NOTIFY activeChanged)
    // Said in place of the message after a chosen image held no code; empty otherwise.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY activeChanged)
    // The scan options' packed 24-bit colours.
    Q_PROPERTY(QColor color READ color NOTIFY activeChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY activeChanged)
public:
    explicit DesktopScannerExtension(QObject *parent = nullptr);
    ~DesktopScannerExtension() override;

    QString authorisationStatus() const override { return QStringLiteral("authorised"); }
    void requestAccess() override;
    bool startScan(const ScanOptions &options) override;

    // Tests and machines whose camera should not be used choose the image-file mode.
    void setCameraAllowed(bool allowed) { m_cameraAllowed = allowed; }

    bool active() const { return m_active; }
    bool cameraMode() const { return m_camera != nullptr; }
    QString heading() const { return m_options.heading; }
    QString message() const { return m_options.message; }
    QString notice() const { return m_notice; }
    QString cancelLabel() const { return m_options.cancelLabel; }
    QColor color() const { return packed(m_options.color); }
    QColor textColor() const { return packed(m_options.textColor); }

    // The view's VideoOutput, which then shows the camera; frames are decoded from its sink.
    Q_INVOKABLE void setPreview(QObject *videoOutput);
    Q_INVOKABLE void cancelScan();
    // Decodes the chosen image: the code ends the scan. A file without one keeps the view open, as a
    // camera that sees no code keeps looking, and says so (notice) for the student to choose again.
    Q_INVOKABLE void chooseImage(const QUrl &file);
    // One camera frame (also for tests): a code in it ends the scan.
    void decodeFrame(const QVideoFrame &frame);

Q_SIGNALS:
    void activeChanged();
    void noticeChanged();

private:
    static QColor packed(quint32 rgb) { return QColor::fromRgb(QRgb(0xFF000000u | (rgb & 0xFFFFFFu))); }
    void stop();
    void setNotice(const QString &text);
    void attachSink(QVideoSink *sink);

    ScanOptions m_options;
    QString m_notice;
    bool m_cameraAllowed = true;
    bool m_active = false;
    QCamera *m_camera = nullptr;
    std::unique_ptr<QMediaCaptureSession> m_session;
    QVideoSink *m_ownSink = nullptr;
    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frames;
    QElapsedTimer m_lastDecode;
};
