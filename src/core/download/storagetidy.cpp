/*
 * Clears leftover files out of the storage. run() reads the offline rows and collects the stored
 * names they mention, then hands that set to tidy() on a worker thread. The counts come back
 * through a future watcher, which logs them and calls done.
 */
#include "download/storagetidy.h"

#include "config/logger.h"
#include "download/lessonfiles.h"
#include "download/partialfiles.h"
#include "store/filemanager.h"
#include "store/qordatabase.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace StorageTidy {

static Outcome tidy(bool indexRead, const QSet<QString> &named, const QDateTime &now)
{
    Outcome outcome;
    outcome.indexRead = indexRead;
    // A failed read leaves the set of names empty, and every stored file would then look unneeded.
    // The partial files do not depend on the index and are tidied either way.
    if (indexRead) {
        const QDir folder(FileManager::resolve(LessonFiles::folder()));
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            // The listing gives bare file names while the set holds names with the folder in
            // front, so the folder is added before the lookup.
            if (!named.contains(LessonFiles::folder() + name) && QFile::remove(folder.filePath(name)))
                ++outcome.storedRemoved;
        }
    }
    outcome.partialRemoved = PartialFiles::tidy(now);
    return outcome;
}

void run(QORDatabase *db, QObject *owner, std::function<void(const Outcome &)> done, const QDateTime &now)
{
    db->select_data(owner, [owner, done = std::move(done), now](const QORDatabase::Result &result) {
        QSet<QString> named;
        for (const QVariant &row : result.list()) {
            for (const QString &name : LessonFiles::storedNamesOf(row.toMap()))
                named.insert(name);
        }
        const bool indexRead = !result.failed();
        if (!indexRead)
            Logger::log("StorageTidy", "the offline index cannot be read: stored files stay");
        // The watcher is a child of owner and owner is the connection's context, so deleting owner
        // drops the callback, though a worker already running carries on to its end.
        auto *watcher = new QFutureWatcher<Outcome>(owner);
        QObject::connect(watcher, &QFutureWatcher<Outcome>::finished, owner, [watcher, done] {
            const Outcome outcome = watcher->result();
            watcher->deleteLater();
            Logger::log("StorageTidy", "removed", outcome.storedRemoved, "stored,", outcome.partialRemoved,
                        "partial");
            if (done)
                done(outcome);
        });
        // The future is set after the connection, so a quick result is not missed. The worker gets
        // its own copies of the values.
        watcher->setFuture(
            QtConcurrent::run([indexRead, named, now] { return tidy(indexRead, named, now); }));
    });
}

} // namespace StorageTidy
