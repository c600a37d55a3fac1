/*
 * Launches the content server as a child process, learns from the first line it prints which port
 * it got, and ends it on destruction. Every address is built from that port, so the addresses are
 * of use only once the start has succeeded. The received log is read straight from the files in
 * the temporary folder passed to the process. Faults and replaced replies go the other way, as
 * HTTP requests that all pass through control() and block until answered or timed out.
 */
#include "contentserver.h"

#include "testpaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {
// Spent twice in the constructor, on the process start and then afresh on its first line, so a
// failing start can take about 30 s.
constexpr int startTimeoutMs = 15000;
constexpr int controlTimeoutMs = 10000;
} // namespace

QString ContentServer::sampleContentDir()
{
    return QDir(TestPaths::sourceDir()).filePath(QStringLiteral("tools/content-server/sample-content"));
}

QString ContentServer::executable()
{
    return QDir(TestPaths::binDir()).filePath(QStringLiteral("qor-content-server"));
}

ContentServer::ContentServer(const QString &contentDir, const QStringList &extraArguments)
    : m_contentDir(contentDir)
{
    if (!m_logDir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the log");
        return;
    }
    // Standard output is searched for the first line, so error output must not mix into it; it is
    // read separately for the error message.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
#ifdef Q_OS_LINUX
    // A suite that crashes never runs the destructor: the server then ends with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // Port 0 lets the system pick a free port, so the real number is known only from the line the
    // server prints.
    m_process.start(executable(),
                    QStringList{QStringLiteral("--content"), contentDir, QStringLiteral("--port"),
                                QStringLiteral("0"), QStringLiteral("--log-dir"), m_logDir.path()} +
                        extraArguments);
    if (!m_process.waitForStarted(startTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(executable(), m_process.errorString());
        return;
    }
    QByteArray out;
    const QDeadlineTimer deadline(startTimeoutMs);
    // The line may arrive in pieces, so output is gathered until a newline, the deadline or the
    // end of the process.
    while (!out.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += m_process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n'));
    static const QByteArray prefix = "listening on http://127.0.0.1:";
    if (!line.startsWith(prefix) || !line.endsWith('/')) {
        // Gives a failing process up to a second to exit, so that its error output is there to
        // read. The port stays 0, which keeps isRunning() false even if the process lives on.
        m_process.waitForFinished(1000);
        m_error = QStringLiteral("the server did not start: %1 %2")
                      .arg(QString::fromUtf8(line), QString::fromUtf8(m_process.readAllStandardError()));
        return;
    }
    m_port = quint16(line.mid(prefix.size(), line.size() - prefix.size() - 1).toUInt());
}

ContentServer::~ContentServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first and kills only after 5 s. The wait comes before the members go, so the process
    // has normally ended when its log folder is removed.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ContentServer::isRunning() const
{
    return m_port != 0 && m_process.state() == QProcess::Running;
}

QString ContentServer::host() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QUrl ContentServer::baseUrl() const
{
    return QUrl(host() + QLatin1Char('/'));
}

QString ContentServer::serviceBase() const
{
    return host() + QStringLiteral("/mobile_solved/mobile_watch.php?ver=3");
}

QString ContentServer::actionUrl(const QString &action, const QString &os, int scale) const
{
    const QString base =
        serviceBase() + QStringLiteral("&os=") + os + QStringLiteral("&s=") + QString::number(scale);
    // The view log is marked by a bare "log" item and carries no action.
    return action == QLatin1String("log") ? base + QStringLiteral("&log")
                                          : base + QStringLiteral("&action=") + action;
}

QUrl ContentServer::fileUrl(const QString &relativePath) const
{
    return QUrl(host() + QStringLiteral("/files/") + relativePath);
}

QString ContentServer::logFile(const QString &name) const
{
    return QDir(m_logDir.path()).filePath(name + QStringLiteral(".jsonl"));
}

QList<QJsonObject> ContentServer::received(const QString &name) const
{
    QList<QJsonObject> out;
    QFile file(logFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // The newline that ends the last entry leaves an empty piece, which is skipped. A file that
    // cannot be opened reads as nothing received.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

bool ContentServer::setFault(const QString &target, Fault kind, int delayMs, int times)
{
    return setFault(target, kind, {}, delayMs, times);
}

bool ContentServer::setFault(const QString &target, Fault kind, const QList<double> &points, int delayMs,
                             int times)
{
    // Indexed by the Fault value, so the order must match the enum: Short is 4 and gives "short".
    static const char *names[] = {"none", "garbage", "drop", "delay", "short", "cut", "stall", "change"};
    QList<QPair<QString, QString>> items{{QStringLiteral("target"), target},
                                         {QStringLiteral("kind"), QLatin1String(names[kind])},
                                         {QStringLiteral("ms"), QString::number(delayMs)}};
    // Zero or a negative count sends no "times" item.
    if (times > 0)
        items.append({QStringLiteral("times"), QString::number(times)});
    QStringList at;
    for (double p : points)
        at.append(QString::number(p));
    // Points 30 and 62.5 are sent as "30,62.5".
    if (!at.isEmpty())
        items.append({QStringLiteral("at"), at.join(QLatin1Char(','))});
    return control(QStringLiteral("fault"), items);
}

bool ContentServer::setReply(const QString &action, const QByteArray &body)
{
    return control(QStringLiteral("reply"),
                   {{QStringLiteral("action"), action}, {QStringLiteral("body"), QString::fromUtf8(body)}});
}

bool ContentServer::restoreReply(const QString &action)
{
    // The same command as setReply(), but without a body item.
    return control(QStringLiteral("reply"), {{QStringLiteral("action"), action}});
}

bool ContentServer::clearFaults()
{
    return control(QStringLiteral("clear"), {});
}

bool ContentServer::control(const QString &command, const QList<QPair<QString, QString>> &items)
{
    if (!isRunning())
        return false;
    QUrl url(host() + QStringLiteral("/__control/") + command);
    QUrlQuery query;
    for (const auto &item : items) {
        // Encoded in full so that "&", "=", "+" and "{}" inside a body survive the trip.
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(item.first)),
                           QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    }
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    // The local loop lets the request proceed while the caller waits; it ends on the reply or the
    // timer, whichever comes first.
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(controlTimeoutMs);
    loop.exec();
    // After a timeout the reply is unfinished and this yields false, as does an answer whose JSON
    // lacks a true "status".
    const bool ok =
        reply->isFinished() && reply->error() == QNetworkReply::NoError &&
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("status")).toBool();
    reply->abort();
    delete reply;
    return ok;
}
