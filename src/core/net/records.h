#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Records as the content service sends them. Each reader takes one JSON value and gives nothing
// when it is no object; fields of another type than expected read as absent (texts also accept
// numbers and flags in their text form). Ids keep the form the service sent, number or text.

// One node of the publisher's catalogue.
struct SourceRecord
{
    QJsonValue id;
    QString nm;
    QString parent; // "true" when the node has children
    std::optional<QString> cover;
    std::optional<double> coverFilesize;
    std::optional<QString> blockAlert;
    QJsonObject raw; // the object as received

    bool hasChildren() const { return parent == QLatin1String("true"); }
    bool blocked() const { return blockAlert && !blockAlert->isEmpty(); }
    QString idText() const;

    static std::optional<SourceRecord> fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

struct QuestionButton
{
    QString icon;
    QString type;    // "image" or "text"
    QString content; // image address or HTML text
};

// One question and its solution, with the flags the app adds on its side.
struct QuestionRecord
{
    QJsonValue id;
    QString nm;
    std::optional<QString> solvedType; // none: no solution yet
    std::optional<QString> video;
    std::optional<QString> audio;
    std::optional<QString> swf;
    QString url;
    double order = 0;
    QJsonValue solvedId;
    QList<QuestionButton> buttons;

    // App side, never sent.
    bool status = false; // stored for offline use
    bool local = false;  // read from the offline table
    QJsonValue pid;
    std::optional<double> orderNo;
    QString treePath;

    QString idText() const;
    bool hasSolution() const { return solvedType.has_value(); }
    bool isDrawnLesson() const { return solvedType && *solvedType == QLatin1String("tamiro"); }
    // A drawn lesson is present when its document, narration and movies are all given.
    bool hasLessonFiles() const { return video && audio && swf; }
    QStringList movieAddresses() const;

    // A record as the service sent it: the app-side flags stay false, whatever the reply says.
    static std::optional<QuestionRecord> fromJson(const QJsonValue &v);
    // A record the app built itself (toJson(), the offline table, a list after its index check):
    // the flags are read too.
    static std::optional<QuestionRecord> fromAppJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

// One advertisement; the start reply also carries the version notice.
struct AdRecord
{
    QJsonValue id; // the question it precedes (content list only)
    QString type;
    QString url;
    double imageSize = 0;
    std::optional<QString> redirect;
    std::optional<double> time;
    bool pass = false;          // exactly true
    bool status = false;        // truthy
    bool versionStatus = false; // truthy
    QString versionText;

    bool isVideo() const { return type == QLatin1String("video"); }

    static std::optional<AdRecord> fromJson(const QJsonValue &v);
};

// The banner of the source list.
struct BannerRecord
{
    bool status = false;
    QString image;
    std::optional<double> imageSize; // expected size of the image file, when given
    QString url;

    static std::optional<BannerRecord> fromJson(const QJsonValue &v);
};

// Reads an array of records; entries that are no objects are left out. Nothing when v is no array.
template <typename Record> std::optional<QList<Record>> readRecords(const QJsonValue &v)
{
    if (!v.isArray())
        return std::nullopt;
    QList<Record> out;
    for (const QJsonValue &entry : v.toArray()) {
        if (auto r = Record::fromJson(entry))
            out.append(std::move(*r));
    }
    return out;
}
