#include "replies.h"

#include "net/jsonvalues.h"
#include "net/webaddress.h"

namespace Replies {

namespace {
// The service's messages and links count only as non-empty texts.
QString message(const QJsonObject &o, const char *key)
{
    return JsonValues::message(o.value(QLatin1String(key)));
}
} // namespace

std::optional<SourceList> sourceList(const QJsonValue &reply)
{
    if (!reply.isObject())
        return std::nullopt;
    const QJsonObject o = reply.toObject();
    SourceList out;
    out.hata = message(o, "hata");
    if (!out.hata.isEmpty())
        return out;
    if (o.contains(QLatin1String("sources"))) {
        out.sources = readRecords<SourceRecord>(o.value(QLatin1String("sources")));
        if (!out.sources)
            return std::nullopt;
    }
    return out;
}

std::optional<ContentList> contentList(const QJsonValue &reply)
{
    if (!reply.isObject())
        return std::nullopt;
    const QJsonObject o = reply.toObject();
    ContentList out;
    out.hata = message(o, "hata");
    if (!out.hata.isEmpty())
        return out;
    const auto contents = readRecords<QuestionRecord>(o.value(QLatin1String("contents")));
    if (!contents)
        return std::nullopt;
    out.contents = *contents;
    const QJsonValue ads = o.value(QLatin1String("ads"));
    if (!ads.isUndefined() && !ads.isNull()) {
        const auto list = readRecords<AdRecord>(ads);
        if (!list)
            return std::nullopt;
        out.ads = *list;
    }
    return out;
}

std::optional<QrRead> qrRead(const QJsonValue &reply)
{
    if (!reply.isObject())
        return std::nullopt;
    const QJsonObject o = reply.toObject();
    QrRead out;
    out.error = message(o, "error");
    if (!out.error.isEmpty()) {
        out.outcome = QrRead::Outcome::Error;
        return out;
    }
    // A link that is no web address counts as none.
    out.browserLink = WebAddress::filter(message(o, "browser_link"));
    if (!out.browserLink.isEmpty()) {
        out.outcome = QrRead::Outcome::BrowserLink;
        return out;
    }
    // The first field that is present and not empty decides: a null or empty node means a leaf.
    const QJsonValue node = o.value(QLatin1String("qr_object"));
    if (JsonValues::filled(node)) {
        const auto source = SourceRecord::fromJson(node);
        if (!source)
            return std::nullopt;
        out.outcome = QrRead::Outcome::CatalogueNode;
        out.source = *source;
        return out;
    }
    // A leaf needs at least its id and name to open.
    const auto leaf = SourceRecord::fromJson(o);
    if (!leaf || leaf->id.isUndefined() || !o.contains(QLatin1String("nm")))
        return std::nullopt;
    out.outcome = QrRead::Outcome::Leaf;
    out.source = *leaf;
    return out;
}

QList<QJsonValue> checkUpdate(const QJsonValue &reply)
{
    QList<QJsonValue> ids;
    for (const QJsonValue &v : reply.toArray()) {
        if (v.isString() || v.isDouble())
            ids.append(v);
    }
    return ids;
}

std::optional<QuestionRecord> getQuestion(const QJsonValue &reply)
{
    return QuestionRecord::fromJson(reply);
}

std::optional<AdRecord> checkAds(const QJsonValue &reply)
{
    return AdRecord::fromJson(reply);
}

std::optional<QString> comment(const QJsonValue &reply)
{
    if (!reply.isObject())
        return std::nullopt;
    return message(reply.toObject(), "error");
}

std::optional<BannerRecord> banner(const QJsonValue &reply)
{
    return BannerRecord::fromJson(reply);
}

} // namespace Replies
