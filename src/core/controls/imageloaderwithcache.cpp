/*
 * Resolves an image address to a file in the cache folder and publishes that file as the source. A
 * fitting copy is used at once; otherwise a FileDownloader fetches it, and its completion sets the
 * source. m_download is set only while a download is current, and clearDownloader() is the one
 * place that gives it up.
 */
#include "controls/imageloaderwithcache.h"

#include "download/filedownloader.h"
#include "net/webaddress.h"
#include "store/storedname.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

ImageLoaderWithCache::ImageLoaderWithCache(QNetworkAccessManager *network, const QUrl &placeholder,
                                           QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_placeholder(placeholder)
{}

ImageLoaderWithCache::~ImageLoaderWithCache()
{
    clearDownloader();
}

QString ImageLoaderWithCache::cacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("tamiro"));
}

QString ImageLoaderWithCache::cacheFile(const QString &url)
{
    const QString name = storedFileName(url);
    if (name.isNull())
        return {};
    return QDir(cacheFolder()).filePath(name);
}

qint64 ImageLoaderWithCache::expectedSize(const QVariant &field)
{
    double d = 0;
    bool ok = false;
    switch (field.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        d = field.toDouble(&ok);
        break;
    case QMetaType::QString:
        d = field.toString().trimmed().toDouble(&ok);
        break;
    default:
        return -1;
    }
    // The negated comparison also rejects NaN, and the upper limit keeps the conversion to qint64
    // in range. "2048.7" gives 2048, "-5" gives -1.
    if (!ok || !(d >= 0) || d > 9e15)
        return -1;
    return qint64(d);
}

void ImageLoaderWithCache::setPlaceholder(const QUrl &placeholder)
{
    if (placeholder == m_placeholder)
        return;
    m_placeholder = placeholder;
    Q_EMIT placeholderChanged();
}

void ImageLoaderWithCache::loadAndCheckCache(const QString &url, qint64 expectedSize)
{
    // Clearing first makes even the same cached file count as a change in setSource() below.
    setSource({});
    setShowsPlaceholder(true);
    if (!WebAddress::isWeb(url))
        return; // also no copy of a local file into the cache
    const QString file = cacheFile(url);
    if (file.isEmpty())
        return;
    QFileInfo info(file);
    if (info.exists() && expectedSize != -1 && info.size() != expectedSize)
        QFile::remove(file); // a stale copy that cannot be removed is shown unchanged
    // Asks the file system again, because info may still hold the state from before the removal.
    if (QFileInfo::exists(file)) {
        clearDownloader();
        setSource(QUrl::fromLocalFile(file));
        return;
    }
    clearDownloader();
    QDir().mkpath(cacheFolder());
    m_download = new FileDownloader(m_network, url, file, expectedSize, this);
    connect(m_download, &FileDownloader::complete, this, [this](const QString &done) {
        clearDownloader();
        setSource(QUrl::fromLocalFile(done));
        Q_EMIT cacheDownloaded();
    });
    connect(m_download, &FileDownloader::ioError, this, [this]() { clearDownloader(); });
    Q_EMIT downloadingChanged();
    // Started last, so that even an immediate completion or failure finds its handlers connected.
    m_download->startDownload();
}

void ImageLoaderWithCache::unload()
{
    clearDownloader();
    setSource({});
    setShowsPlaceholder(false);
}

void ImageLoaderWithCache::setShowsPlaceholder(bool shows)
{
    if (shows == m_showsPlaceholder)
        return;
    m_showsPlaceholder = shows;
    Q_EMIT showsPlaceholderChanged();
}

void ImageLoaderWithCache::clearDownloader()
{
    if (!m_download)
        return;
    FileDownloader *download = m_download;
    // Reset before the signal below, so listeners already read downloading() as false.
    m_download = nullptr;
    // Disconnected before dispose(), so that nothing it emits comes back here.
    download->disconnect(this);
    download->dispose();
    // This can run inside the downloader's own signal, where a direct delete would destroy the
    // sender while it is still emitting.
    download->deleteLater();
    Q_EMIT downloadingChanged();
}

void ImageLoaderWithCache::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
}
