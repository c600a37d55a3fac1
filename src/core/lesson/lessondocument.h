#pragma once

#include "canvasinfo.h"
#include "lessonaction.h"

#include <QList>
#include <QString>
#include <optional>
#include <stop_token>

// A parsed lesson document: the canvas description, the platform flag and the action list
// sorted by start time. A document that cannot be read carries an error and no actions.
struct LessonDocument
{
    CanvasInfo info;
    bool mobile = false; // info's platform is "air"
    QList<LessonAction> actions;
    QString error; // empty when the document was read

    bool isValid() const { return error.isEmpty(); }

    // Transport texts larger than this are refused unread (bounded memory on bad input). Dense
    // recorded lessons reach 35 MB; reading one holds the text and the parsed actions, the XML
    // being decoded piece by piece as it is parsed.
    static constexpr qsizetype maxTransportSize = 128 * 1024 * 1024;

    // Descrambles the transport text with the document key ("P1|P2|X|Y") and parses it at the
    // given playback speed. The bytes form is the lean one: no UTF-16 copy of the text is made.
    // A stop request (from another thread) ends the read early with an error.
    static LessonDocument fromTransport(const QByteArray &received, const QString &key, double speed = 1,
                                        const std::stop_token &stop = {});
    static LessonDocument fromTransport(const QString &received, const QString &key, double speed = 1);
    // Parses the descrambled XML text (decimal commas still in it).
    static LessonDocument fromXml(const QString &xml, double speed = 1);
};

// Reads the two character positions of a document key; nullopt when the key has no such form.
std::optional<std::pair<int, int>> documentKeyPositions(const QString &key, QString *error = nullptr);

// Removes the two extra characters from the received text, decodes the Base64 and reads the bytes
// as UTF-8. nullopt (with the reason in error) when the text is no Base64 or no UTF-8.
std::optional<QString> base64ToString(const QString &received, const QString &key, QString *error = nullptr);

// The inverse: encodes the text as Base64 and inserts the two extra characters.
std::optional<QString> stringToBase64(const QString &text, const QString &key, QString *error = nullptr);

// The movie list of a lesson: one entry per address of the "," separated field, in order;
// an empty field gives one entry with an empty address.
QList<MovieEntry> movieListFromField(const QString &swfField);
