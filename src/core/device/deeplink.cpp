/*
 * Keeps one process per installation behind a local socket and turns later starts into messages to
 * it. init() works under a lock file: it tries handOver() first, listens only when no instance
 * answers, then passes its own arguments to invoke(). On the listening side onNewConnection()
 * gives each socket a buffer in m_incoming, and onReadyRead() fills it until a line break arrives.
 * Arguments received that way go through the same invoke(), which stores the id in m_data before
 * it raises opened(), so a receiver can read it at once.
 */
#include "device/deeplink.h"

#include "config/logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace {
// The hand-over message: the arguments as a JSON array of texts, ended by a line break.
QByteArray message(const QStringList &arguments)
{
    // JSON escapes a line break inside a text, so the only raw one is the end mark that
    // onReadyRead() looks for.
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> readMessage(const QByteArray &line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &v : doc.array()) {
        // One element that is not a text rejects the whole message. An empty array is valid and
        // gives an empty list.
        if (!v.isString())
            return std::nullopt;
        arguments << v.toString();
    }
    return arguments;
}
} // namespace

DeepLink::DeepLink(QObject *parent)
    : DeepLinkSource(parent)
{}

DeepLink::~DeepLink() = default;

QString DeepLink::instanceName(const QString &installDir)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // Hashing turns a path of any length into 12 hex digits without separators. Starts meet only
    // when their absolute paths have the same text.
    const QByteArray digest =
        QCryptographicHash::hash(QDir(installDir).absolutePath().toUtf8(), QCryptographicHash::Md5).toHex();
    return QDir(folder).filePath(QStringLiteral("qor-") + QString::fromLatin1(digest.left(12)));
}

DeepLink::Start DeepLink::init(const QString &name, const QStringList &arguments)
{
    Logger::log(this, "initialize");
    // Two starts at the same moment must not both find no instance and both listen.
    QLockFile lock(name + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    // A start that cannot get the lock in five seconds goes on without it.
    const bool locked = lock.tryLock(5000);
    if (!locked)
        Logger::log(this, "instance lock not taken:", static_cast<int>(lock.error()));
    if (handOver(name, arguments)) {
        Logger::log(this, "handed over to the running instance");
        return Start::HandedOver;
    }
    // The lock is held until the server listens, so a start waiting for it then finds an instance
    // to connect to.
    const bool listening = listen(name);
    if (locked)
        lock.unlock();
    // Runs even when listening failed: this process still opens the link it was given.
    invoke(arguments);
    return listening ? Start::Primary : Start::Alone;
}

bool DeepLink::listen(const QString &name)
{
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // No instance answered: what lies under the name is left over from one that ended abruptly.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        Logger::log(this, "cannot listen for later starts:", m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &DeepLink::onNewConnection);
    return true;
}

bool DeepLink::isListening() const
{
    return m_server && m_server->isListening();
}

QString DeepLink::serverName() const
{
    return m_server ? m_server->fullServerName() : QString();
}

bool DeepLink::handOver(const QString &name, const QStringList &arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // An instance answered: even if it does not take the message, a second one must not start
    // beside it and take its name.
    socket.write(message(arguments));
    // waitForBytesWritten() also returns false when nothing is left to write, so only bytes still
    // queued count as a failure.
    if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0)
        Logger::log("DeepLink", "the running instance did not take the link");
    socket.disconnectFromServer();
    // The close may already be complete, and Qt does not allow waiting for it on an unconnected
    // socket.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void DeepLink::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // The entry must exist before the first read, because onReadyRead() ignores a socket
        // without one.
        m_incoming.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Data that came with the close is read before the socket goes.
            onReadyRead(socket);
            m_incoming.remove(socket);
            socket->deleteLater();
        });
        // With the socket as context, the timer does nothing once the socket is deleted. Otherwise
        // abort() leads to the disconnected handler, which cleans up.
        QTimer::singleShot(MESSAGE_TIMEOUT_MS, socket, [socket] { socket->abort(); });
        // Data that arrived before readyRead was connected might get no signal of its own.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void DeepLink::onReadyRead(QLocalSocket *socket)
{
    auto it = m_incoming.find(socket);
    if (it == m_incoming.end())
        return;
    it->append(socket->readAll());
    const qsizetype end = it->indexOf('\n');
    if (end < 0) {
        if (it->size() > MAX_MESSAGE_BYTES) {
            Logger::log(this, "oversized hand-over dropped");
            m_incoming.erase(it);
            socket->abort();
        }
        return;
    }
    const std::optional<QStringList> arguments = readMessage(it->left(end));
    // Whatever follows the line break is discarded: a connection carries one message. The entry
    // goes before the socket is closed, since closing can raise disconnected at once and its
    // handler calls this method again.
    m_incoming.erase(it);
    socket->disconnectFromServer();
    if (!arguments) {
        Logger::log(this, "malformed hand-over dropped");
        return;
    }
    // Raised for a valid message without a link too, so a plain second start also asks for the
    // window.
    Q_EMIT activationRequested();
    invoke(*arguments);
}

void DeepLink::invoke(const QStringList &arguments)
{
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return;
    const std::optional<QString> id = idFromLink(arguments.first());
    if (!id)
        return;
    Logger::log(this, "open", *id);
    // A newer link replaces one still pending. An empty id, as from "/share?id=", counts as
    // pending too.
    m_data = *id;
    Q_EMIT opened();
}

std::optional<QString> DeepLink::idFromLink(const QString &link)
{
    if (!link.contains(QLatin1String("/share")))
        return std::nullopt;
    const QLatin1String key("id=");
    const qsizetype at = link.indexOf(key);
    if (at < 0)
        return std::nullopt;
    // For "/share?id=:/42id=7" the first key is at 7, so from is 10 and next is 14; the text
    // between is ":/42" and the result "42".
    const qsizetype from = at + key.size();
    const qsizetype next = link.indexOf(key, from);
    QString id = next < 0 ? link.mid(from) : link.mid(from, next - from);
    if (const qsizetype pair = id.indexOf(QLatin1String(":/")); pair >= 0)
        id.remove(pair, 2);
    return id;
}
