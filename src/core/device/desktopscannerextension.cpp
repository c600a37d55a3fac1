/*
 * Runs one scan at a time, from camera frames when a camera is present and allowed, otherwise from
 * a file given to chooseImage(). startScan() builds the capture session and attachSink() routes
 * its frames to decodeFrame(); setPreview() later moves that route to the view's sink. A found
 * code, a cancel and a camera error all pass through stop() before their signal is raised, so a
 * receiver finds the scanner inactive and can start again.
 */
#include "device/desktopscannerextension.h"

#include "config/logger.h"
#include "config/texts.h"
#include "device/qrdecoder.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

namespace {
// Decoding every frame of a 30 fps camera would keep the one thread busy; ten a second find a
// code as fast as a hand can hold it still.
constexpr qint64 DECODE_INTERVAL_MS = 100;
} // namespace

DesktopScannerExtension::DesktopScannerExtension(QObject *parent)
    : ScannerExtension(parent)
{}

DesktopScannerExtension::~DesktopScannerExtension()
{
    disconnect(m_frames);
}

void DesktopScannerExtension::requestAccess()
{
    // Nothing to ask: the answer comes as an event, as on a phone.
    QTimer::singleShot(0, this, [this] { Q_EMIT authorisationChanged(authorisationStatus()); });
}

bool DesktopScannerExtension::startScan(const ScanOptions &options)
{
    if (m_active)
        return false;
    m_options = options;
    const QList<QCameraDevice> inputs =
        m_cameraAllowed ? QMediaDevices::videoInputs() : QList<QCameraDevice>();
    if (!inputs.isEmpty()) {
        QCameraDevice device = QMediaDevices::defaultVideoInput();
        for (const QCameraDevice &input : inputs) {
            // The default input stays unless a rear camera is wanted and found; of several, the
            // last one listed wins.
            if (options.rearCamera && input.position() == QCameraDevice::BackFace)
                device = input;
        }
        m_session = std::make_unique<QMediaCaptureSession>();
        m_camera = new QCamera(device, this);
        m_session->setCamera(m_camera);
        m_ownSink = new QVideoSink(this);
        m_session->setVideoSink(m_ownSink);
        attachSink(m_ownSink);
        connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
            // The camera outlives stop() until deleteLater() takes effect, so an error from it
            // after the scan has ended is ignored.
            if (error == QCamera::NoError || !m_active)
                return;
            stop();
            Q_EMIT failed(text);
        });
        m_camera->start();
    }
    Logger::log(this, "scan view", m_camera ? "camera" : "image file");
    m_active = true;
    m_notice.clear();
    // An invalid timer lets the first frame be decoded without a wait.
    m_lastDecode.invalidate();
    Q_EMIT activeChanged();
    return true;
}

void DesktopScannerExtension::setPreview(QObject *videoOutput)
{
    if (!m_session || !videoOutput)
        return;
    m_session->setVideoOutput(videoOutput);
    // The session now delivers frames to the output's own sink instead of m_ownSink, so decoding
    // has to follow it there.
    attachSink(m_session->videoSink());
}

void DesktopScannerExtension::attachSink(QVideoSink *sink)
{
    disconnect(m_frames);
    m_sink = sink;
    if (sink)
        m_frames = connect(sink, &QVideoSink::videoFrameChanged, this, &DesktopScannerExtension::decodeFrame);
}

void DesktopScannerExtension::decodeFrame(const QVideoFrame &frame)
{
    if (!m_active || !frame.isValid())
        return;
    if (m_lastDecode.isValid() && m_lastDecode.elapsed() < DECODE_INTERVAL_MS)
        return;
    // Restarted before decoding, so the interval runs from one start to the next: a frame 60 ms
    // after the last decoded one is skipped, one after 100 ms is decoded.
    m_lastDecode.start();
    const QString text = QRDecoder::decode(frame.toImage());
    if (text.isEmpty())
        return;
    stop();
    Q_EMIT codeFound(text);
}

void DesktopScannerExtension::cancelScan()
{
    if (!m_active)
        return;
    stop();
    Q_EMIT cancelled();
}

void DesktopScannerExtension::chooseImage(const QUrl &file)
{
    if (!m_active)
        return;
    // A URL that is not a local file is treated like an image without a code.
    const QString text = file.isLocalFile() ? QRDecoder::decodeFile(file.toLocalFile()) : QString();
    if (text.isEmpty()) {
        Logger::log(this, "no QR code in the chosen image");
        setNotice(Texts::SCAN_NO_CODE);
        return;
    }
    stop();
    Q_EMIT codeFound(text);
}

void DesktopScannerExtension::setNotice(const QString &text)
{
    m_notice = text;
    Q_EMIT noticeChanged();
}

void DesktopScannerExtension::stop()
{
    disconnect(m_frames);
    m_sink = nullptr;
    if (m_camera)
        m_camera->stop();
    // The session goes first: it refers to the camera and the sinks. The camera may be the sender
    // of the signal being handled, so it goes later.
    m_session.reset();
    if (m_camera)
        m_camera->deleteLater();
    m_camera = nullptr;
    if (m_ownSink)
        m_ownSink->deleteLater();
    m_ownSink = nullptr;
    m_active = false;
    m_notice.clear();
    // This signal also announces cameraMode, so it comes after m_camera has become null.
    Q_EMIT activeChanged();
}
