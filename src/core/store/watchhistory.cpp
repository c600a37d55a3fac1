/*
 * Keeps watching progress in memory and mirrors each change into the watch_history table. open()
 * makes and reads the table once, then finishLoading() raises loaded() and runs the callbacks that
 * whenLoaded() put aside. record() updates m_entries first, queues the write and raises changed(),
 * so readers see the new state without waiting for the database. entry() and mark() answer from
 * m_entries alone, and markRows() passes both signals on to a list model.
 */
#include "store/watchhistory.h"

#include "config/logger.h"
#include "net/jsonvalues.h"
#include "store/qordatabase.h"

#include <QAbstractListModel>
#include <algorithm>
#include <cmath>

double WatchHistory::Entry::share() const
{
    if (finished)
        return 1;
    // Written as a negation so that a NaN duration ends here too.
    if (!(duration > 0) || !std::isfinite(furthest))
        return 0;
    // The furthest place may come from a time when the lesson was longer: 90 reached, with a
    // duration of 60 now, gives 1 rather than 1.5. 45 of 60 gives 0.75.
    return std::clamp(furthest / duration, 0.0, 1.0);
}

double WatchHistory::Entry::openingPlace() const
{
    if (!std::isfinite(place) || !std::isfinite(duration))
        return 0;
    // For a duration of 60 the places 10 to 50 are kept and 55 gives 0. A lesson shorter than 20
    // has no place that meets both margins, so it opens at the start.
    return place >= RESUME_MARGIN && place <= duration - RESUME_MARGIN ? place : 0;
}

WatchHistory::WatchHistory(QORDatabase *db, QObject *parent)
    : QObject(parent)
    , m_db(db)
{
    connect(m_db, &QORDatabase::complete, this, &WatchHistory::open);
    // Without a database nothing is kept, but no lesson may wait for its place.
    connect(m_db, &QORDatabase::openFailed, this, &WatchHistory::finishLoading);
    // A database that is connected already may have raised complete before the connection above
    // was made. A second call is harmless, as open() returns while reading or once loaded.
    if (m_db->isConnected())
        open();
}

QString WatchHistory::key(const QJsonValue &id)
{
    // A boolean is no question id; its empty key is refused by record().
    return id.isBool() ? QString() : JsonValues::text(id);
}

void WatchHistory::open()
{
    if (m_loaded || m_opening)
        return;
    m_opening = true;
    // Made at every opening, so a file from before the history gets its table too.
    m_db->runQuery(CREATE_TABLE, {}, this, [this](const QORDatabase::Result &result) {
        if (result.failed())
            Logger::log(this, "no history table", result.error);
    });
    // This must be posted after the table is made, or the first read of a new file would find no
    // table.
    m_db->runQuery(
        QStringLiteral("SELECT question_id, place, furthest, duration, finished FROM watch_history"), {},
        this, [this](const QORDatabase::Result &result) {
            m_opening = false;
            for (const QVariant &v : result.list()) {
                const QVariantMap row = v.toMap();
                Entry e;
                e.place = row.value(QStringLiteral("place")).toDouble();
                e.furthest = row.value(QStringLiteral("furthest")).toDouble();
                e.duration = row.value(QStringLiteral("duration")).toDouble();
                e.finished = row.value(QStringLiteral("finished")).toLongLong() != 0;
                const QString key = row.value(QStringLiteral("question_id")).toString();
                // A place written while the table was read is newer than the stored one.
                if (!m_entries.contains(key))
                    m_entries.insert(key, e);
            }
            finishLoading();
        });
}

void WatchHistory::finishLoading()
{
    if (m_loaded)
        return;
    // Set before the signal, so that a slot calling whenLoaded() is served at once instead of
    // joining a list that is about to be emptied.
    m_loaded = true;
    Q_EMIT loaded();
    // The list is taken out first, so a callback can't change it while it is walked.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[owner, fn] : waiting) {
        if (owner)
            fn();
    }
}

std::optional<WatchHistory::Entry> WatchHistory::entry(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

QVariantMap WatchHistory::mark(const QString &key) const
{
    const auto e = entry(key);
    if (!e)
        return {};
    return {{QStringLiteral("share"), e->share()}, {QStringLiteral("finished"), e->finished}};
}

void WatchHistory::record(const QString &key, double place, double duration, bool finished)
{
    if (key.isEmpty() || !std::isfinite(place) || !std::isfinite(duration) || duration <= 0)
        return;
    place = std::clamp(place, 0.0, duration);
    Entry &e = m_entries[key];
    e.place = place;
    // Going back from 40 to 15 moves place to 15 and leaves furthest at 40.
    e.furthest = std::max(e.furthest, place);
    e.duration = duration;
    e.finished = e.finished || finished;
    // The statement repeats the merge in SQL, because the stored row may hold more than memory
    // does while the table is still being read. Only this call's finished flag is passed; MAX
    // keeps an earlier 1.
    m_db->runQuery(
        QStringLiteral(
            "INSERT INTO watch_history (question_id, place, furthest, duration, finished) "
            "VALUES (@id, @place, @place, @duration, @finished) ON CONFLICT(question_id) DO UPDATE SET "
            "place = excluded.place, furthest = MAX(furthest, excluded.furthest), "
            "duration = excluded.duration, finished = MAX(finished, excluded.finished)"),
        {{QStringLiteral("@id"), key},
         {QStringLiteral("@place"), place},
         {QStringLiteral("@duration"), duration},
         {QStringLiteral("@finished"), finished ? 1 : 0}});
    Q_EMIT changed(key);
}

void WatchHistory::whenLoaded(const QObject *owner, std::function<void()> fn)
{
    if (!owner || !fn)
        return;
    if (m_loaded) {
        fn();
        return;
    }
    m_waiting.append({owner, std::move(fn)});
}

void WatchHistory::markRows(QAbstractListModel *model, int role, std::function<QJsonValue(int row)> idOf)
{
    // The walk doesn't stop at the first match, since several rows may show the same question.
    // Passing idOf(i) through key() makes the number 12 match the text "12".
    connect(this, &WatchHistory::changed, model, [model, role, idOf](const QString &key) {
        for (int i = 0; i < model->rowCount(); ++i) {
            if (WatchHistory::key(idOf(i)) == key)
                Q_EMIT model->dataChanged(model->index(i), model->index(i), {role});
        }
    });
    connect(this, &WatchHistory::loaded, model, [model, role] {
        if (model->rowCount() > 0)
            Q_EMIT model->dataChanged(model->index(0), model->index(model->rowCount() - 1), {role});
    });
}
