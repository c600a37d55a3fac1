#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

class FileDownloader;
class QNetworkAccessManager;

// The core of an image control that keeps a copy of a remote image in the cache folder, so that an
// image is downloaded once across runs. The view shows `placeholder` until the image at `source`
// has loaded (and instead of it when `source` is empty); the view's own image status is the
// "complete" / "ioError" of the loaded file.
class ImageLoaderWithCache : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(QUrl placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    // False after unload(): nothing at all is shown.
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY showsPlaceholderChanged)
public:
    explicit ImageLoaderWithCache(QNetworkAccessManager *network, const QUrl &placeholder = {},
                                  QObject *parent = nullptr);
    ~ImageLoaderWithCache() override;

    // The cache folder: the platform's cache location, then "tamiro".
    static QString cacheFolder();
    // The cache file of an address: its sanitised last segment in the cache folder, or a null
    // QString when the address names no file. Two addresses with the same last segment share it.
    static QString cacheFile(const QString &url);
    // A record's size field as an expected size: a number, or a text holding one; a missing or
    // unreadable value counts as -1 (no check) so that the image still shows.
    static qint64 expectedSize(const QVariant &field);

    QUrl source() const { return m_source; }
    QUrl placeholder() const { return m_placeholder; }
    void setPlaceholder(const QUrl &placeholder);
    bool downloading() const { return m_download != nullptr; }
    bool showsPlaceholder() const { return m_showsPlaceholder; }

    // Shows the image of url, from the cache when the cached copy fits the expected size.
    Q_INVOKABLE void loadAndCheckCache(const QString &url = QString(), qint64 expectedSize = -1);
    // Cancels a running download and shows nothing.
    Q_INVOKABLE void unload();
    // Cancels a running download (its partial data is deleted by the downloader).
    Q_INVOKABLE void clearDownloader();

Q_SIGNALS:
    void sourceChanged();
    void placeholderChanged();
    void downloadingChanged();
    void showsPlaceholderChanged();
    // A download completed and its file is now the source.
    void cacheDownloaded();

private:
    void setSource(const QUrl &source);
    void setShowsPlaceholder(bool shows);

    QNetworkAccessManager *m_network;
    QUrl m_placeholder;
    QUrl m_source;
    bool m_showsPlaceholder = true;
    FileDownloader *m_download = nullptr;
};
