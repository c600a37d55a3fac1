/*
 * Converts loosely typed JSON values by switching on their actual type, so a mismatch gives an
 * empty result instead of an error. Text conversion goes through scalarText, which formats numbers
 * with numberText, and sameId builds on both the text and the number reading. The functions share
 * no state.
 */
#include "jsonvalues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace JsonValues {

bool truthy(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return d != 0 && !std::isnan(d);
    }
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return false;
    }
    return false;
}

QString numberText(double n)
{
    // Below 2^53 a double holds each whole number exactly and the cast to qint64 can't overflow,
    // so 12.0 gives "12". Infinity and NaN must be ruled out before the cast.
    if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 9007199254740992.0)
        return QString::number(qint64(n));
    // 17 significant digits let the text be read back as the same double, at the price of forms
    // such as 0.1 becoming "0.10000000000000001".
    return QString::number(n, 'g', 17);
}

std::optional<QString> scalarText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return numberText(v.toDouble());
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;
    }
}

QString text(const QJsonValue &v)
{
    return scalarText(v).value_or(QString());
}

QString message(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

bool filled(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return false;
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
        return !v.toArray().isEmpty();
    case QJsonValue::Object:
        return !v.toObject().isEmpty();
    // Numbers and flags count as filled whatever their value: 0 and false pass here but fail
    // truthy().
    default:
        return true;
    }
}

std::optional<double> number(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

bool sameId(const QJsonValue &a, const QJsonValue &b)
{
    const auto ta = scalarText(a);
    const auto tb = scalarText(b);
    // Flags are no ids, so true doesn't match "true". Null and missing values match nothing, not
    // even each other.
    if (!ta || !tb || a.isBool() || b.isBool())
        return false;
    if (*ta == *tb)
        return true;
    // Two texts must match exactly: "012" and "12" differ, yet "012" and the number 12 go on to
    // the numeric comparison and match.
    if (a.isString() && b.isString())
        return false;
    const auto na = number(a);
    const auto nb = number(b);
    return na && nb && *na == *nb;
}

std::optional<QJsonValue> parse(const QByteArray &raw)
{
    // Some servers and editors put a byte-order mark before UTF-8 text; it is no part of the JSON.
    const QByteArray text = raw.startsWith("\xEF\xBB\xBF") ? raw.mid(3) : raw;
    // QJsonDocument only takes arrays and objects at the top; wrapping the text in one array
    // admits every JSON value, and exactly one element means the text held exactly one value.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray array = doc.array();
    // An empty body becomes "[]" with no element, and "1,2" becomes an array of two; both are
    // refused.
    if (array.size() != 1)
        return std::nullopt;
    return array.at(0);
}

} // namespace JsonValues
