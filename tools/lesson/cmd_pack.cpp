#include "commands.h"
#include "lesson/lessondocument.h"
#include "options.h"

#include <QTextStream>

// pack XML --key KEY: writes the transport form of a readable lesson document to stdout.
int runPack(const QStringList &args)
{
    const CommandOptions o = CommandOptions::parse(args, {QStringLiteral("key")});
    if (!o.error.isEmpty() || o.positional.size() != 1 || !o.has(QStringLiteral("key"))) {
        printError(o.error.isEmpty() ? QStringLiteral("usage: qor-lesson pack XML --key KEY") : o.error);
        return 2;
    }
    QString xml;
    if (!readTextFile(o.positional.first(), &xml))
        return 1;
    // Packing is the plain inverse, so that faulty documents can be made on purpose; say so.
    const LessonDocument doc = LessonDocument::fromXml(xml);
    if (!doc.isValid())
        printError(QStringLiteral("warning: %1: %2").arg(o.positional.first(), doc.error));
    QString error;
    const auto packed = stringToBase64(xml, o.value(QStringLiteral("key")), &error);
    if (!packed) {
        printError(error);
        return 1;
    }
    QTextStream out(stdout);
    out << *packed;
    return 0;
}
