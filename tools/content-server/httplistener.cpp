/*
 * Listens on the loopback address and turns each pending socket into an HttpConnection, owned by
 * the listener and given the handler set by then.
 */
#include "httplistener.h"

#include <QTcpSocket>

HttpListener::HttpListener(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpListener::accept);
}

bool HttpListener::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void HttpListener::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new HttpConnection(socket, m_handler, this);
}
