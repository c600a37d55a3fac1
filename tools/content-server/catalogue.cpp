/*
 * Reads the content server's JSON files into memory and answers lookups from them: source lists,
 * content lists, single questions, printed codes, and which of a client's stored rows are out of
 * date. load() has to succeed first; it puts the host into the texts, fills the members and
 * indexes the questions by the text form of their id. The lookups are const and work only on those
 * members. An unknown key is answered with a JSON message or null, not with a failure.
 */
#include "catalogue.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {
// A missing optional file counts as success and leaves *out as it was, which load() sees as an
// empty object. An optional file that exists but does not parse is still an error.
bool readJson(const QString &path, bool required, QJsonObject *out, QString *error)
{
    QFile file(path);
    if (!file.exists() && !required)
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("%1: no JSON object (%2)").arg(path, parseError.errorString());
        return false;
    }
    *out = doc.object();
    return true;
}

// Drops top-level keys starting with an underscore. The record is taken by value, so the
// catalogue's own copy keeps them, and keys() is a separate list, so removing entries does not
// disturb the loop.
QJsonObject withoutServerFields(QJsonObject record)
{
    for (const QString &key : record.keys()) {
        if (key.startsWith(QLatin1Char('_')))
            record.remove(key);
    }
    return record;
}

// A missing or null address becomes empty text, so it compares equal to "".
QString addressText(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}
} // namespace

// Gives numeric and text ids one common key: 1001 and "1001" both become "1001". Null and boolean
// ids give empty text, which callers treat as no id.
QString Catalogue::idText(const QJsonValue &id)
{
    if (id.isDouble()) {
        const double d = id.toDouble();
        // Whole numbers go through qint64 because the default double format would turn 1234567
        // into 1.23457e+06.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return id.toString();
}

// Returns a copy with the placeholder replaced in strings at every depth. Object keys, numbers,
// booleans and nulls stay as they are.
QJsonValue Catalogue::withHost(const QJsonValue &value, const QString &host)
{
    if (value.isString())
        return value.toString().replace(QStringLiteral("{HOST}"), host);
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(withHost(v, host));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), withHost(it.value(), host));
        return out;
    }
    return value;
}

bool Catalogue::load(const QString &contentDir, const QString &host, QString *error)
{
    const QDir data(QDir(contentDir).filePath(QStringLiteral("data")));
    QJsonObject sources, contents, qr, checkUpdate, checkAds, banner;
    // The chain stops at the first failure, so *error names that file, and no member has been
    // changed yet.
    if (!readJson(data.filePath(QStringLiteral("sources.json")), true, &sources, error) ||
        !readJson(data.filePath(QStringLiteral("contents.json")), true, &contents, error) ||
        !readJson(data.filePath(QStringLiteral("qr.json")), false, &qr, error) ||
        !readJson(data.filePath(QStringLiteral("check_update.json")), false, &checkUpdate, error) ||
        !readJson(data.filePath(QStringLiteral("check_ads.json")), false, &checkAds, error) ||
        !readJson(data.filePath(QStringLiteral("banner.json")), false, &banner, error))
        return false;

    m_sources = withHost(sources, host).toObject();
    m_contents = withHost(contents, host).toObject();
    qr = withHost(qr, host).toObject();
    m_qrCodes = qr.value(QStringLiteral("codes")).toObject();
    m_qrUnknown = qr.value(QStringLiteral("unknown")).toObject();
    if (m_qrUnknown.isEmpty())
        m_qrUnknown = {
            {QStringLiteral("error"), QStringLiteral("Bu kod ile eşleşen bir içerik bulunamadı.")}};
    m_forcedOutdated = checkUpdate.value(QStringLiteral("outdated")).toArray();
    m_checkAds = checkAds.isEmpty() ? QJsonObject{{QStringLiteral("status"), false}}
                                    : withHost(checkAds, host).toObject();
    m_banner =
        banner.isEmpty() ? QJsonObject{{QStringLiteral("status"), false}} : withHost(banner, host).toObject();

    // Cleared first, so that a repeated load does not report its own earlier ids as duplicates.
    m_questions.clear();
    for (auto it = m_contents.begin(); it != m_contents.end(); ++it) {
        for (const QJsonValue &q : it.value().toObject().value(QStringLiteral("contents")).toArray()) {
            const QJsonObject record = q.toObject();
            const QString id = idText(record.value(QStringLiteral("id")));
            if (id.isEmpty())
                continue;
            // Ids must be unique across all sources, not just within one, and 7 and "7" count as
            // the same id.
            if (m_questions.contains(id)) {
                *error = QStringLiteral("contents.json: question id %1 appears twice").arg(id);
                return false;
            }
            m_questions.insert(id, record);
        }
    }
    return true;
}

QJsonObject Catalogue::sourceList(const QString &parentId, const QString &code) const
{
    const QJsonValue entry = m_sources.value(parentId);
    // An object is passed on exactly as stored; only arrays go through the code filter and lose
    // their underscore fields.
    if (entry.isObject())
        return entry.toObject();
    if (!entry.isArray())
        return {{QStringLiteral("hata"), QStringLiteral("Aradığınız kategori bulunamadı.")}};
    const QString wanted = code.trimmed().toUpper();
    QJsonArray list;
    for (const QJsonValue &v : entry.toArray()) {
        const QJsonObject record = v.toObject();
        const QJsonValue codes = record.value(QStringLiteral("_codes"));
        // A record without a _codes array is listed for everyone. With one, it needs a match: "
        // ab1 " finds "AB1", while a blank code or an empty array matches nothing.
        if (codes.isArray()) {
            bool match = false;
            for (const QJsonValue &c : codes.toArray())
                match = match || (!wanted.isEmpty() && c.toString().toUpper() == wanted);
            if (!match)
                continue;
        }
        // Stripped only after the check above, which needs _codes, itself an underscore field.
        list.append(withoutServerFields(record));
    }
    return {{QStringLiteral("sources"), list}};
}

QJsonObject Catalogue::contentList(const QString &sourceId) const
{
    const QJsonValue entry = m_contents.value(sourceId);
    if (!entry.isObject())
        return {{QStringLiteral("hata"), QStringLiteral("Aradığınız kaynak bulunamadı.")}};
    return entry.toObject();
}

// Expects the id in the form idText() produces; an unknown id gives JSON null.
QJsonValue Catalogue::question(const QString &id) const
{
    const auto it = m_questions.constFind(id);
    return it == m_questions.constEnd() ? QJsonValue(QJsonValue::Null) : QJsonValue(*it);
}

QJsonObject Catalogue::qrLookup(const QString &code) const
{
    // Codes are printed in capitals; a typed code may come in any case, with stray spaces.
    const QString wanted = code.trimmed().toUpper();
    // Scans the keys instead of looking one up, because they may be stored in any case. A blank
    // code matches none and gets the answer for unknown codes.
    for (auto it = m_qrCodes.begin(); it != m_qrCodes.end(); ++it) {
        if (!wanted.isEmpty() && it.key().toUpper() == wanted)
            return it.value().toObject();
    }
    return m_qrUnknown;
}

// Returns the ids of rows that are forced out of date, gone from the catalogue, or stored with a
// different media address. Rows without a usable id are skipped.
QJsonArray Catalogue::outdated(const QJsonArray &rows) const
{
    QJsonArray out;
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        const QJsonValue sentId = row.value(QStringLiteral("id"));
        const QString id = idText(sentId);
        if (id.isEmpty())
            continue;
        bool stale = false;
        for (const QJsonValue &f : m_forcedOutdated)
            stale = stale || idText(f) == id;
        const auto current = m_questions.constFind(id);
        if (current == m_questions.constEnd()) {
            // There is no catalogue record to take the id from, so it goes back just as the client
            // sent it.
            out.append(sentId);
            continue;
        }
        for (const char *field : {"video", "audio", "swf"}) {
            const QString key = QLatin1String(field);
            // The catalogue side already contains the host, so a row saved under another host
            // counts as stale.
            stale = stale || addressText(row.value(key)) != addressText(current->value(key));
        }
        // Uses the catalogue's own id value, so a row sent with "1001" is answered with the number
        // 1001 if that is how the catalogue stores it.
        if (stale)
            out.append(current->value(QStringLiteral("id")));
    }
    return out;
}
