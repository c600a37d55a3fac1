/*
 * Runs one GET from start() to a single completed() or failed() signal. The reply pointer and the
 * started, in-flight and disposed flags hold the state: start() sets the reply, finished() takes
 * it over before signalling, and dispose() drops it and schedules deletion. A disposed object
 * can't be started again.
 */
#include "qorjson.h"

#include "config/logger.h"
#include "net/jsonvalues.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// Shared by all requests and read in start(), so a change affects only requests started later.
int transferTimeout = 30000;
}

int QORJSON::transferTimeoutMs()
{
    return transferTimeout;
}

void QORJSON::setTransferTimeoutMs(int ms)
{
    transferTimeout = ms;
}

QORJSON::QORJSON(QNetworkAccessManager *network, const QORRequest &request, bool disposeWhenDone,
                 QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_request(request)
    , m_disposeWhenDone(disposeWhenDone)
{
    Logger::log(this, m_request.description());
}

QORJSON::~QORJSON()
{
    if (m_reply) {
        // abort() emits finished() at once, so the connection is cut first; otherwise the slot
        // would run on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void QORJSON::start()
{
    if (m_started || m_disposed)
        return;
    m_started = true;
    QNetworkRequest req(m_request.url());
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setTransferTimeout(transferTimeout);
    for (const auto &h : m_request.headers())
        req.setRawHeader(h.first, h.second);
    m_inFlight = true;
    m_reply = m_network->get(req);
    connect(m_reply, &QNetworkReply::finished, this, &QORJSON::finished);
}

void QORJSON::finished()
{
    QNetworkReply *reply = m_reply;
    // Cleared before any signal goes out, so a slot that calls dispose() or deletes this object
    // doesn't abort the reply being handled here.
    m_reply = nullptr;
    m_inFlight = false;
    if (!reply || m_disposed)
        return;
    // Deletion waits for the event loop, so the body, error and attributes can still be read
    // below.
    reply->deleteLater();
    const QByteArray body = reply->readAll();
    Logger::log(this, Logger::body(body));

    // The HTTP status is not read: an error page that holds JSON is a reply like any other. A
    // transport failure (no reply, or a body cut short) is a failure.
    const QNetworkReply::NetworkError error = reply->error();
    // Qt reports HTTP error pages as errors too. A valid status attribute shows that a server
    // answered; a missing local file also gives a content error but has no status, so it fails.
    const bool answered =
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
        ((error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         error == QNetworkReply::ProtocolInvalidOperationError ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError));
    std::optional<QJsonValue> value;
    if (error == QNetworkReply::NoError || answered)
        value = JsonValues::parse(body);
    else
        Logger::log(this, "failed", reply->errorString());

    // A slot may delete this object during the signal; the guarded pointer then turns null and
    // m_disposeWhenDone isn't touched.
    const QPointer<QORJSON> self(this);
    if (value)
        Q_EMIT completed(*value);
    else
        Q_EMIT failed();
    if (self && m_disposeWhenDone)
        dispose();
}

void QORJSON::dispose()
{
    if (m_disposed)
        return;
    // Set before abort() so that status() and start() already see the object as disposed.
    m_disposed = true;
    m_inFlight = false;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    deleteLater();
}
