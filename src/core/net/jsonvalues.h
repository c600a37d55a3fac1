#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// How the app reads loosely typed values of replies and of the configuration file.
namespace JsonValues {

// true, a non-zero number, a non-empty text, an array or an object; false for false, 0, NaN,
// null, a missing value and the empty text.
bool truthy(const QJsonValue &v);

// A text, or a number or flag in its text form ("12", "12.5", "true"); nothing for null, missing,
// arrays and objects.
std::optional<QString> scalarText(const QJsonValue &v);

// scalarText, or the empty text.
QString text(const QJsonValue &v);

// A message of the service ("hata", "error"): a non-empty text; false, 0, null and every other
// value carry none.
QString message(const QJsonValue &v);

// Present and not empty: anything but a missing value, null, the empty text, the empty array and
// the empty object.
bool filled(const QJsonValue &v);

// The decimal text of a number as the service would write it: whole numbers without a fraction.
QString numberText(double n);

// A number, or a text that holds one decimal number; nothing otherwise.
std::optional<double> number(const QJsonValue &v);

// Ids come as numbers or texts; two ids are the same when they are equal as text or as number
// ("12" and 12 are the same id).
bool sameId(const QJsonValue &a, const QJsonValue &b);

// Reads a whole reply body or file as one JSON value of any kind (object, array, text, number,
// flag or null); nothing when the text is no JSON. A UTF-8 byte-order mark before it is skipped.
std::optional<QJsonValue> parse(const QByteArray &text);

} // namespace JsonValues
