#pragma once

#include <QDateTime>
#include <QString>

// The partial-files folder: the bytes of a broken lesson-file transfer, with the validator of its
// first reply (ETag, else Last-Modified), kept apart from the stored files in "qor/" so that a
// later try, also after a restart, can ask for the rest. One entry per source address.
namespace PartialFiles {
// Relative to the private storage.
QString folder();

struct Entry
{
    QString dataPath; // absolute: the bytes received so far
    QString metaPath; // absolute: the validator record
};
Entry entryFor(const QString &address);

struct Meta
{
    QString address;
    QString validator; // the ETag as sent (quotes kept), else the Last-Modified date
    qint64 total = -1; // the whole file's length, as the first reply gave it
    bool isValid() const { return !validator.isEmpty() && total > 0; }
};
// An unreadable or missing record reads as an invalid Meta.
Meta readMeta(const QString &metaPath);
bool writeMeta(const QString &metaPath, const Meta &meta);
void remove(const Entry &entry);

constexpr qint64 MAX_AGE_MS = 7LL * 24 * 3600 * 1000;
// Removes every partial file last written before now - maxAgeMs or without a valid validator
// record, and every record without its bytes. Returns how many files went.
int tidy(const QDateTime &now, qint64 maxAgeMs = MAX_AGE_MS);
} // namespace PartialFiles
