/*
 * Gives the tests two blocking ways to reach the server. One goes through Qt's HTTP client and
 * gathers the outcome in a Fetched, the other writes bytes to a plain TCP socket and returns the
 * answer unparsed.
 */
#include "httpclient.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpSocket>

QByteArray Fetched::header(const QByteArray &name) const
{
    // The first match wins when a header is repeated.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

Fetched fetch(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &method,
              int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    // A custom "HEAD" would make the client wait for the announced body.
    QNetworkReply *reply = method == "HEAD"  ? manager.head(request)
                           : method == "GET" ? manager.get(request)
                                             : manager.sendCustomRequest(request, method);
    QSignalSpy done(reply, &QNetworkReply::finished);
    Fetched out;
    // On a timeout this is false while error may still be NoError, so a caller must look at both.
    // The status stays 0 if no reply header came.
    out.finished = done.wait(timeoutMs);
    out.error = reply->error();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.headers = reply->rawHeaderPairs();
    // Ends a transfer that is still running after a timeout.
    reply->abort();
    delete reply;
    return out;
}

Fetched fetch(const QString &url)
{
    return fetch(QUrl(url));
}

QByteArray rawExchange(quint16 port, const QByteArray &request, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(request);
    QByteArray out;
    const QDeadlineTimer deadline(timeoutMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += socket.readAll();
    }
    // Picks up bytes still buffered when the loop ended.
    out += socket.readAll();
    return out;
}
