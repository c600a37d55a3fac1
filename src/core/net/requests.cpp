/*
 * Each function builds one request and returns it by value: it starts from an address in Server
 * and chains on what that call needs. Most calls carry named parameters, the update check carries
 * a JSON body, and the advertisement and banner calls carry nothing more.
 */
#include "requests.h"

#include "config/server.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Requests {

QORRequest sourceList(const QString &id, const QString &storedCode)
{
    QORRequest r(Server::LIST);
    r.addParameter(QStringLiteral("id"), id);
    // With the mode at "none" the request carries the id alone, even when storedCode holds text.
    if (Server::STATUS_CODE_APP != QLatin1String("none"))
        r.addParameter(QStringLiteral("code"), storedCode);
    return r;
}

QORRequest contentList(const QString &id)
{
    return QORRequest(Server::QUESTION).addParameter(QStringLiteral("id"), id);
}

QORRequest qrRead(const QString &qr)
{
    return QORRequest(Server::QR).addParameter(QStringLiteral("qr"), qr);
}

QORRequest checkUpdate(const QJsonArray &rows)
{
    // Only the columns the service compares travel: no name, order or catalogue path.
    QJsonArray sent;
    // A row that is no object still adds an empty object, so sent has as many entries as rows.
    for (const QJsonValue &row : rows) {
        const QJsonObject o = row.toObject();
        QJsonObject kept;
        for (const char *key : {"id", "swf", "video", "audio"}) {
            const QString k = QString::fromLatin1(key);
            // A column the row lacks stays out, while one stored as null is sent as null:
            // {"id":5,"name":"x","swf":"a"} becomes {"id":5,"swf":"a"}.
            if (o.contains(k))
                kept.insert(k, o.value(k));
        }
        sent.append(kept);
    }
    // The array itself is the body, so no rows give "[]".
    return QORRequest(Server::CHECK_UPDATE)
        .setData(QJsonDocument(sent).toJson(QJsonDocument::Compact))
        .addHeader("Content-type", "application/json");
}

QORRequest getQuestion(const QString &id)
{
    return QORRequest(Server::GET_QUESTION).addParameter(QStringLiteral("id"), id);
}

QORRequest updateFcm(const QString &fcm, const QString &deviceId, const QString &os)
{
    return QORRequest(Server::UPDATE_FCM)
        .addParameter(QStringLiteral("fcm"), fcm, true)
        .addParameter(QStringLiteral("device_id"), deviceId, true)
        .addParameter(QStringLiteral("os"), os);
}

QORRequest viewLog(const QString &id, const QString &manufacturer)
{
    // An empty manufacturer text leaves os as "Mobil/".
    return QORRequest(Server::LOG)
        .addParameter(QStringLiteral("id"), id)
        .addParameter(QStringLiteral("os"), QStringLiteral("Mobil/") + manufacturer);
}

QORRequest checkAds()
{
    return QORRequest(Server::CHECK_ADS);
}

QORRequest comment(const QString &id, const QString &name, const QString &eposta, const QString &comment)
{
    return QORRequest(Server::COMMENT)
        .addParameter(QStringLiteral("id"), id)
        .addParameter(QStringLiteral("name"), name, true)
        .addParameter(QStringLiteral("eposta"), eposta, true)
        .addParameter(QStringLiteral("comment"), comment, true);
}

QORRequest banner()
{
    return QORRequest(Server::BANNER);
}

} // namespace Requests
