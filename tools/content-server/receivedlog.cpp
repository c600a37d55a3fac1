/*
 * Creates the log folder at construction, then opens, extends and closes the named file for each
 * entry.
 */
#include "receivedlog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

ReceivedLog::ReceivedLog(const QString &folder)
    : m_folder(QDir(folder).absolutePath())
{
    QDir().mkpath(m_folder);
}

bool ReceivedLog::isWritable() const
{
    const QFileInfo info(m_folder);
    return info.isDir() && info.isWritable();
}

void ReceivedLog::append(const QString &name, QJsonObject entry) const
{
    entry.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    QFile file(QDir(m_folder).filePath(name + QStringLiteral(".jsonl")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning("received log: cannot write %s", qPrintable(file.fileName()));
        return;
    }
    // Compact JSON holds no line breaks, so an entry stays on one line; the file is closed, and so
    // flushed, when append() returns.
    file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}
