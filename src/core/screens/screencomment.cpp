/*
 * Checks three typed texts, sends them as one request and reports the outcome through signals.
 * send() stops at the first failed check; otherwise it raises the loading overlay and starts the
 * request, which ends in onReply() or onFailure(). Both lower the overlay before they raise an
 * alert. close() may come while the request runs, and a flag carries that to onReply().
 */
#include "screens/screencomment.h"

#include "config/logger.h"
#include "config/texts.h"
#include "net/replies.h"
#include "net/requests.h"
#include "screens/screenrequest.h"

ScreenComment::ScreenComment(const ScreenServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_request(new ScreenRequest(services.network, this))
{}

ScreenComment::~ScreenComment() = default;

void ScreenComment::setData(const QString &id)
{
    if (m_data == id)
        return;
    m_data = id;
    Q_EMIT dataChanged();
}

void ScreenComment::setEmail(const QString &text)
{
    if (m_email == text)
        return;
    m_email = text;
    Q_EMIT emailChanged();
}

void ScreenComment::setName(const QString &text)
{
    if (m_name == text)
        return;
    m_name = text;
    Q_EMIT nameChanged();
}

void ScreenComment::setComment(const QString &text)
{
    if (m_comment == text)
        return;
    m_comment = text;
    Q_EMIT commentChanged();
}

bool ScreenComment::sending() const
{
    // The request alone holds this state, so sendingChanged() has to be emitted by hand wherever a
    // request starts or ends.
    return m_request->isRunning();
}

void ScreenComment::send()
{
    // Only an empty field is missing: spaces are text, and every text goes as typed.
    if (m_email.isEmpty() || m_name.isEmpty() || m_comment.isEmpty()) {
        Q_EMIT alertRequested(Texts::ALERT_EMPTY_TEXT);
        return;
    }
    if (!m_services.isConnected()) {
        Q_EMIT alertRequested(Texts::ALERT_CONNECTION);
        return;
    }
    Logger::log(this, "send", m_data);
    Q_EMIT loadingRequested(true);
    // A close during an earlier send must not suppress the completion of this one.
    m_closedWhileSending = false;
    m_request->start(
        Requests::comment(m_data, m_name, m_email, m_comment),
        [this](const QJsonValue &reply) { onReply(reply); }, [this] { onFailure(); });
    Q_EMIT sendingChanged();
}

void ScreenComment::onReply(const QJsonValue &reply)
{
    Q_EMIT sendingChanged();
    Q_EMIT loadingRequested(false);
    // No value means an unusable reply, a text is the message to show, and an empty text means
    // success.
    const std::optional<QString> error = Replies::comment(reply);
    if (!error) {
        // Valid JSON but no object: not the service's answer to a comment.
        Q_EMIT alertRequested(Texts::ALERT_ERROR);
        return;
    }
    if (!error->isEmpty()) {
        Q_EMIT alertRequested(*error);
        return;
    }
    Logger::log(this, "sent", m_data);
    // Emptied only after success, so a failed send leaves the texts for another try.
    setEmail(QString());
    setName(QString());
    setComment(QString());
    // If the screen was closed meanwhile, close() has already emitted complete().
    if (!m_closedWhileSending)
        Q_EMIT complete();
}

void ScreenComment::onFailure()
{
    Q_EMIT sendingChanged();
    Q_EMIT loadingRequested(false);
    Q_EMIT alertRequested(Texts::ALERT_ERROR);
}

void ScreenComment::close()
{
    // The comment on its way is not stopped: its reply still ends the loading overlay.
    if (m_request->isRunning())
        m_closedWhileSending = true;
    Q_EMIT complete();
}
