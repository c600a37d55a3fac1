#pragma once

#include "net/qorrequest.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// One GET whose reply is read as JSON: completed() with the parsed value, or failed() when the
// load fails or the body is no JSON. The HTTP status is not read. Also reads local files
// (publisher.json). Created per request and never reused:
//     auto *json = new QORJSON(nam, request, /*disposeWhenDone*/ false, this);
//     connect(json, &QORJSON::completed, ...); connect(json, &QORJSON::failed, ...);
//     json->start();
// dispose() cancels the load and frees the object (deleteLater: create it with new); after it no
// signal arrives, so a screen that disposes its request before starting the next never acts on a
// late reply. Keep it in a QPointer. With disposeWhenDone the request disposes itself right after
// its signal. An HTTP error page whose body is JSON completes like any reply; a body cut short of
// its Content-Length fails.
class QORJSON : public QObject
{
    Q_OBJECT
public:
    QORJSON(QNetworkAccessManager *network, const QORRequest &request, bool disposeWhenDone = false,
            QObject *parent = nullptr);
    ~QORJSON() override;

    // Sends the request; a fresh load, never a cached reply. Only the first call sends.
    void start();
    void dispose();

    // 1 while in flight, 0 otherwise (also once disposed).
    int status() const { return m_inFlight && !m_disposed ? 1 : 0; }
    bool isDisposed() const { return m_disposed; }

    // A service that stops sending for this long fails the request, so that no screen waits for
    // ever behind its loading indicator. Tests shorten it.
    static int transferTimeoutMs();
    static void setTransferTimeoutMs(int ms);
    const QORRequest &request() const { return m_request; }

Q_SIGNALS:
    void completed(const QJsonValue &value);
    void failed();

private:
    void finished();

    QNetworkAccessManager *m_network;
    QORRequest m_request;
    QPointer<QNetworkReply> m_reply;
    bool m_disposeWhenDone;
    bool m_started = false;
    bool m_inFlight = false;
    bool m_disposed = false;
};
