/*
 * Reads one lesson document, decodes it with the given key and prints it as a single indented JSON
 * object. Arguments are checked first, then the file, then the parse, and the JSON is written only
 * after all three succeed, so a failure never leaves half an object on stdout. The exit status is
 * 2 for bad arguments and 1 for a file or document that cannot be used.
 */
#include "commands.h"
#include "lesson/lessondocument.h"
#include "options.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cmath>

namespace {

// JSON has no NaN or infinity, so such a value appears as null and the output stays valid.
QJsonValue number(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

QJsonObject actionJson(const LessonAction &a)
{
    // Each point becomes an [x, y] pair in drawing order; an action without points gets an empty
    // array, not a missing key.
    QJsonArray points;
    for (const QPointF &p : a.points)
        points.append(QJsonArray{number(p.x()), number(p.y())});
    // The colour is stored as a double, which holds any 32-bit value exactly: 4278190080 is beyond
    // a signed int but stays whole here.
    return QJsonObject{
        {QStringLiteral("startTime"), number(a.startTime)},
        {QStringLiteral("duration"), number(a.duration)},
        {QStringLiteral("type"), a.type},
        {QStringLiteral("id"), a.id},
        {QStringLiteral("color"), double(a.color)},
        {QStringLiteral("highlight"), a.highlight},
        {QStringLiteral("size"), number(a.size)},
        {QStringLiteral("dashed"), a.dashed},
        {QStringLiteral("fill"), a.fill},
        {QStringLiteral("points"), points},
        {QStringLiteral("rectangle"), QJsonArray{number(a.rectangle.x()), number(a.rectangle.y()),
                                                 number(a.rectangle.width()), number(a.rectangle.height())}},
        {QStringLiteral("objectID"), a.objectID},
        {QStringLiteral("status"), a.status},
    };
}

} // namespace

// inspect DOC --key KEY [--speed S]: the parsed document as JSON on stdout.
int runInspect(const QStringList &args)
{
    const CommandOptions o = CommandOptions::parse(args, {QStringLiteral("key"), QStringLiteral("speed")});
    if (!o.error.isEmpty() || o.positional.size() != 1 || !o.has(QStringLiteral("key"))) {
        printError(o.error.isEmpty() ? QStringLiteral("usage: qor-lesson inspect DOC --key KEY [--speed S]")
                                     : o.error);
        return 2;
    }
    double speed = 1;
    if (o.has(QStringLiteral("speed"))) {
        bool ok = false;
        speed = o.value(QStringLiteral("speed")).toDouble(&ok);
        if (!ok || !(speed > 0) || !std::isfinite(speed)) {
            printError(QStringLiteral("speed must be a positive number"));
            return 2;
        }
    }
    QString text;
    if (!readTextFile(o.positional.first(), &text))
        return 1;
    const LessonDocument doc = LessonDocument::fromTransport(text, o.value(QStringLiteral("key")), speed);
    if (!doc.isValid()) {
        printError(QStringLiteral("%1: %2").arg(o.positional.first(), doc.error));
        return 1;
    }
    QJsonArray actions;
    for (const LessonAction &a : doc.actions)
        actions.append(actionJson(a));
    const QJsonObject root{
        {QStringLiteral("info"), QJsonArray::fromStringList(doc.info.fields())},
        {QStringLiteral("mobile"), doc.mobile},
        {QStringLiteral("actions"), actions},
    };
    QTextStream out(stdout);
    out << QJsonDocument(root).toJson(QJsonDocument::Indented);
    return 0;
}
