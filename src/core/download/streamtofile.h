#pragma once

#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One streaming GET written to disk as it arrives. The bytes go to a temporary file beside the
// target, which replaces the target only when the transfer is complete, so no file under the
// target's name is ever half-written. A body shorter than its Content-Length is a failure.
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
    // Stops the transfer and discards what was written. Nothing is reported afterwards.
    void abort();

    bool isRunning() const { return m_running; }
    qint64 bytesWritten() const { return m_written; }
    // The size the server announced, or -1.
    qint64 announcedSize() const { return m_announced; }
    // Set when the body did not match the expected size given to setExpectedSize (checked before
    // the temporary file is committed).
    void setExpectedSize(qint64 size) { m_expected = size; }

Q_SIGNALS:
    void finished(bool ok);

private:
    void onReadyRead();
    void onFinished();
    void fail();
    void discard();
    void releaseReply();

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QSaveFile m_file;
    qint64 m_written = 0;
    qint64 m_announced = -1;
    qint64 m_expected = -1;
    bool m_running = false;
    bool m_writeFailed = false;
};
