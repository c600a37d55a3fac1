/*
 * Turns the addresses of one lesson into a loader queue and passes its progress and outcome on to
 * the view. setData() builds the queue, startLoad() runs it, and it ends in onComplete() or
 * onFailed(). The movie list and the queue are tied by position: entry i is queued under the name
 * i. Its swf pointer is borrowed from the queue, so it is set only after completion and cleared
 * when the queue lets its movies go.
 */
#include "lumtamirovideoplayer.h"

#include "config/logger.h"
#include "config/texts.h"
#include "lessondocument.h"
#include "net/records.h"
#include "net/webaddress.h"
#include "store/storedname.h"

#include <QDir>

LumTamiroVideoPlayer::LumTamiroVideoPlayer(QNetworkAccessManager *network, const QString &storageFolder,
                                           LoaderQueue::MovieFactory movies, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_storageFolder(storageFolder)
    , m_movieFactory(std::move(movies))
{}

LumTamiroVideoPlayer::~LumTamiroVideoPlayer() = default;

void LumTamiroVideoPlayer::setData(const QuestionRecord &record)
{
    setData(record.video.value_or(QString()), record.audio.value_or(QString()),
            record.swf.value_or(QString()), record.status);
}

void LumTamiroVideoPlayer::setData(const QString &video, const QString &audio, const QString &swf,
                                   bool stored)
{
    if (m_queue)
        m_queue->release();
    m_queue = std::make_unique<LoaderQueue>(QStringLiteral("mainQueue"), m_network, m_movieFactory);
    connect(m_queue.get(), &LoaderQueue::progressChanged, this, &LumTamiroVideoPlayer::setProgress);
    connect(m_queue.get(), &LoaderQueue::completed, this, &LumTamiroVideoPlayer::onComplete);
    connect(m_queue.get(), &LoaderQueue::failed, this, &LumTamiroVideoPlayer::onFailed);

    m_queue->append(QStringLiteral("xml"), sourceFor(video, stored), LoaderQueue::Kind::Text);
    m_queue->append(QStringLiteral("mp3"), sourceFor(audio, stored), LoaderQueue::Kind::Audio);
    m_movies = movieListFromField(swf);
    // Two movies give the queue "xml", "mp3", "0" and "1", each worth a quarter of the progress.
    for (qsizetype i = 0; i < m_movies.size(); ++i)
        m_queue->append(QString::number(i), sourceFor(m_movies.at(i).url, stored), LoaderQueue::Kind::Movie);
    setProgress(0);
    // Loading is shown from here on, even before startLoad() is called.
    setLoading(true);
    Logger::log(this, "setData", stored ? "stored" : "remote", int(m_movies.size()));
}

void LumTamiroVideoPlayer::startLoad()
{
    if (m_queue)
        m_queue->start();
}

// Detaches from the queue before releasing it, then clears the movie pointers that would dangle.
// Calling it twice does no more than calling it once.
void LumTamiroVideoPlayer::dispose()
{
    setLoading(false);
    if (m_queue) {
        m_queue->disconnect(this);
        m_queue->release();
        m_queue.reset();
    }
    for (MovieEntry &e : m_movies)
        e.swf = nullptr;
}

QUrl LumTamiroVideoPlayer::sourceFor(const QString &address, bool stored) const
{
    if (!stored) {
        // Only web addresses: an address of the service must not make the app read its own files.
        return WebAddress::from(address);
    }
    const QString name = storedFileName(address);
    // An empty folder would make QDir resolve the name against the working directory. The invalid
    // URL returned instead makes the queue fail with "no address".
    if (name.isEmpty() || m_storageFolder.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(m_storageFolder).filePath(name));
}

void LumTamiroVideoPlayer::fillMovies(QList<MovieEntry> &movies, const LoaderQueue &queue)
{
    for (qsizetype i = 0; i < movies.size(); ++i)
        movies[i].swf = queue.movie(QString::number(i));
}

void LumTamiroVideoPlayer::onComplete()
{
    // Done before the panel factory runs, because the factory receives this list.
    fillMovies(m_movies, *m_queue);
    // The factory runs at most once per player; without one, ready() is still raised.
    if (!m_panelCreated && m_panelFactory) {
        m_panelFactory(m_queue.get(), m_movies);
        m_panelCreated = true;
    }
    setLoading(false);
    Logger::log(this, "ready");
    Q_EMIT ready();
}

void LumTamiroVideoPlayer::onFailed(const QString &name, const QString &error)
{
    Logger::log(this, "load failed", name, error);
    // These movies were destroyed with the queue's entries, before the signal arrived.
    for (MovieEntry &e : m_movies)
        e.swf = nullptr;
    // The queue has released what it loaded already.
    setLoading(false);
    // The alert first: whoever follows close() may tear this player and its signals down at once.
    Q_EMIT alert(Texts::ALERT_ERROR);
    Q_EMIT close();
}

void LumTamiroVideoPlayer::setProgress(double p)
{
    // Repeated values raise no signal, so setData() announces 0 only when the bar stood elsewhere.
    if (p == m_progress)
        return;
    m_progress = p;
    Q_EMIT progressChanged(p);
}

void LumTamiroVideoPlayer::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged(loading);
}
