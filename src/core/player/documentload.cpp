/*
 * Runs read on a pool thread and brings its result back through a future watcher. start first
 * cancels the previous run; onFinished stores the result and signals, and takeResult hands it
 * over. The task sees only the promise, its inputs and a stop token, while m_running and m_result
 * stay with the owner's side.
 */
#include "documentload.h"

#include "lesson/lessonsteps.h"
#include "player/lessonsync.h"

#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <utility>

DocumentLoad::DocumentLoad(QThreadPool *pool, QObject *parent)
    : QObject(parent)
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &DocumentLoad::onFinished);
}

DocumentLoad::~DocumentLoad()
{
    cancel();
}

DocumentLoad::Result DocumentLoad::read(const QByteArray &transport, const QString &key,
                                        const std::stop_token &stop)
{
    Result r;
    r.document = LessonDocument::fromTransport(transport, key, 1, stop);
    if (stop.stop_requested())
        return r;
    // The order never changes, so the add targets and the steps are found once, here too.
    r.firstById = LessonSync::firstByName(r.document.actions);
    r.steps = LessonSteps::starts(r.document.actions);
    return r;
}

void DocumentLoad::start(const QByteArray &transport, const QString &key)
{
    cancel();
    // A stop request cannot be taken back, so each run needs a new source; the old task keeps its
    // own token.
    m_stop = std::stop_source();
    m_running = true;
    // The promise is shared with the task: whichever side lets go last ends it.
    auto promise = std::make_shared<QPromise<Result>>();
    m_watcher.setFuture(promise->future());
    // The task captures copies and not this, so it may outlive the object.
    m_pool->start([promise, transport, key, stop = m_stop.get_token()] {
        promise->start();
        if (!stop.stop_requested()) {
            Result r = read(transport, key, stop);
            // A stopped read returns a partial result, which must not be delivered.
            if (!stop.stop_requested())
                promise->addResult(std::move(r));
        }
        promise->finish();
    });
}

void DocumentLoad::cancel()
{
    if (!m_running)
        return;
    // Cleared first, so that a finish still on its way is ignored in onFinished.
    m_running = false;
    m_stop.request_stop();
    m_watcher.cancel();
}

DocumentLoad::Result DocumentLoad::takeResult()
{
    // Leaves an empty Result behind, so a second call gives an empty document.
    return std::exchange(m_result, Result());
}

void DocumentLoad::onFinished()
{
    if (!m_running)
        return;
    const QFuture<Result> future = m_watcher.future();
    if (future.resultCount() == 0)
        return;
    // Cleared before the signal, so a slot may call start() again.
    m_running = false;
    m_result = future.result();
    Q_EMIT finished();
}
