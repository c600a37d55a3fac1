#pragma once

#include "net/records.h"

#include <QJsonValue>
#include <optional>

// Readers of the service's replies. Each gives nothing when the reply has the wrong shape (for
// example "null" or an array where an object is expected); the caller then acts as on a failed
// request.
namespace Replies {

// source_list: the service's message in "hata", or the list of sources.
struct SourceList
{
    QString hata;
    std::optional<QList<SourceRecord>> sources; // absent when the reply has no "sources"
};
std::optional<SourceList> sourceList(const QJsonValue &reply);

// content_list: "hata", or the questions in list order and the advertisements.
struct ContentList
{
    QString hata;
    QList<QuestionRecord> contents;
    QList<AdRecord> ads;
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

// check_update: ids of outdated lessons; a reply that is no array lists none.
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
