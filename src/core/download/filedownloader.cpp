/*
 * Runs one transfer at a time through a StreamToFile made afresh by each startDownload(), and
 * turns its finished signal into complete or ioError. The error is stored before either goes out.
 * The ended stream is kept until the next start or dispose(), so bytesWritten() still answers
 * afterwards.
 */
#include "download/filedownloader.h"

#include "config/logger.h"
#include "download/streamtofile.h"

#include <QUrl>

FileDownloader::FileDownloader(QNetworkAccessManager *network, const QString &address, const QString &file,
                               qint64 expectedSize, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_address(address)
    , m_file(file)
    , m_expected(expectedSize)
{}

FileDownloader::~FileDownloader()
{
    dispose();
}

bool FileDownloader::isRunning() const
{
    return m_stream && m_stream->isRunning();
}

qint64 FileDownloader::bytesWritten() const
{
    return m_stream ? m_stream->bytesWritten() : 0;
}

void FileDownloader::startDownload()
{
    // A second call drops the transfer under way without a signal and starts over.
    dispose();
    m_stream = new StreamToFile(m_network, this);
    m_stream->setExpectedSize(m_expected);
    m_error = DownloadError::None;
    connect(m_stream, &StreamToFile::finished, this, [this](bool ok) {
        m_error = m_stream->error();
        if (ok) {
            Logger::log(this, "complete", m_address);
            Q_EMIT complete(m_file);
        } else {
            Logger::log(this, "ioError", m_address, downloadErrorText(m_error));
            Q_EMIT ioError(m_file, m_error);
        }
    });
    m_stream->start(QUrl(m_address), m_file, StreamToFile::Cache::Bypass);
}

void FileDownloader::dispose()
{
    if (!m_stream)
        return;
    // Disconnected first, so the abort cannot be reported as an ioError. The stream is deleted
    // later because a slot of complete or ioError may call this while the stream is still
    // emitting.
    m_stream->disconnect(this);
    m_stream->abort();
    m_stream->deleteLater();
    m_stream = nullptr;
}
