#pragma once

#include <QDateTime>
#include <functional>

class QObject;
class QORDatabase;

// The tidy at start, after a crash or a kill: files in "qor/" that no row of the offline index
// names are removed (never one a row names, and nothing when the index cannot be read), and so are
// partial files older than seven days or without a validator. The files are listed and removed
// on a worker; done is called on owner's thread, and not at all once owner is gone.
namespace StorageTidy {
struct Outcome
{
    bool indexRead = false;
    int storedRemoved = 0;
    int partialRemoved = 0;
};
void run(QORDatabase *db, QObject *owner, std::function<void(const Outcome &)> done,
         const QDateTime &now = QDateTime::currentDateTimeUtc());
} // namespace StorageTidy
