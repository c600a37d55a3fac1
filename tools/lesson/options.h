#pragma once

#include <QMultiHash>
#include <QStringList>

// Command-line reading shared by the commands: positional arguments and --name value options.
struct CommandOptions
{
    QStringList positional;
    QMultiHash<QString, QString> values;
    QString error;

    // names: the options that take a value.
    static CommandOptions parse(const QStringList &args, const QStringList &names);
    QString value(const QString &name) const { return values.value(name); }
    QStringList all(const QString &name) const; // in command-line order
    bool has(const QString &name) const { return values.contains(name); }
};

// Reads a file as text (UTF-8); false with a message on stderr when it cannot.
bool readTextFile(const QString &path, QString *text);
// Writes a message and a newline to stderr.
void printError(const QString &message);
