#pragma once

#include "store/qordatabase.h"
#include "store/watchhistory.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

// One run of the app's store: the offline database on a folder and the watch history on it, read.
struct HistoryStore
{
    std::unique_ptr<QORDatabase> db;
    std::unique_ptr<WatchHistory> history;

    explicit HistoryStore(const QString &folder)
        : db(std::make_unique<QORDatabase>(folder))
    {
        db->initialize();
        history = std::make_unique<WatchHistory>(db.get());
        QSignalSpy loaded(history.get(), &WatchHistory::loaded);
        db->connectDB();
        if (!history->isLoaded() && !loaded.wait(5000))
            qWarning("the history was not read");
    }
    // Waits for every statement started so far.
    bool settle()
    {
        bool done = false;
        db->runQuery(QStringLiteral("SELECT 1"), {}, db.get(),
                     [&](const QORDatabase::Result &) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 5000);
    }
};
