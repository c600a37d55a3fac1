#pragma once

#include "download/downloaderror.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class StreamToFile;

// Fetches one file to a full file path (for example inside the cache folder), bypassing the
// network cache, with an optional size check: an expected size other than -1 must match the byte
// count exactly. A failed or cancelled transfer leaves nothing under the target's name.
class FileDownloader : public QObject
{
    Q_OBJECT
public:
    FileDownloader(QNetworkAccessManager *network, const QString &address, const QString &file,
                   qint64 expectedSize = -1, QObject *parent = nullptr);
    ~FileDownloader() override;

    QString address() const { return m_address; }
    QString file() const { return m_file; }
    qint64 expectedSize() const { return m_expected; }
    bool isRunning() const;
    qint64 bytesWritten() const;

    void startDownload();
    // Stops the transfer; a running one's partial data is deleted, a finished file is kept.
    void dispose();
    // Why the last transfer failed (None until one has).
    DownloadError error() const { return m_error; }

Q_SIGNALS:
    void complete(const QString &file);
    void ioError(const QString &file, DownloadError reason);

private:
    QNetworkAccessManager *m_network;
    QString m_address;
    QString m_file;
    qint64 m_expected;
    StreamToFile *m_stream = nullptr;
    DownloadError m_error = DownloadError::None;
};
