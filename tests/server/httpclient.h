#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QUrl>

// What a request brought back, read through QNetworkAccessManager as the app reads it.
struct Fetched
{
    bool finished = false; // false: no end within the time limit
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

// One GET (or HEAD) with optional extra headers, waited for with a bound.
Fetched fetch(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers = {},
              const QByteArray &method = "GET", int timeoutMs = 10000);
Fetched fetch(const QString &url);

// Raw bytes to the server and everything it sends back until it closes the connection (or
// timeoutMs passes): for requests no client library would send as they stand.
QByteArray rawExchange(quint16 port, const QByteArray &request, int timeoutMs = 10000);
