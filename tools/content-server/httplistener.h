#pragma once

#include "httpconnection.h"

#include <QTcpServer>

// Accepts connections on 127.0.0.1 and gives each its HttpConnection with the common handler.
class HttpListener : public QObject
{
    Q_OBJECT
public:
    explicit HttpListener(QObject *parent = nullptr);

    // port 0 picks a free port. False, with the reason in errorString(), when it cannot listen.
    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    void setHandler(HttpConnection::Handler handler) { m_handler = std::move(handler); }

private:
    void accept();

    QTcpServer m_server;
    HttpConnection::Handler m_handler;
};
