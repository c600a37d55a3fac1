#pragma once

#include "lesson/lessondocument.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <stop_token>

class QThreadPool;

// Reads a lesson document away from the GUI thread: the descramble, the Base64 decode and the
// parse of a 30 MB transport text take seconds, in which the window must keep drawing and
// answering. The work runs on a pool thread; finished() comes back on the owner's thread.
// Deleting the load (or cancel()) abandons it: the thread stops at its next action and what it
// read is dropped, so no result ever reaches an owner that is gone.
class DocumentLoad : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        LessonDocument document; // at speed 1
        QHash<QString, int> firstById;
        QList<double> steps;
    };

    // pool: where the work runs; the global pool when none is given.
    explicit DocumentLoad(QThreadPool *pool = nullptr, QObject *parent = nullptr);
    ~DocumentLoad() override;

    void start(const QByteArray &transport, const QString &key);
    void cancel();
    bool isRunning() const { return m_running; }
    // The read document, once finished() has come.
    Result takeResult();

    // The whole read, as the pool thread does it.
    static Result read(const QByteArray &transport, const QString &key, const std::stop_token &stop = {});

Q_SIGNALS:
    void finished();

private:
    void onFinished();

    QThreadPool *m_pool;
    QFutureWatcher<Result> m_watcher;
    std::stop_source m_stop;
    Result m_result;
    bool m_running = false;
};
