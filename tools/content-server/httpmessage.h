#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One parsed HTTP/1.1 request as the connection read it off the socket.
struct HttpRequest
{
    QByteArray method;                            // "GET", "HEAD", ...
    QByteArray path;                              // target before '?', still percent-encoded
    QByteArray rawQuery;                          // target after '?', still encoded
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    int connection = 0; // serial number of the connection, for the log

    QByteArray header(const QByteArray &lowerName) const
    {
        for (const auto &h : headers) {
            if (h.first == lowerName)
                return h.second;
        }
        return {};
    }
};

// A reply before it goes on the wire; the connection adds Content-Length and Connection.
struct HttpReply
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Files: where the body starts in the file and the file's length (-1 for other replies).
    qint64 firstByte = 0;
    qint64 fileSize = -1;

    void addHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append(qMakePair(name, value));
    }
    static QByteArray reasonPhrase(int status);
};
