/*
 * Maps JSON objects to typed records and back. The fromJson() readers refuse a value that is no
 * object, then take each field through small helpers that turn a wrong type into an absent or
 * default value, so one bad field doesn't reject the record. The toJson() writers produce what the
 * app keeps: a source starts from the object it received, while a question is rebuilt from its
 * fields.
 */
#include "records.h"

#include "net/jsonvalues.h"

namespace {

std::optional<QString> optText(const QJsonObject &o, const char *key)
{
    return JsonValues::scalarText(o.value(QLatin1String(key)));
}

QString text(const QJsonObject &o, const char *key)
{
    return JsonValues::text(o.value(QLatin1String(key)));
}

std::optional<double> optNumber(const QJsonObject &o, const char *key)
{
    return JsonValues::number(o.value(QLatin1String(key)));
}

// An id: a number or a text; anything else reads as absent.
QJsonValue idValue(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Undefined rather than null marks an absent id, and toJson() tests for exactly that. The
    // original type is kept, so "12" isn't turned into 12.
    return v.isDouble() || v.isString() ? v : QJsonValue(QJsonValue::Undefined);
}

void put(QJsonObject &o, const char *key, const std::optional<QString> &v)
{
    // An absent text leaves its key out, so reading the object back gives an absent value again
    // and not an empty text. For solved_type that difference decides hasSolution().
    if (v)
        o.insert(QLatin1String(key), *v);
}

} // namespace

QString SourceRecord::idText() const
{
    return JsonValues::text(id);
}

std::optional<SourceRecord> SourceRecord::fromJson(const QJsonValue &v)
{
    // This is the only way to fail: an object without id or name still gives a record, with an
    // undefined id and an empty name.
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    SourceRecord r;
    r.id = idValue(o, "id");
    r.nm = text(o, "nm");
    // Only the text "true" marks children; a flag or anything else is a leaf.
    r.parent = o.value(QLatin1String("parent")).toString();
    r.cover = optText(o, "cover");
    r.coverFilesize = optNumber(o, "cover_filesize");
    r.blockAlert = optText(o, "block_alert");
    // Keeps fields that have no member here, for toJson() to pass on.
    r.raw = o;
    return r;
}

QJsonObject SourceRecord::toJson() const
{
    // Only id and nm are written over the received object, so changes to other members, such as
    // cover, don't reach the result. Inserting an undefined id removes the key.
    QJsonObject o = raw;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("nm"), nm);
    return o;
}

QString QuestionRecord::idText() const
{
    return JsonValues::text(id);
}

QStringList QuestionRecord::movieAddresses() const
{
    // Empty parts are dropped: "a.swf,,b.swf" gives two addresses, and an empty text gives none.
    // Spaces around a comma stay in the address.
    return swf ? swf->split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
}

std::optional<QuestionRecord> QuestionRecord::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    QuestionRecord r;
    r.id = idValue(o, "id");
    r.nm = text(o, "nm");
    r.solvedType = optText(o, "solved_type");
    r.video = optText(o, "video");
    r.audio = optText(o, "audio");
    r.swf = optText(o, "swf");
    r.url = text(o, "url");
    r.order = optNumber(o, "order").value_or(0);
    r.solvedId = idValue(o, "solved_id");
    const QJsonValue buttons = o.value(QLatin1String("buttons"));
    // toArray() gives an empty array for a value of another type, so missing or malformed buttons
    // leave the list empty. Entries that are no objects are skipped.
    for (const QJsonValue &b : buttons.toArray()) {
        if (!b.isObject())
            continue;
        const QJsonObject bo = b.toObject();
        r.buttons.append({text(bo, "icon"), text(bo, "type"), text(bo, "content")});
    }
    // "status" and "local" are the app's own flags: a reply never sets them.
    r.pid = o.value(QLatin1String("pid"));
    // Unlike order, which falls back to 0, this stays absent when missing, so a real 0 can be told
    // apart.
    r.orderNo = optNumber(o, "order_no");
    r.treePath = text(o, "tree_path");
    return r;
}

std::optional<QuestionRecord> QuestionRecord::fromAppJson(const QJsonValue &v)
{
    std::optional<QuestionRecord> r = fromJson(v);
    if (r) {
        const QJsonObject o = v.toObject();
        // Only a JSON true sets these flags; 1 or "true" reads as false. toJson() writes them as
        // flags, so its own output reads back unchanged.
        r->status = o.value(QLatin1String("status")).toBool(false);
        r->local = o.value(QLatin1String("local")).toBool(false);
    }
    return r;
}

QJsonObject QuestionRecord::toJson() const
{
    QJsonObject o;
    // Left out when undefined, so that fromJson() finds it absent again.
    if (!id.isUndefined())
        o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("nm"), nm);
    put(o, "solved_type", solvedType);
    put(o, "video", video);
    put(o, "audio", audio);
    put(o, "swf", swf);
    o.insert(QStringLiteral("url"), url);
    o.insert(QStringLiteral("order"), order);
    if (!solvedId.isUndefined())
        o.insert(QStringLiteral("solved_id"), solvedId);
    if (!buttons.isEmpty()) {
        QJsonArray bs;
        for (const QuestionButton &b : buttons)
            bs.append(QJsonObject{{QStringLiteral("icon"), b.icon},
                                  {QStringLiteral("type"), b.type},
                                  {QStringLiteral("content"), b.content}});
        o.insert(QStringLiteral("buttons"), bs);
    }
    // Both flags are always written, but only fromAppJson() restores them; reading this object
    // with fromJson() resets them to false.
    o.insert(QStringLiteral("status"), status);
    o.insert(QStringLiteral("local"), local);
    if (!pid.isUndefined())
        o.insert(QStringLiteral("pid"), pid);
    if (orderNo)
        o.insert(QStringLiteral("order_no"), *orderNo);
    // An empty path needs no key, since a missing one reads back as empty.
    if (!treePath.isEmpty())
        o.insert(QStringLiteral("tree_path"), treePath);
    return o;
}

std::optional<AdRecord> AdRecord::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    AdRecord r;
    r.id = idValue(o, "id");
    r.type = text(o, "type");
    r.url = text(o, "url");
    r.imageSize = optNumber(o, "image_size").value_or(0);
    r.redirect = optText(o, "redirect");
    r.time = optNumber(o, "time");
    const QJsonValue pass = o.value(QLatin1String("pass"));
    // Stricter than the two flags below: 1 or "true" gives false here but true for status. With
    // truthy() the text "false" also counts as true.
    r.pass = pass.isBool() && pass.toBool();
    r.status = JsonValues::truthy(o.value(QLatin1String("status")));
    r.versionStatus = JsonValues::truthy(o.value(QLatin1String("version_status")));
    r.versionText = text(o, "version_text");
    return r;
}

std::optional<BannerRecord> BannerRecord::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    BannerRecord r;
    r.status = JsonValues::truthy(o.value(QLatin1String("status")));
    r.image = text(o, "image");
    // Stays absent when not given, whereas an ad's image size becomes 0.
    r.imageSize = optNumber(o, "image_size");
    r.url = text(o, "url");
    return r;
}
