#include "download/qordownloader.h"

#include "config/logger.h"
#include "download/streamtofile.h"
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
    m_stream = new StreamToFile(m_network, this);
    connect(m_stream, &StreamToFile::finished, this, [this](bool ok) {
        Logger::log(this, ok ? "complete" : "ioError", m_fileName);
        if (ok)
            Q_EMIT complete();
        else
            Q_EMIT ioError();
    });
    // A name that is a folder (empty file part) or refused resolves to nothing and fails.
    QString target = FileManager::resolve(m_fileName);
    if (m_fileName.isEmpty() || m_fileName.endsWith(QLatin1Char('/')))
        target.clear();
    m_stream->start(QUrl(m_address), target, StreamToFile::Cache::Default);
}

void QORDownloader::dispose()
{
    if (!m_stream)
        return;
    m_stream->disconnect(this);
    m_stream->abort();
    m_stream->deleteLater();
    m_stream = nullptr;
}
