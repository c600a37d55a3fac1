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
    m_file.setFileName(target);
    if (!source.isValid() || target.isEmpty() || !m_file.open(QIODevice::WriteOnly)) {
        // Report after the caller's own start() has returned, as a network failure would be.
        QTimer::singleShot(0, this, [this]() {
            if (m_running)
                fail();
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
    const bool transportOk = m_reply->error() == QNetworkReply::NoError;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        m_announced = length.toLongLong();
    // A decoded compressed body has another length than the one announced on the wire.
    if (m_reply->hasRawHeader("Content-Encoding"))
        m_announced = -1;
    releaseReply();
    const bool shortBody = m_announced >= 0 && m_written != m_announced;
    const bool wrongSize = m_expected >= 0 && m_written != m_expected;
    if (!transportOk || m_writeFailed || shortBody || wrongSize) {
        fail();
        return;
    }
    m_running = false;
    if (!m_file.commit()) {
        Q_EMIT finished(false);
        return;
    }
    Q_EMIT finished(true);
}

void StreamToFile::fail()
{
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
