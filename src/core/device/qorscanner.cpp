/*
 * Runs one scan at a time through permission, view and result. scan() reads the camera status and
 * then opens the view, asks the user or refuses; onAnswer() picks up the thread after a question.
 * m_scanning spans the whole run, while m_viewOpen covers the part in which the extension's
 * reports are accepted. Every ending goes through finish(), which resets both.
 */
#include "device/qorscanner.h"

#include "config/logger.h"
#include "config/qoros.h"
#include "config/server.h"
#include "config/texts.h"

namespace {
const QString AUTHORISED = QStringLiteral("authorised");
const QString NOT_DETERMINED = QStringLiteral("not_determined");
const QString SHOULD_EXPLAIN = QStringLiteral("should_explain");
const QString DENIED = QStringLiteral("denied");
const QString RESTRICTED = QStringLiteral("restricted");
} // namespace

QORScanner::QORScanner(ScannerExtension *extension, Platform platform, QObject *parent)
    : QObject(parent)
    , m_extension(extension)
    , m_platform(std::move(platform))
{
    if (!m_extension)
        return;
    // The view's reports count only while a view of ours is open.
    connect(m_extension, &ScannerExtension::codeFound, this, [this](const QString &text) {
        if (!m_viewOpen)
            return;
        Logger::log(this, "code read");
        // The state is reset before the signal, so a listener may call scan() again from its slot
        // without being turned away as a double tap.
        finish();
        Q_EMIT complete(text);
    });
    connect(m_extension, &ScannerExtension::cancelled, this, [this] {
        if (!m_viewOpen)
            return;
        Logger::log(this, "cancelled");
        finish();
        Q_EMIT cancel();
    });
    connect(m_extension, &ScannerExtension::failed, this, [this](const QString &reason) {
        if (!m_viewOpen)
            return;
        Logger::log(this, "error", reason);
        finish();
        Q_EMIT cancel();
    });
}

ScanOptions QORScanner::options()
{
    ScanOptions o;
    o.heading = Server::PUBLISHER;
    o.message = QStringLiteral("Karekodu kameraya yaklaştırın.");
    o.cancelLabel = Texts::BUTTON_CLOSE;
    return o;
}

void QORScanner::scan()
{
    if (m_scanning) {
        // The view covers the screen while it runs; a second start is a double tap.
        Logger::log(this, "scan already running");
        return;
    }
    if (!m_extension) {
        Q_EMIT cancel();
        return;
    }
    // Set before the question is asked, so a second tap while the user is still deciding is
    // ignored too.
    m_scanning = true;
    const QString status = m_extension->authorisationStatus();
    Logger::log(this, "scan, camera", status);
    if (status == AUTHORISED) {
        startView();
    } else if (status == NOT_DETERMINED || status == SHOULD_EXPLAIN) {
        // Connected for this question alone and before the request, so an answer given during the
        // call isn't lost.
        m_answer = connect(m_extension, &ScannerExtension::authorisationChanged, this, &QORScanner::onAnswer);
        m_extension->requestAccess();
    } else {
        // Covers "denied", "restricted" and any unknown status; the user isn't asked again.
        refuse();
    }
}

void QORScanner::onAnswer(const QString &status)
{
    // One answer per question: a later change of the permission must not open a view by itself.
    disconnect(m_answer);
    Logger::log(this, "camera answer", status);
    // From API level 33 the answer says nothing reliable about the camera: the view decides.
    if (m_platform.os == QOROs::ANDROID && m_platform.apiLevel > 32) {
        startView();
        return;
    }
    if (status == SHOULD_EXPLAIN || status == DENIED || status == RESTRICTED)
        refuse();
    else if (status == AUTHORISED)
        startView();
    else
        finish();
}

void QORScanner::startView()
{
    // Set before the call, because reports that arrive while the view is starting would otherwise
    // be dropped.
    m_viewOpen = true;
    // The extension is tested again since it may have been destroyed while the question was open.
    if (!m_extension || !m_extension->startScan(options())) {
        Logger::log(this, "scan view not started");
        finish();
        Q_EMIT cancel();
    }
}

void QORScanner::refuse()
{
    finish();
    Q_EMIT alertRequested(Texts::PERMISSION_QR);
    Q_EMIT cancel();
}

void QORScanner::finish()
{
    // Also reached when no question was asked; disconnecting an empty connection does nothing.
    disconnect(m_answer);
    m_viewOpen = false;
    m_scanning = false;
}
