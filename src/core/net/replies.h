#pragma once

#include "net/records.h"

#include <QJsonValue>
#include <optional>

// Readers of the service's replies. Each gives nothing when the reply has the wrong shape (for
// example "null" or an array where an object is expected); the caller then acts as on a failed
// request.
namespace Replies {

// The service's message ("hata" of the two lists, "error" of the others) is a non-empty text;
// anything else there is no message.

// source_list: the service's message in "hata", or the level's sources.
struct SourceList
{
    QString hata;
    bool hasSources = false;                    // "sources" is present: the level counts as shown
    std::optional<QList<SourceRecord>> sources; // the nodes, when "sources" is a list

    // The nodes as received, for the list's rows.
    QJsonArray nodes() const;
};
std::optional<SourceList> sourceList(const QJsonValue &reply);

// content_list: "hata", or the questions in list order and the advertisements. An absent or
// malformed "contents" gives no questions, an absent or malformed "ads" no advertisements.
struct ContentList
{
    QString hata;
    QList<QuestionRecord> contents;
    QJsonArray contentObjects; // the same questions as received (without the app's own flags)
    QList<AdRecord> ads;
    std::optional<QJsonArray> adsJson; // "ads" as received, when it is a list
};
std::optional<ContentList> contentList(const QJsonValue &reply);

// qr_read, read in this order: an error, a web page, a catalogue node, or a leaf source.
struct QrRead
{
    enum class Outcome { Error, BrowserLink, CatalogueNode, Leaf };
    Outcome outcome = Outcome::Error;
    QString error;
    QString browserLink;
    SourceRecord source; // the node or the leaf
};
std::optional<QrRead> qrRead(const QJsonValue &reply);

// check_update: ids (numbers or texts) of outdated lessons; a reply that is no array lists none.
QList<QJsonValue> checkUpdate(const QJsonValue &reply);

// get_question: the question.
std::optional<QuestionRecord> getQuestion(const QJsonValue &reply);

// check_ads: the reply is itself the advertisement and carries the version notice.
std::optional<AdRecord> checkAds(const QJsonValue &reply);

// comment: the service's message in "error"; empty when the comment was taken.
std::optional<QString> comment(const QJsonValue &reply);

// banner
std::optional<BannerRecord> banner(const QJsonValue &reply);

} // namespace Replies
