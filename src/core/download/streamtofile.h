#pragma once

#include "download/downloaderror.h"
#include "download/downloadtimer.h"
#include "download/partialfiles.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The disk side of a transfer. Tests play a full disk through it.
struct StorageVolume
{
    std::function<qint64(QIODevice &device, const QByteArray &bytes)> write; // empty: device.write
    std::function<qint64(const QString &path)> freeBytes;                    // empty: QStorageInfo
};

// One streaming GET written to disk as it arrives. The target's name is written only once the
// transfer is complete, so no file under it is ever half-written; a body that is not as long as its
// Content-Length is a failure.
//
// Plain transfers write a temporary file beside the target. Resumable ones write the entry of the
// partial-files folder and keep it when the transfer breaks, with the validator of the first reply:
// the next start asks for the rest (Range with If-Range), appends a 206 reply whose validator still
// matches, and starts over on a 200.
class StreamToFile : public QObject
{
    Q_OBJECT
public:
    enum class Cache { Default, Bypass };

    StreamToFile(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~StreamToFile() override;

    // Starts the transfer into target (an absolute path). Failures to open are reported through
    // finished(false) from the event loop, never re-entrantly.
    void start(const QUrl &source, const QString &target, Cache cache);
    // The same, through the partial-files entry of the source address.
    void startResumable(const QUrl &source, const QString &target);
    // Stops the transfer. A plain one's bytes are discarded; a resumable one's stay for the next
    // start. Nothing is reported afterwards.
    void abort();

    // A transfer with no byte for ms fails as stalled (0: never).
    void setStallTimeout(int ms, const DownloadTimers &timers = {});
    void setVolume(const StorageVolume &volume) { m_volume = volume; }

    bool isRunning() const { return m_running; }
    // Why the last transfer failed; None while running and after a success.
    DownloadError error() const { return m_error; }
    // Bytes of the body written so far, including those of a resumed partial file.
    qint64 bytesWritten() const { return m_offset + m_written; }
    // Bytes this transfer took from the network.
    qint64 bytesReceived() const { return m_written; }
    // The bytes a resumed transfer started from (0 when it started over).
    qint64 resumedFrom() const { return m_offset; }
    // The whole file's length as the server announced it, or -1.
    qint64 announcedSize() const { return m_announced; }
    // Set when the body did not match the expected size given to setExpectedSize (checked before
    // the temporary file is committed).
    void setExpectedSize(qint64 size) { m_expected = size; }

Q_SIGNALS:
    void finished(bool ok);
    void progress(qint64 written, qint64 total);

private:
    void begin(const QUrl &source, Cache cache, qint64 offset, const QString &validator);
    bool onHeaders();
    void onReadyRead();
    void onFinished();
    void onStalled();
    bool writeChunk(const QByteArray &chunk);
    bool commitResumable();
    void fail(DownloadError error);
    void failLater(DownloadError error);
    void discard();
    void releaseReply();
    QIODevice &sink();

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QSaveFile m_file;
    QFile m_part;
    bool m_resumable = false;
    PartialFiles::Entry m_entry;
    PartialFiles::Meta m_meta;
    QString m_target;
    StorageVolume m_volume;
    DownloadTimer *m_stall = nullptr;
    int m_stallMs = 0;
    bool m_headersSeen = false;
    qint64 m_offset = 0;
    qint64 m_written = 0;
    qint64 m_announced = -1;
    qint64 m_expected = -1;
    DownloadError m_error = DownloadError::None;
    bool m_running = false;
};
