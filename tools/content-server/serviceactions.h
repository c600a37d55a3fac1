#pragma once

#include "httpmessage.h"
#include "queryitems.h"

class Catalogue;
class ReceivedLog;

// Answers the content service's requests (source_list, content_list, qr_read, check_update,
// get_question, update_fcm, the view log, check_ads, comment, banner) from the catalogue, and
// writes what the client sends to the received log.
class ServiceActions
{
public:
    ServiceActions(const Catalogue &catalogue, const ReceivedLog &log);

    // action: the "action" item, or "log" for the bare view-log item.
    HttpReply answer(const QString &action, const QueryItems &query, const QByteArray &body) const;
    // The action a query names: the "action" item, else "log" when the bare item is there.
    static QString actionOf(const QueryItems &query);

private:
    HttpReply checkUpdate(const QueryItems &query, const QByteArray &body) const;
    HttpReply comment(const QueryItems &query) const;
    HttpReply updateFcm(const QueryItems &query) const;
    HttpReply viewLog(const QueryItems &query) const;

    const Catalogue &m_catalogue;
    const ReceivedLog &m_log;
};
