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

QJsonArray SourceList::nodes() const
{
    QJsonArray out;
    if (sources) {
        for (const SourceRecord &r : *sources)
            out.append(r.raw);
    }
    return out;
}

std::optional<SourceList> sourceList(const QJsonValue &reply)
{
    if (!reply.isObject())
        return std::nullopt;
    const QJsonObject o = reply.toObject();
    SourceList out;
    out.hata = message(o, "hata");
    if (!out.hata.isEmpty())
        return out;
    out.hasSources = o.contains(QLatin1String("sources"));
    // A "sources" that is no list leaves the rows as they are.
    if (out.hasSources)
        out.sources = readRecords<SourceRecord>(o.value(QLatin1String("sources")));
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
    for (const QJsonValue &entry : o.value(QLatin1String("contents")).toArray()) {
        if (auto record = QuestionRecord::fromJson(entry)) {
            out.contents.append(std::move(*record));
            // The stored and offline flags are the app's own: a reply never sets them.
            QJsonObject object = entry.toObject();
            object.remove(QLatin1String("status"));
            object.remove(QLatin1String("local"));
            out.contentObjects.append(object);
        }
    }
    const QJsonValue ads = o.value(QLatin1String("ads"));
    if (ads.isArray()) {
        out.adsJson = ads.toArray();
        out.ads = readRecords<AdRecord>(ads).value_or(QList<AdRecord>());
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
