#include "httpconnection.h"

#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr qsizetype maxHeaderBytes = 64 * 1024;
constexpr qsizetype maxBodyBytes = 8 * 1024 * 1024;
} // namespace

QByteArray HttpReply::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Status";
    }
}

HttpConnection::HttpConnection(QTcpSocket *socket, Handler handler, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(std::move(handler))
{
    static int connections = 0;
    m_serial = ++connections;
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void HttpConnection::readRequests()
{
    m_buffer += m_socket->readAll();
    while (!m_busy && m_socket->state() == QAbstractSocket::ConnectedState) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > maxHeaderBytes)
                fail(431);
            return;
        }
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            fail(400);
            return;
        }
        HttpRequest request;
        request.method = requestLine[0];
        const QByteArray &target = requestLine[1];
        const qsizetype q = target.indexOf('?');
        request.path = q < 0 ? target : target.left(q);
        request.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        if (!request.header("transfer-encoding").isEmpty()) {
            fail(400); // bodies come with a Content-Length only
            return;
        }
        bool ok = true;
        const QByteArray lengthText = request.header("content-length");
        const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
        if (!ok || length < 0 || length > maxBodyBytes) {
            fail(ok && length > maxBodyBytes ? 413 : 400);
            return;
        }
        if (m_buffer.size() < end + 4 + length)
            return; // the body is still on its way
        request.body = m_buffer.mid(end + 4, length);
        m_buffer.remove(0, end + 4 + length);

        const QByteArray connection = request.header("connection").toLower();
        m_keepAlive = requestLine[2] == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
        m_head = request.method == "HEAD";
        request.connection = m_serial;
        m_busy = true;
        m_handler(this, request);
    }
}

void HttpConnection::reply(const HttpReply &reply, const FaultRule &fault)
{
    m_points = fault.points;
    if (fault.delayMs > 0) {
        // The timer belongs to this connection, so it dies with it if the client goes away.
        QTimer::singleShot(fault.delayMs, this, [this, reply, kind = fault.kind] { send(reply, kind); });
        return;
    }
    send(reply, fault.kind);
}

// A drop closes the connection after the headers: closed before any byte of a reply, a request
// would be sent again by the client's network stack (Qt resends a GET), and one dropped request
// would turn into a success.
void HttpConnection::send(const HttpReply &reply, FaultRule::Kind kind)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return; // the client left while its reply was delayed
    QByteArray body = kind == FaultRule::Garbage ? QByteArray("{") : reply.body;
    // Cut and Stall send the body up to the first point inside this reply's part of the file.
    qsizetype cut = -1;
    if ((kind == FaultRule::Cut || kind == FaultRule::Stall) && reply.fileSize > 0) {
        if (const auto at = FaultRule::cutInside(m_points, reply.fileSize, reply.firstByte, body.size()))
            cut = qsizetype(at->bytes);
        if (cut < 0 && kind == FaultRule::Stall)
            cut = body.size() / 2;
        if (cut < 0)
            kind = FaultRule::None; // no point inside: the whole reply
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + HttpReply::reasonPhrase(reply.status) + "\r\n";
    head +=
        "Content-Type: " + (kind == FaultRule::Garbage ? QByteArray("application/json") : reply.contentType) +
        "\r\n";
    // A drop still announces a body, so that the client sees the cut even for an empty reply.
    const qsizetype announced = kind == FaultRule::Drop ? qMax<qsizetype>(1, body.size()) : body.size();
    head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    const bool close =
        !m_keepAlive || kind == FaultRule::Short || kind == FaultRule::Drop || kind == FaultRule::Cut;
    head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    m_socket->write(head);
    if (!m_head && kind != FaultRule::Drop)
        m_socket->write(kind == FaultRule::Short ? body.left(body.size() / 2)
                        : cut >= 0               ? body.left(cut)
                                                 : body);
    if (kind == FaultRule::Stall)
        return; // silence: nothing more is sent or read on this connection until the client leaves
    if (close) {
        m_socket->disconnectFromHost(); // sends what is written, then closes
        return;
    }
    m_busy = false;
    if (!m_buffer.isEmpty())
        QTimer::singleShot(0, this, &HttpConnection::readRequests);
}

void HttpConnection::fail(int status)
{
    m_keepAlive = false;
    m_head = false;
    HttpReply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = HttpReply::reasonPhrase(status) + '\n';
    send(r, FaultRule::None);
}
