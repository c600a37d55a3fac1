#pragma once

#include <QJsonObject>
#include <QString>

// Appends what the service receives to files of its own in one folder, one JSON object a line:
// requests.jsonl (every request), comments.jsonl, fcm.jsonl (push tokens), views.jsonl (view
// logs) and updates.jsonl (update checks). Each line is flushed before the reply goes out, so a
// client that has its reply finds the line on disk.
class ReceivedLog
{
public:
    explicit ReceivedLog(const QString &folder);

    bool isWritable() const;
    QString folder() const { return m_folder; }
    // Adds "time" (UTC, ISO 8601 with milliseconds) to entry and appends it to name.jsonl.
    void append(const QString &name, QJsonObject entry) const;

private:
    QString m_folder;
};
