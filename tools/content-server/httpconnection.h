#pragma once

#include "faultswitches.h"
#include "httpmessage.h"

#include <QList>
#include <QObject>
#include <functional>

class QTcpSocket;

// One client connection: reads HTTP/1.1 requests one after another (keep-alive), hands each to
// the handler and writes its reply, playing the fault it is given. The next request on the same
// connection is read only once the current one is answered.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(HttpConnection *, const HttpRequest &)>;

    HttpConnection(QTcpSocket *socket, Handler handler, QObject *parent = nullptr);

    // Answers the request being handled. A HEAD request gets the headers alone.
    void reply(const HttpReply &reply, const FaultRule &fault = {});

private:
    void readRequests();
    void send(const HttpReply &reply, FaultRule::Kind kind);
    void fail(int status);

    QTcpSocket *m_socket;
    Handler m_handler;
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_head = false;
    bool m_keepAlive = true;
    int m_serial = 0;
    QList<double> m_points; // the cut points of the fault being played
};
