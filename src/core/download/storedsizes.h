#pragma once

#include <QHash>
#include <QJsonArray>
#include <QString>

// What the downloaded lessons take on the device: each catalogue node's lessons (every file
// counted once, also when lessons share it), all of them, and the free space left. Reads only the
// file system, so it runs on a worker.
struct StoredSizes
{
    QHash<QString, qint64> byNode; // by node id as text
    qint64 total = 0;
    qint64 free = -1;

    // rows: offline rows with their tree_path (JSON text); node ids are read as JsonValues::text.
    static StoredSizes measure(const QJsonArray &rows);
};
