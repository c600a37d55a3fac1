/*
 * Loads the entries strictly one at a time. start() enters loadNext(), which reads a local file or
 * sends a request; finishEntry() then keeps text as it is and passes other kinds to a pool thread
 * through openEntry() and opened(). entryDone() moves on to the next entry, and errors end in
 * fail(), which empties the queue. Callbacks can arrive after a release, so each checks that its
 * generation, reply or opening is still the current one. Apart from the job given to the pool,
 * everything runs on the queue's thread.
 */
#include "loaderqueue.h"

#include "audio/mp3source.h"
#include "config/logger.h"
#include "movie/movie.h"

#include <QFile>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <mutex>
#include <utility>

// What an opening on the pool thread hands back. The lock guards the hand-over: once the queue
// has let go (abandoned), the pool thread deletes what it made itself, while the movie is still
// its own; otherwise it moves the movie to the queue's thread before the queue may take it.
struct LoaderQueue::Opening
{
    std::mutex lock;
    bool abandoned = false;
    Kind kind = Kind::Text;
    QByteArray bytes;
    std::shared_ptr<Mp3Source> audio;
    std::unique_ptr<Movie> movie;
    // Not empty when an opening produced neither audio nor movie.
    QString error;
};

LoaderQueue::LoaderQueue(const QString &name, QNetworkAccessManager *network, MovieFactory movies,
                         QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_network(network)
    , m_movies(std::move(movies))
{}

LoaderQueue::~LoaderQueue()
{
    // A pool job may outlive the queue, so its opening has to be marked abandoned here.
    release();
}

void LoaderQueue::append(const QString &name, const QUrl &source, Kind kind)
{
    auto e = std::make_unique<Entry>();
    e->name = name;
    e->source = source;
    e->kind = kind;
    m_entries.push_back(std::move(e));
    // A completed queue accepts start() again once something has been appended.
    m_complete = false;
}

QStringList LoaderQueue::names() const
{
    QStringList list;
    for (const auto &e : m_entries)
        list << e->name;
    return list;
}

QUrl LoaderQueue::source(const QString &name) const
{
    const Entry *e = find(name);
    return e ? e->source : QUrl();
}

void LoaderQueue::start()
{
    if (m_loading || m_complete)
        return;
    m_loading = true;
    m_current = -1;
    Logger::log(this, "start", m_name, int(m_entries.size()));
    loadNext();
}

void LoaderQueue::release()
{
    // Timers already queued by loadNext() compare their captured number with this one and do
    // nothing once it has moved on.
    ++m_generation;
    abandonOpening();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        // Cleared and disconnected before abort(), which makes the reply emit finished() and would
        // otherwise re-enter the handler in the middle of the release.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_entries.clear();
    m_loading = false;
    m_complete = false;
    m_current = -1;
    m_currentFraction = 0;
}

double LoaderQueue::progress() const
{
    if (m_entries.empty())
        return m_complete ? 1 : 0;
    if (m_complete)
        return 1;
    int done = 0;
    for (const auto &e : m_entries)
        done += e->done ? 1 : 0;
    // The entry being loaded adds its downloaded part: with one of four entries done and the
    // second half received, this is (1 + 0.5) / 4 = 0.375.
    return (done + (m_loading ? m_currentFraction : 0)) / double(m_entries.size());
}

// With duplicate names the entry appended first wins; an unknown name gives nullptr.
const LoaderQueue::Entry *LoaderQueue::find(const QString &name) const
{
    for (const auto &e : m_entries) {
        if (e->name == name)
            return e.get();
    }
    return nullptr;
}

QString LoaderQueue::text(const QString &name) const
{
    // Decoded on request: a lesson document is read from its bytes, and a second, UTF-16 copy of
    // 30 MB would only sit in memory.
    const Entry *e = find(name);
    return e && e->kind == Kind::Text ? QString::fromUtf8(e->bytes) : QString();
}

QByteArray LoaderQueue::bytes(const QString &name) const
{
    const Entry *e = find(name);
    return e ? e->bytes : QByteArray();
}

// Moves the bytes out, so a later text(), bytes() or takeBytes() for this name finds nothing.
// Audio entries are refused, since their bytes stay with the entry.
QByteArray LoaderQueue::takeBytes(const QString &name)
{
    for (const auto &e : m_entries) {
        if (e->name == name && e->kind == Kind::Text)
            return std::exchange(e->bytes, QByteArray());
    }
    return {};
}

std::shared_ptr<Mp3Source> LoaderQueue::narration(const QString &name) const
{
    const Entry *e = find(name);
    return e ? e->audio : nullptr;
}

// The movie still belongs to the queue; the pointer is good only until release().
Movie *LoaderQueue::movie(const QString &name) const
{
    const Entry *e = find(name);
    return e ? e->movie.get() : nullptr;
}

void LoaderQueue::loadNext()
{
    ++m_current;
    m_currentFraction = 0;
    if (m_current >= int(m_entries.size())) {
        m_loading = false;
        m_complete = true;
        Logger::log(this, "complete", m_name);
        Q_EMIT progressChanged(1);
        Q_EMIT completed();
        return;
    }
    Entry &e = *m_entries[size_t(m_current)];
    if (!e.source.isValid() || e.source.isEmpty()) {
        // Failing on a later turn keeps failed() from being raised inside start(), before the
        // caller has returned from it.
        QTimer::singleShot(0, this, [this, g = m_generation] {
            if (g == m_generation)
                fail(QStringLiteral("no address"));
        });
        return;
    }
    if (e.source.isLocalFile()) {
        // Read on the next turn of the event loop, so that progress and failure arrive as
        // they do for downloads.
        QTimer::singleShot(0, this, [this, g = m_generation, path = e.source.toLocalFile()] {
            if (g != m_generation)
                return;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
                return;
            }
            if (file.size() > maxFileSize) {
                fail(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxFileSize));
                return;
            }
            finishEntry(file.readAll());
        });
        return;
    }
    if (!m_network) {
        QTimer::singleShot(0, this, [this, g = m_generation] {
            if (g == m_generation)
                fail(QStringLiteral("no network"));
        });
        return;
    }
    QNetworkRequest request(e.source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (reply != m_reply)
            return;
        // fail() releases the queue, which aborts this download, so no more of the file is
        // received.
        if (received > maxFileSize) {
            fail(QStringLiteral("larger than %1 bytes").arg(maxFileSize));
            return;
        }
        // The total is -1 when the server gives no length; the progress then stays put until the
        // entry is done.
        if (total > 0) {
            m_currentFraction = std::clamp(double(received) / double(total), 0.0, 1.0);
            Q_EMIT progressChanged(progress());
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != m_reply)
            return;
        // Cleared first, so that a release() caused by fail() or by a listener does not abort a
        // finished reply. deleteLater() leaves the reply readable for the rest of this handler.
        m_reply = nullptr;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError) {
            fail(reply->errorString());
            return;
        }
        // A reply that carries no HTTP status gives 0 here and is judged by its error alone.
        if (status != 0 && (status < 200 || status > 299)) {
            fail(QStringLiteral("HTTP status %1").arg(status));
            return;
        }
        finishEntry(reply->readAll());
    });
}

void LoaderQueue::finishEntry(QByteArray bytes)
{
    Entry &e = *m_entries[size_t(m_current)];
    if (e.kind == Kind::Text) {
        e.bytes = std::move(bytes);
        entryDone();
        return;
    }
    openEntry(std::move(bytes));
}

// Opens the bytes on a pool thread. The Opening is shared by the job and the queue, so either may
// let go first. The promise carries no value: it only brings the news of the end back to the
// queue's thread through the watcher.
void LoaderQueue::openEntry(QByteArray bytes)
{
    auto opening = std::make_shared<Opening>();
    opening->kind = m_entries[size_t(m_current)]->kind;
    m_opening = opening;
    auto promise = std::make_shared<QPromise<void>>();
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, opening] {
        watcher->deleteLater();
        // After a release m_opening is empty or belongs to a newer entry, and this result is
        // ignored.
        if (opening == m_opening)
            opened(opening);
    });
    watcher->setFuture(promise->future());
    QThreadPool *pool = m_openPool ? m_openPool : QThreadPool::globalInstance();
    // The job captures copies and never the queue itself, which may be gone by the time it runs.
    // The movie factory is therefore called off the queue's thread.
    pool->start([promise, opening, bytes = std::move(bytes), movies = m_movies, home = thread()] {
        promise->start();
        std::shared_ptr<Mp3Source> audio;
        std::unique_ptr<Movie> movie;
        QString error;
        if (opening->kind == Kind::Audio) {
            audio = Mp3Source::load(bytes, &error);
            if (!audio && error.isEmpty())
                error = QStringLiteral("no MP3 audio");
        } else {
            movie = movies ? movies(bytes, &error) : nullptr;
            if (!movie && error.isEmpty())
                error = QStringLiteral("not a movie");
            if (movie)
                movie->stop();
        }
        {
            // Checking the flag and handing over under one lock leaves no gap in which release()
            // could miss the movie. An object can only be moved to another thread from the one it
            // lives in, so the move happens here.
            std::lock_guard hold(opening->lock);
            if (opening->abandoned) {
                movie.reset();
            } else {
                if (movie)
                    movie->moveToThread(home);
                opening->movie = std::move(movie);
                opening->audio = std::move(audio);
                opening->error = error;
                // The narration reads the bytes it was opened on; the entry keeps them too.
                if (opening->audio)
                    opening->bytes = bytes;
            }
        }
        // Comes after the hand-over, so opened() finds the results in place.
        promise->finish();
    });
}

void LoaderQueue::opened(const std::shared_ptr<Opening> &opening)
{
    // Reset first, so a release() reached through fail() or a listener has no opening left to
    // abandon.
    m_opening.reset();
    std::unique_lock hold(opening->lock);
    Entry &e = *m_entries[size_t(m_current)];
    if (!opening->audio && !opening->movie) {
        const QString error = opening->error;
        // Unlocked before fail(), and likewise before entryDone() below, since both raise signals
        // and run listeners' code.
        hold.unlock();
        fail(error);
        return;
    }
    if (opening->audio) {
        e.audio = std::move(opening->audio);
        e.bytes = std::move(opening->bytes);
    }
    e.movie = std::move(opening->movie);
    hold.unlock();
    entryDone();
}

void LoaderQueue::abandonOpening()
{
    if (!m_opening)
        return;
    // Declared outside the locked block, so a movie taken back is destroyed after the lock is
    // free. If the job has not handed over yet, this stays empty and the job drops its own movie.
    std::unique_ptr<Movie> movie;
    {
        std::lock_guard hold(m_opening->lock);
        m_opening->abandoned = true;
        // Already handed over to this thread: it goes here.
        movie = std::move(m_opening->movie);
        m_opening->audio.reset();
    }
    m_opening.reset();
}

void LoaderQueue::entryDone()
{
    Entry &e = *m_entries[size_t(m_current)];
    // The entry now counts as a whole, so its fraction must be zeroed before progress() is asked;
    // otherwise a finished download would count twice, giving 2/4 instead of 1/4 for the first of
    // four.
    e.done = true;
    Logger::log(this, "loaded", e.name);
    m_currentFraction = 0;
    Q_EMIT progressChanged(progress());
    loadNext();
}

void LoaderQueue::fail(const QString &error)
{
    // Copied before release() destroys the entry, because the signal still needs it. Listeners of
    // failed() find the queue already empty.
    const QString name =
        m_current >= 0 && m_current < int(m_entries.size()) ? m_entries[size_t(m_current)]->name : QString();
    Logger::log(this, "error", name, error);
    release();
    Q_EMIT failed(name, error);
}
