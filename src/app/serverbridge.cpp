/*
 * Each getter reads Server's static value at the moment of the call and keeps no copy, so a
 * changed configuration shows as soon as the views' bindings are evaluated again after changed().
 */
#include "serverbridge.h"

#include "config/server.h"

QString ServerValues::publisher() const
{
    return Server::PUBLISHER;
}
quint32 ServerValues::color() const
{
    return Server::COLOR;
}
bool ServerValues::statusQr() const
{
    return Server::STATUS_QR;
}
bool ServerValues::statusQrApp() const
{
    return Server::STATUS_QR_APP;
}
QString ServerValues::statusCodeApp() const
{
    return Server::STATUS_CODE_APP;
}
bool ServerValues::statusShare() const
{
    return Server::STATUS_SHARE;
}
bool ServerValues::statusDownload() const
{
    return Server::STATUS_DOWNLOAD;
}
bool ServerValues::statusComment() const
{
    return Server::STATUS_COMMENT;
}
bool ServerValues::statusCloseButton() const
{
    return Server::STATUS_CLOSE_BUTTON;
}
