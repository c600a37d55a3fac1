/*
 * Turns a scanned or typed code into an outcome for the rest of the app. scan() and submit() both
 * end in lookup(), which hands the code to CodeLookup; its signals then come back as a link to
 * open, a catalogue reply or a leaf source, and are passed on. The scanner is subscribed to for a
 * single scan, and busy() follows the one request that the lookup uses.
 */
#include "screens/screenqr.h"

#include "config/logger.h"
#include "config/server.h"
#include "config/texts.h"
#include "device/qorscanner.h"
#include "screens/codelookup.h"
#include "screens/screenrequest.h"

ScreenQR::ScreenQR(const ScreenServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_request(new ScreenRequest(services.network, this))
    , m_lookup(new CodeLookup(m_request, this))
{
    connect(m_lookup, &CodeLookup::loadingRequested, this, &ScreenQR::loadingRequested);
    connect(m_lookup, &CodeLookup::alertRequested, this, &ScreenQR::alertRequested);
    connect(m_lookup, &CodeLookup::settled, this, &ScreenQR::busyChanged);
    // Every outcome but the service's error empties the code field.
    connect(m_lookup, &CodeLookup::browserLink, this, [this](const QUrl &link) {
        setCode(QString());
        Q_EMIT openUrlRequested(link);
    });
    // Passes on the whole reply, whereas a leaf below is passed on as the source itself, so
    // receivers of open() must tell the two apart.
    connect(m_lookup, &CodeLookup::catalogueNode, this,
            [this](const QJsonObject &, const QJsonObject &reply) {
                setCode(QString());
                Q_EMIT open(reply);
            });
    connect(m_lookup, &CodeLookup::leaf, this, [this](const QJsonObject &source) {
        setCode(QString());
        // Goes out before open(), so that the tree path is in place when the source is opened.
        Q_EMIT treePathSet(leafTreePath(source));
        Q_EMIT open(source);
    });
}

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

// A code leads straight to the source without a walk, so the path has a single entry hung directly
// under the top: a source with id 42 gives id 42, pid "-1", its name and status true. ScreenList
// uses it for its own scans.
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
        // Checked when the code arrives, not when the scan starts, since the connection may change
        // in between.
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
    m_lookup->lookup(code);
    Q_EMIT busyChanged();
}
