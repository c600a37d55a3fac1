/*
 * Turns a named action and its query items into a JSON reply. Plain lookups go from answer()
 * straight to the catalogue, while update checks, comments, tokens and views pass through a helper
 * that also appends a record to the log. In the helpers that validate input, a refusal returns
 * before the append, so refused input leaves no record. The object holds only references, so the
 * catalogue and the log must outlive it.
 */
#include "serviceactions.h"

#include "catalogue.h"
#include "receivedlog.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {
// QJsonDocument takes only an object or an array as its root, so a string, number or boolean
// passed in would also go out as the text null.
HttpReply json(const QJsonValue &value, int status = 200)
{
    HttpReply r;
    r.status = status;
    r.addHeader("Cache-Control", "no-store");
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        r.body = "null"; // the only scalar the service answers with: "no such question"
    return r;
}

// The status stays 200 unless the caller gives another, so a client has to look for the "error"
// key in the body.
HttpReply error(const QString &text, int status = 200)
{
    return json(QJsonObject{{QStringLiteral("error"), text}}, status);
}

// The whole reply of updateFcm() and viewLog(); comment() builds its own object because it adds a
// message.
const QJsonObject accepted{{QStringLiteral("status"), true}};

// The JSON array of an update check: the item "data", else a bare item or any value that holds
// a JSON array, else the request body.
bool findRows(const QueryItems &query, const QByteArray &body, QJsonArray *rows, QString *from)
{
    // Writes *rows only when the text is a JSON array, so a failed attempt leaves it untouched for
    // the next candidate. An empty array counts as a success.
    auto parse = [rows](const QString &text) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (!doc.isArray())
            return false;
        *rows = doc.array();
        return true;
    };
    // A "data" item that is not an array does not end the search: the items, this one included,
    // and then the body are still tried.
    if (query.has(QStringLiteral("data")) && parse(query.value(QStringLiteral("data")))) {
        *from = QStringLiteral("query:data");
        return true;
    }
    for (const auto &item : query.items()) {
        // An array sent bare may hold a '=' inside a string and arrive split there. With first =
        // ["a and second = b"], joining them again gives ["a=b"], which parses.
        const QString text = item.second.isEmpty() ? item.first : item.first + QLatin1Char('=') + item.second;
        if (text.startsWith(QLatin1Char('[')) && parse(text)) {
            *from = QStringLiteral("query");
            return true;
        }
        // Here the item has a name, which goes into *from: an array under "rows" is logged as
        // "query:rows".
        if (item.second.startsWith(QLatin1Char('[')) && parse(item.second)) {
            *from = QStringLiteral("query:") + item.first;
            return true;
        }
    }
    if (!body.isEmpty() && parse(QString::fromUtf8(body))) {
        *from = QStringLiteral("body");
        return true;
    }
    return false;
}
} // namespace

ServiceActions::ServiceActions(const Catalogue &catalogue, const ReceivedLog &log)
    : m_catalogue(catalogue)
    , m_log(log)
{}

// An "action" item wins over "log" when a query has both. With neither, the result is empty, which
// matches no branch of answer() and ends in its 400.
QString ServiceActions::actionOf(const QueryItems &query)
{
    if (query.has(QStringLiteral("action")))
        return query.value(QStringLiteral("action"));
    return query.has(QStringLiteral("log")) ? QStringLiteral("log") : QString();
}

// Names are compared exactly and with case, so "Banner" is refused although "banner" is known.
// Only check_update looks at the body.
HttpReply ServiceActions::answer(const QString &action, const QueryItems &query, const QByteArray &body) const
{
    const QString id = query.value(QStringLiteral("id"));
    if (action == QLatin1String("source_list"))
        return json(m_catalogue.sourceList(id, query.value(QStringLiteral("code"))));
    if (action == QLatin1String("content_list"))
        return json(m_catalogue.contentList(id));
    if (action == QLatin1String("qr_read"))
        return json(m_catalogue.qrLookup(query.value(QStringLiteral("qr"))));
    if (action == QLatin1String("check_update"))
        return checkUpdate(query, body);
    if (action == QLatin1String("get_question"))
        return json(m_catalogue.question(id));
    if (action == QLatin1String("update_fcm"))
        return updateFcm(query);
    if (action == QLatin1String("log"))
        return viewLog(query);
    if (action == QLatin1String("check_ads"))
        return json(m_catalogue.checkAds());
    if (action == QLatin1String("comment"))
        return comment(query);
    if (action == QLatin1String("banner"))
        return json(m_catalogue.banner());
    return error(QStringLiteral("Geçersiz istek."), 400);
}

HttpReply ServiceActions::checkUpdate(const QueryItems &query, const QByteArray &body) const
{
    QJsonArray rows;
    QString from;
    const bool found = findRows(query, body, &rows, &from);
    // With no array found, the client still gets an empty array. The log tells the cases apart:
    // "rows" is null when nothing was found and [] when an empty array was sent.
    const QJsonArray outdated = found ? m_catalogue.outdated(rows) : QJsonArray();
    m_log.append(QStringLiteral("updates"),
                 {{QStringLiteral("rows"), found ? QJsonValue(rows) : QJsonValue()},
                  {QStringLiteral("from"), from},
                  {QStringLiteral("outdated"), outdated}});
    return json(outdated);
}

// The checks run from empty fields to the address to the question, and the first that fails
// decides the message.
HttpReply ServiceActions::comment(const QueryItems &query) const
{
    const QString id = query.value(QStringLiteral("id"));
    const QString name = query.value(QStringLiteral("name"));
    const QString eposta = query.value(QStringLiteral("eposta"));
    const QString text = query.value(QStringLiteral("comment"));
    // Blanks alone count as empty for the three text fields. Trimming serves the checks only: the
    // log receives the values as they were sent.
    if (id.isEmpty() || name.trimmed().isEmpty() || eposta.trimmed().isEmpty() || text.trimmed().isEmpty())
        return error(QStringLiteral("Lütfen tüm alanları doldurun."));
    static const QRegularExpression mail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!mail.match(eposta.trimmed()).hasMatch())
        return error(QStringLiteral("Lütfen geçerli bir e-posta adresi yazın."));
    if (!m_catalogue.hasQuestion(id))
        return error(QStringLiteral("Yorum yapmak istediğiniz soru bulunamadı."));
    m_log.append(QStringLiteral("comments"), {{QStringLiteral("id"), id},
                                              {QStringLiteral("name"), name},
                                              {QStringLiteral("eposta"), eposta},
                                              {QStringLiteral("comment"), text}});
    return json(QJsonObject{{QStringLiteral("status"), true},
                            {QStringLiteral("message"), QStringLiteral("Yorumunuz için teşekkür ederiz.")}});
}

HttpReply ServiceActions::updateFcm(const QueryItems &query) const
{
    const QString token = query.value(QStringLiteral("fcm"));
    const QString device = query.value(QStringLiteral("device_id"));
    if (token.isEmpty() || device.isEmpty())
        return error(QStringLiteral("Eksik bilgi gönderildi."));
    // values() gathers the repeated "os" items into one array, where value() yields a single
    // string.
    m_log.append(QStringLiteral("fcm"),
                 {{QStringLiteral("fcm"), token},
                  {QStringLiteral("device_id"), device},
                  {QStringLiteral("os"), QJsonArray::fromStringList(query.values(QStringLiteral("os")))}});
    return json(accepted);
}

// An id that the catalogue lacks is still logged and accepted; "known" records the difference, so
// a test can spot a view of a missing question.
HttpReply ServiceActions::viewLog(const QueryItems &query) const
{
    const QString id = query.value(QStringLiteral("id"));
    if (id.isEmpty())
        return error(QStringLiteral("Eksik bilgi gönderildi."));
    // "os" comes twice: the system name from the base address, then "Mobil/<maker>".
    m_log.append(QStringLiteral("views"),
                 {{QStringLiteral("id"), id},
                  {QStringLiteral("known"), m_catalogue.hasQuestion(id)},
                  {QStringLiteral("os"), QJsonArray::fromStringList(query.values(QStringLiteral("os")))}});
    return json(accepted);
}
