#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The publisher's content, read from the JSON files of the content folder's data/ subfolder:
//   sources.json        {"<parent id>": [SourceRecord, ...] or a whole reply object, ...}
//   contents.json       {"<source id>": {"contents": [...], "ads": [...]} or {"hata": "..."}, ...}
//   qr.json             {"codes": {"<code>": reply, ...}, "unknown": reply}
//   check_update.json   {"outdated": [question id, ...]}   (optional)
//   check_ads.json      the start reply                     (optional)
//   banner.json         the banner reply                    (optional)
// Every text "{HOST}" is replaced by the server's own address when the files are read. Record
// fields whose name starts with "_" are the server's own and never sent: "_codes" limits a
// source to requests that carry one of the listed catalogue codes.
class Catalogue
{
public:
    // False, with a message, when a required file is missing or a file holds no JSON of the
    // expected shape.
    bool load(const QString &contentDir, const QString &host, QString *error);

    QJsonObject sourceList(const QString &parentId, const QString &code) const;
    QJsonObject contentList(const QString &sourceId) const;
    // The question record, or null when no source holds that id.
    QJsonValue question(const QString &id) const;
    bool hasQuestion(const QString &id) const { return m_questions.contains(id); }
    QJsonObject qrLookup(const QString &code) const;
    // The ids of the stored rows ({id, video, audio, swf}) whose copy is out of date: listed as
    // outdated, unknown to the catalogue, or holding other addresses than the current record.
    QJsonArray outdated(const QJsonArray &rows) const;
    QJsonObject checkAds() const { return m_checkAds; }
    QJsonObject banner() const { return m_banner; }

    // A question or source id as text: numbers without a fraction as integers.
    static QString idText(const QJsonValue &id);
    // Replaces "{HOST}" in every text of value.
    static QJsonValue withHost(const QJsonValue &value, const QString &host);

private:
    QJsonObject m_sources;
    QJsonObject m_contents;
    QJsonObject m_qrCodes;
    QJsonObject m_qrUnknown;
    QJsonArray m_forcedOutdated;
    QJsonObject m_checkAds;
    QJsonObject m_banner;
    QHash<QString, QJsonObject> m_questions;
};
