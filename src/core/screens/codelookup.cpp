/*
 * Turns a code into one request and its reply into a signal. Either callback of the request first
 * ends the loading state, then a failure raises the fixed alert, while a reply goes through
 * replied, which picks the signal by the parsed outcome.
 */
#include "screens/codelookup.h"

#include "config/texts.h"
#include "net/replies.h"
#include "net/requests.h"
#include "screens/screenrequest.h"

CodeLookup::CodeLookup(ScreenRequest *request, QObject *parent)
    : QObject(parent)
    , m_request(request)
{}

void CodeLookup::lookup(const QString &code)
{
    // Emitted before the request starts, so that even a callback run at once would leave the
    // indicator hidden.
    Q_EMIT loadingRequested(true);
    m_request->start(
        Requests::qrRead(code),
        [this](const QJsonValue &reply) {
            Q_EMIT loadingRequested(false);
            Q_EMIT settled();
            replied(reply);
        },
        [this]() {
            Q_EMIT loadingRequested(false);
            Q_EMIT settled();
            Q_EMIT alertRequested(Texts::ALERT_ERROR);
        });
}

void CodeLookup::replied(const QJsonValue &reply)
{
    const std::optional<Replies::QrRead> read = Replies::qrRead(reply);
    if (!read) {
        // A reply that is none of the outcomes cannot be opened.
        Q_EMIT alertRequested(Texts::ALERT_ERROR);
        return;
    }
    using Outcome = Replies::QrRead::Outcome;
    // A new outcome needs its own case: without one, nothing would follow settled.
    switch (read->outcome) {
    case Outcome::Error:
        Q_EMIT alertRequested(read->error);
        return;
    case Outcome::BrowserLink:
        Q_EMIT browserLink(QUrl(read->browserLink));
        return;
    case Outcome::CatalogueNode:
        Q_EMIT catalogueNode(read->source.raw, reply.toObject());
        return;
    case Outcome::Leaf:
        Q_EMIT leaf(reply.toObject());
        return;
    }
}
