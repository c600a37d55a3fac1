#include "screens/screenqr.h"

#include "config/logger.h"
#include "config/server.h"
#include "config/texts.h"
#include "device/qorscanner.h"
#include "net/replies.h"
#include "net/requests.h"
#include "screens/screenrequest.h"

ScreenQR::ScreenQR(const ScreenServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_request(new ScreenRequest(services.network, this))
{}

ScreenQR::~ScreenQR()
{
    unsubscribe();
}

void ScreenQR::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT codeChanged();
}

bool ScreenQR::busy() const
{
    return m_request->isRunning();
}

QString ScreenQR::secondAppButton() const
{
    return Server::SECOND_PLUMORA_APP_BUTTON == QLatin1String("none") ? QString()
                                                                      : Server::SECOND_PLUMORA_APP_BUTTON;
}

QJsonArray ScreenQR::leafTreePath(const QJsonObject &source)
{
    return QJsonArray{QJsonObject{{QStringLiteral("id"), source.value(QLatin1String("id"))},
                                  {QStringLiteral("pid"), QStringLiteral("-1")},
                                  {QStringLiteral("nm"), source.value(QLatin1String("nm"))},
                                  {QStringLiteral("status"), true}}};
}

// B. Scan: subscribed for one scan only.
void ScreenQR::scan()
{
    QORScanner *scanner = m_services.scanner;
    if (!scanner)
        return;
    unsubscribe();
    m_complete = connect(scanner, &QORScanner::complete, this, [this](const QString &text) {
        unsubscribe();
        if (!m_services.isConnected()) {
            Q_EMIT alertRequested(Texts::ALERT_CONNECTION);
            return;
        }
        lookup(text);
    });
    m_cancel = connect(scanner, &QORScanner::cancel, this, &ScreenQR::unsubscribe);
    scanner->scan();
}

void ScreenQR::unsubscribe()
{
    disconnect(m_complete);
    disconnect(m_cancel);
}

// C. A typed code goes as typed, without a connection check: a failure shows the request's alert.
void ScreenQR::submit()
{
    if (!m_code.isEmpty())
        lookup(m_code);
}

void ScreenQR::openSecondApp()
{
    Q_EMIT openUrlRequested(QUrl(Server::SECOND_PLUMORA_APP));
}

// D. The lookup.
void ScreenQR::lookup(const QString &code)
{
    Logger::log(this, "lookup");
    Q_EMIT loadingRequested(true);
    m_request->start(
        Requests::qrRead(code),
        [this](const QJsonValue &reply) {
            Q_EMIT loadingRequested(false);
            Q_EMIT busyChanged();
            replied(reply);
        },
        [this]() {
            Q_EMIT loadingRequested(false);
            Q_EMIT busyChanged();
            Q_EMIT alertRequested(Texts::ALERT_ERROR);
        });
    Q_EMIT busyChanged();
}

void ScreenQR::replied(const QJsonValue &reply)
{
    const std::optional<Replies::QrRead> read = Replies::qrRead(reply);
    if (!read) {
        // A reply that is none of the outcomes cannot be opened.
        Q_EMIT alertRequested(Texts::ALERT_ERROR);
        return;
    }
    using Outcome = Replies::QrRead::Outcome;
    if (read->outcome == Outcome::Error) {
        Q_EMIT alertRequested(read->error);
        return;
    }
    setCode(QString());
    switch (read->outcome) {
    case Outcome::Error:
        break;
    case Outcome::BrowserLink:
        Q_EMIT openUrlRequested(QUrl(read->browserLink));
        break;
    case Outcome::CatalogueNode:
        Q_EMIT open(reply.toObject());
        break;
    case Outcome::Leaf:
        Q_EMIT treePathSet(leafTreePath(reply.toObject()));
        Q_EMIT open(reply.toObject());
        break;
    }
}
