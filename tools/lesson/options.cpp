/*
 * Turns a command's arguments into named values and positional words, and holds the file and error
 * helpers the commands share.
 */
#include "options.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

// Stops at the first bad option and returns what was read so far, so callers must test error
// before using the rest.
CommandOptions CommandOptions::parse(const QStringList &args, const QStringList &names)
{
    CommandOptions o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.mid(2);
            if (!names.contains(name)) {
                o.error = QStringLiteral("unknown option %1").arg(a);
                return o;
            }
            if (i + 1 >= args.size()) {
                o.error = QStringLiteral("option %1 needs a value").arg(a);
                return o;
            }
            // The next argument is taken whatever it looks like, even with leading dashes. A
            // repeated option adds a value and replaces none.
            o.values.insert(name, args.at(++i));
        } else {
            o.positional << a;
        }
    }
    return o;
}

QStringList CommandOptions::all(const QString &name) const
{
    QStringList list = values.values(name);
    std::reverse(list.begin(), list.end()); // QMultiHash gives the newest first
    return list;
}

bool readTextFile(const QString &path, QString *text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    *text = QString::fromUtf8(file.readAll());
    return true;
}

void printError(const QString &message)
{
    QTextStream err(stderr);
    err << message << '\n';
}
