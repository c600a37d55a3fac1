/*
 * Answers each request a connection hands over, from control commands, the service's actions or
 * the content files. handle() deals with control requests first. For the others it starts a log
 * entry, takes the matching fault, builds the reply, writes the entry and only then passes reply
 * and fault to the connection. What control() stores, faults and replacement replies, acts on
 * later requests until it is cleared, replaced or, for a limited fault, used up.
 */
#include "requestrouter.h"

#include "httpconnection.h"
#include "queryitems.h"
#include "receivedlog.h"
#include "serviceactions.h"
#include "staticfiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {
HttpReply jsonReply(const QJsonObject &o, int status = 200)
{
    HttpReply r;
    r.status = status;
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}
} // namespace

RequestRouter::RequestRouter(const ServiceActions &actions, const StaticFiles &files, const ReceivedLog &log,
                             FaultSwitches &faults, const QString &host)
    : m_actions(actions)
    , m_files(files)
    , m_log(log)
    , m_faults(faults)
    , m_host(host)
{}

void RequestRouter::handle(HttpConnection *connection, const HttpRequest &request)
{
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path));
    // Control requests leave before the log and the faults, so a "*" rule cannot block the request
    // that clears it, nor is it counted down by one. The prefix has 11 characters:
    // "/__control/clear" gives "clear".
    if (request.path.startsWith("/__control/")) {
        connection->reply(control(request.path.mid(11), request.rawQuery));
        return;
    }

    const QueryItems query(request.rawQuery);
    const bool service = path == QLatin1String(servicePath);
    const QString action = service ? ServiceActions::actionOf(query) : QString();
    QJsonObject entry{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                      {QStringLiteral("path"), path},
                      {QStringLiteral("query"), query.toJson()}};
    if (service)
        entry.insert(QStringLiteral("action"), action);
    if (!request.header("range").isEmpty())
        entry.insert(QStringLiteral("range"), QString::fromLatin1(request.header("range")));
    if (!request.header("if-range").isEmpty())
        entry.insert(QStringLiteral("ifRange"), QString::fromLatin1(request.header("if-range")));
    if (!request.body.isEmpty())
        entry.insert(QStringLiteral("body"), QString::fromUtf8(request.body));
    // The rule is taken before the method is checked, so a request answered with 405 uses up a
    // count too.
    FaultRule fault = m_faults.take(action, path);
    entry.insert(QStringLiteral("connection"), request.connection);
    if (fault.kind != FaultRule::None || fault.delayMs > 0)
        entry.insert(QStringLiteral("fault"), FaultRule::kindName(fault.kind));
    HttpReply reply;
    if (request.method != "GET" && request.method != "HEAD") {
        reply.status = 405;
        reply.contentType = "text/plain; charset=utf-8";
        reply.body = "Method Not Allowed\n";
        reply.addHeader("Allow", "GET, HEAD");
    } else if (service) {
        // A replacement body goes out with the reply's defaults, status 200 and JSON, and the
        // action itself is not run.
        const auto replaced = m_replies.constFind(action);
        if (replaced != m_replies.constEnd())
            reply.body = *replaced;
        else
            reply = m_actions.answer(action, query, request.body);
    } else if (request.path.startsWith("/files/")) {
        // The change comes before serve(), so this same request already gets the changed file.
        if (fault.kind == FaultRule::Change)
            m_files.change(request.path.mid(7));
        reply = m_files.serve(request.path.mid(7), request.header("range"), request.header("if-range"));
    } else {
        reply.status = 404;
        reply.contentType = "text/plain; charset=utf-8";
        reply.body = "Not Found\n";
    }
    // A cut point cuts one reply: it is used up, and the body bytes that will go out are logged.
    qint64 bytes = reply.body.size();
    if ((fault.kind == FaultRule::Cut || fault.kind == FaultRule::Stall) && reply.fileSize > 0) {
        // This is the calculation the connection makes when it sends. Leaving only the found point
        // in the fault makes both arrive at the same byte, so the log agrees with the wire.
        const std::optional<FaultRule::CutAt> at =
            FaultRule::cutInside(fault.points, reply.fileSize, reply.firstByte, reply.body.size());
        if (at) {
            m_faults.usePoint(fault.target, at->point);
            fault.points = {at->point};
            bytes = at->bytes;
        } else {
            // With no point inside the reply, the connection sends the whole body for Cut and half
            // of it for Stall.
            fault.points.clear();
            if (fault.kind == FaultRule::Stall)
                bytes = reply.body.size() / 2;
        }
    }
    // The connection sends headers alone for HEAD, though the body was built to give its length.
    if (request.method == "HEAD")
        bytes = 0;
    entry.insert(QStringLiteral("bytes"), double(bytes));
    m_log.append(QStringLiteral("requests"), entry);
    connection->reply(reply, fault);
}

HttpReply RequestRouter::control(const QByteArray &command, const QByteArray &rawQuery)
{
    const QueryItems query(rawQuery);
    if (command == "fault") {
        FaultRule rule;
        rule.target = query.value(QStringLiteral("target"));
        bool ok = !rule.target.isEmpty() &&
                  FaultRule::kindFromName(query.value(QStringLiteral("kind")), &rule.kind);
        // Each step runs only while ok holds, because it overwrites ok and a good later value
        // would hide an earlier error.
        if (ok && query.has(QStringLiteral("ms")))
            rule.delayMs = query.value(QStringLiteral("ms")).toInt(&ok);
        if (ok && query.has(QStringLiteral("at")))
            ok = FaultRule::parsePoints(query.value(QStringLiteral("at")), &rule.points);
        if (ok && query.has(QStringLiteral("times"))) {
            rule.remaining = query.value(QStringLiteral("times")).toInt(&ok);
            // An unlimited rule is asked for by leaving "times" out, which keeps the default of
            // -1.
            ok = ok && rule.remaining > 0;
        }
        if (!ok || rule.delayMs < 0)
            return jsonReply(
                {{QStringLiteral("error"), QStringLiteral("bad fault: target, kind, ms, times, at")}}, 400);
        m_faults.set(rule);
        return state();
    }
    if (command == "reply") {
        const QString action = query.value(QStringLiteral("action"));
        if (action.isEmpty())
            return jsonReply({{QStringLiteral("error"), QStringLiteral("reply: no action")}}, 400);
        // has() tells an empty "body=", stored as an empty reply, from no body at all, which
        // brings the normal answer back.
        if (query.has(QStringLiteral("body")))
            m_replies.insert(
                action,
                query.value(QStringLiteral("body")).replace(QStringLiteral("{HOST}"), m_host).toUtf8());
        else
            m_replies.remove(action);
        return state();
    }
    if (command == "clear") {
        m_faults.clear();
        m_replies.clear();
        return state();
    }
    if (command == "state")
        return state();
    return jsonReply({{QStringLiteral("error"), QStringLiteral("unknown control request")}}, 404);
}

HttpReply RequestRouter::state() const
{
    QJsonObject replies;
    for (auto it = m_replies.begin(); it != m_replies.end(); ++it)
        replies.insert(it.key(), QString::fromUtf8(it.value()));
    return jsonReply({{QStringLiteral("status"), true},
                      {QStringLiteral("faults"), m_faults.describe()},
                      {QStringLiteral("replies"), replies}});
}
