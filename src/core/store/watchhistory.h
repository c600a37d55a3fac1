#pragma once

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QAbstractListModel;
class QORDatabase;

// What the student has watched of each drawn lesson, by question id: the last place, the furthest
// place reached and whether it was watched to the end. It lives in a table of its own in the
// offline database, so deleting downloads (one or all) never touches it, and streamed lessons have
// it as well as downloaded ones. The table is read whole once the database is ready and then kept
// in memory, so lists and the player ask without waiting; every change is written through on the
// database's own thread.
class WatchHistory : public QObject
{
    Q_OBJECT
public:
    static inline const QString CREATE_TABLE =
        QStringLiteral("CREATE TABLE IF NOT EXISTS watch_history(question_id TEXT PRIMARY KEY NOT NULL, "
                       "place REAL NOT NULL, "
                       "furthest REAL NOT NULL, duration REAL NOT NULL, finished INTEGER NOT NULL);");
    // A lesson opens at its place only when that lies at least this far from either end.
    static constexpr double RESUME_MARGIN = 10;

    struct Entry
    {
        double place = 0;
        double furthest = 0;
        double duration = 0;
        bool finished = false;
        // The share of the lesson watched, 0 to 1.
        double share() const;
        // Where the lesson opens: its place inside the margins, else the start.
        double openingPlace() const;
    };

    // Follows the database: the table is made and read when it raises complete (at once when it
    // is connected already).
    explicit WatchHistory(QORDatabase *db, QObject *parent = nullptr);

    // The key of a question id as the records give it: a text as it is, a number in its text form
    // (12 and "12" are one question).
    static QString key(const QJsonValue &id);

    bool isLoaded() const { return m_loaded; }
    std::optional<Entry> entry(const QString &key) const;
    // The row mark of a list: {share, finished}, or an empty map when never watched.
    QVariantMap mark(const QString &key) const;
    // The student is at place (narration seconds) of a lesson lasting duration; finished once it
    // has played to its end. The furthest place and the finished flag never go back.
    void record(const QString &key, double place, double duration, bool finished);
    // Runs fn once the stored history has been read: at once when it has, later otherwise (never
    // when owner has gone by then).
    void whenLoaded(const QObject *owner, std::function<void()> fn);
    // Has model report role changed on the rows a change names (idOf(row): the row's question
    // id), and on every row once the history is read. The connections end with the model.
    void markRows(QAbstractListModel *model, int role, std::function<QJsonValue(int row)> idOf);

Q_SIGNALS:
    void loaded();
    void changed(const QString &key);

private:
    void open();
    void finishLoading();

    QORDatabase *m_db;
    QHash<QString, Entry> m_entries;
    bool m_loaded = false;
    bool m_opening = false;
    QList<std::pair<QPointer<const QObject>, std::function<void()>>> m_waiting;
};
