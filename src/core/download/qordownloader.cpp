/*
 * Fetches a file in one or more tries, each with a fresh StreamToFile. The stream's finished
 * signal leads either to complete() or to tryFailed(), which reports ioError() or starts the pause
 * timer that calls tryOnce() again. A stream and a pause are not active together, and dispose()
 * ends whichever is there.
 */
#include "download/qordownloader.h"

#include "config/logger.h"
#include "store/filemanager.h"

#include <QUrl>

QORDownloader::QORDownloader(QNetworkAccessManager *network, const QString &address, const QString &fileName,
                             QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_address(address)
    , m_fileName(fileName)
{}

QORDownloader::~QORDownloader()
{
    dispose();
}

void QORDownloader::startDownload()
{
    dispose();
    m_error = DownloadError::None;
    m_tries = 0;
    m_fetched = 0;
    tryOnce();
}

void QORDownloader::tryOnce()
{
    ++m_tries;
    m_stream = new StreamToFile(m_network, this);
    m_stream->setStallTimeout(m_policy.stallMs, m_policy.timers);
    m_stream->setVolume(m_volume);
    connect(m_stream, &StreamToFile::progress, this, [this](qint64 written, qint64 total) {
        m_have = written;
        m_total = total;
        Q_EMIT bytesLeftChanged(bytesLeft());
    });
    connect(m_stream, &StreamToFile::finished, this, [this](bool ok) {
        // The reason and the byte counts are read before releaseStream(), which clears m_stream.
        // The release comes before the signals, so a slot may call startDownload() or dispose()
        // without meeting the old stream.
        const DownloadError reason = m_stream->error();
        m_fetched += m_stream->bytesReceived();
        if (m_stream->resumedFrom() > 0)
            Logger::log(this, "resumed", m_fileName, m_stream->resumedFrom());
        releaseStream();
        if (ok) {
            m_error = DownloadError::None;
            Logger::log(this, "complete", m_fileName);
            Q_EMIT complete();
        } else {
            tryFailed(reason);
        }
    });
    // A name that is a folder (empty file part) or refused resolves to nothing and fails.
    QString target = FileManager::resolve(m_fileName);
    if (m_fileName.isEmpty() || m_fileName.endsWith(QLatin1Char('/')))
        target.clear();
    m_stream->startResumable(QUrl(m_address), target);
}

void QORDownloader::tryFailed(DownloadError reason)
{
    m_error = reason;
    Logger::log(this, "ioError", m_fileName, downloadErrorText(reason), m_tries);
    // With three pauses in the policy, failures of tries 1 to 3 wait for pauses 0 to 2 and a
    // failure of try 4 is final. The same bound keeps the index m_tries - 1 below inside the list;
    // an empty list means a single try.
    if (!downloadErrorTransient(reason) || m_tries > m_policy.pausesMs.size()) {
        Q_EMIT ioError(reason);
        return;
    }
    // Made once and reused, so the timeout is connected once and each pause leads to a single new
    // try.
    if (!m_pause) {
        m_pause = makeDownloadTimer(m_policy.timers, this);
        connect(m_pause, &DownloadTimer::timeout, this, [this] {
            setWaiting(false);
            tryOnce();
        });
    }
    setWaiting(true);
    m_pause->start(m_policy.pausesMs.at(m_tries - 1));
}

void QORDownloader::setWaiting(bool waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    Q_EMIT waitingChanged(waiting);
}

void QORDownloader::releaseStream()
{
    if (!m_stream)
        return;
    // Disconnected first, so nothing the old stream still emits reaches this object. It is deleted
    // later because this can run inside the stream's own finished signal.
    m_stream->disconnect(this);
    m_stream->abort();
    m_stream->deleteLater();
    m_stream = nullptr;
}

void QORDownloader::dispose()
{
    if (m_pause)
        m_pause->stop();
    setWaiting(false);
    releaseStream();
}
