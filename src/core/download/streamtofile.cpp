#include "download/streamtofile.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

StreamToFile::StreamToFile(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{}

StreamToFile::~StreamToFile()
{
    releaseReply();
    discard();
}

void StreamToFile::start(const QUrl &source, const QString &target, Cache cache)
{
    m_running = true;
    m_written = 0;
    m_announced = -1;
    m_writeFailed = false;
    m_error = DownloadError::None;
    m_file.setFileName(target);
    const DownloadError early = !source.isValid() || target.isEmpty() ? DownloadError::NoFileName
                                : !m_file.open(QIODevice::WriteOnly)  ? DownloadError::Storage
                                                                      : DownloadError::None;
    if (early != DownloadError::None) {
        // Report after the caller's own start() has returned, as a network failure would be.
        QTimer::singleShot(0, this, [this, early]() {
            if (m_running)
                fail(early);
        });
        return;
    }
    QNetworkRequest request(source);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, cache == Cache::Bypass
                                                                         ? QNetworkRequest::AlwaysNetwork
                                                                         : QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, cache == Cache::Bypass ? false : true);
    m_reply = m_network->get(request);
    // Bounded: a fast sender waits for the disk instead of filling memory.
    m_reply->setReadBufferSize(256 * 1024);
    connect(m_reply, &QIODevice::readyRead, this, &StreamToFile::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &StreamToFile::onFinished);
}

void StreamToFile::abort()
{
    m_running = false;
    releaseReply();
    discard();
}

void StreamToFile::discard()
{
    // commit() after cancelWriting() removes the temporary file and leaves the target alone.
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    m_file.commit();
}

void StreamToFile::onReadyRead()
{
    if (!m_reply || !m_running)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty() || m_writeFailed)
        return;
    if (m_file.write(chunk) != chunk.size())
        m_writeFailed = true;
    else
        m_written += chunk.size();
}

void StreamToFile::onFinished()
{
    if (!m_reply || !m_running)
        return;
    onReadyRead();
    const QNetworkReply::NetworkError transport = m_reply->error();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        m_announced = length.toLongLong();
    // A decoded compressed body has another length than the one announced on the wire.
    if (m_reply->hasRawHeader("Content-Encoding"))
        m_announced = -1;
    releaseReply();
    DownloadError error = DownloadError::None;
    if (m_writeFailed)
        error = DownloadError::Storage;
    else if (status >= 500)
        error = DownloadError::ServerBusy;
    else if (status >= 400)
        error = DownloadError::ServerStatus;
    else if (transport != QNetworkReply::NoError)
        error = DownloadError::Connection;
    else if (m_announced >= 0 && m_written != m_announced)
        error = DownloadError::ShortBody;
    else if (m_expected >= 0 && m_written != m_expected)
        error = DownloadError::WrongSize;
    if (error != DownloadError::None) {
        fail(error);
        return;
    }
    m_running = false;
    if (!m_file.commit()) {
        m_error = DownloadError::Storage;
        Q_EMIT finished(false);
        return;
    }
    Q_EMIT finished(true);
}

void StreamToFile::fail(DownloadError error)
{
    m_error = error;
    m_running = false;
    releaseReply();
    discard();
    Q_EMIT finished(false);
}

void StreamToFile::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}
