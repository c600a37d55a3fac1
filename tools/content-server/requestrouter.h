#pragma once

#include "faultswitches.h"
#include "httpmessage.h"

#include <QHash>

class HttpConnection;
class ReceivedLog;
class ServiceActions;
class StaticFiles;

// Sends each request to its part: the service path to the actions, /files/... to the static
// files, /__control/... to the switches that tests set at run time. Every request but a control
// one is written to the received log and may meet a fault.
//
// Control requests (GET, answered with the state as JSON):
//   /__control/fault?target=T&kind=K[&ms=N][&times=N]  set the fault of target T (kind "none" removes it)
//   /__control/reply?action=A&body=JSON                 answer action A with this body ("{HOST}" replaced);
//                                                       without body, back to the catalogue's answer
//   /__control/clear                                    remove every fault and every replaced reply
//   /__control/state                                    the faults and replaced replies in force
class RequestRouter
{
public:
    static constexpr const char *servicePath = "/mobile_solved/mobile_watch.php";

    RequestRouter(const ServiceActions &actions, const StaticFiles &files, const ReceivedLog &log,
                  FaultSwitches &faults, const QString &host);

    void handle(HttpConnection *connection, const HttpRequest &request);

private:
    HttpReply control(const QByteArray &command, const QByteArray &rawQuery);
    HttpReply state() const;

    const ServiceActions &m_actions;
    const StaticFiles &m_files;
    const ReceivedLog &m_log;
    FaultSwitches &m_faults;
    QString m_host;
    QHash<QString, QByteArray> m_replies; // action -> replaced body
};
