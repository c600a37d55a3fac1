#pragma once

#include "download/downloaderror.h"
#include "download/downloadpolicy.h"
#include "download/streamtofile.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;

// Fetches one lesson file into the private storage under its stored name (for example
// "qor/kisa.mp3"), for the download panel. The file appears under that name only once it is
// complete and as long as its Content-Length; a failed transfer keeps an earlier file of that name.
//
// A transfer that breaks for a transient reason (the way, a stall, a busy server) keeps its bytes
// in the partial-files folder and is tried again after each pause of the policy, asking only for
// the rest; while it waits for the next try, waiting() is true.
class QORDownloader : public QObject
{
    Q_OBJECT
public:
    QORDownloader(QNetworkAccessManager *network, const QString &address, const QString &fileName,
                  QObject *parent = nullptr);
    ~QORDownloader() override;

    QString address() const { return m_address; }
    // The stored name given at creation, relative to the private storage.
    QString fileName() const { return m_fileName; }

    void setPolicy(const DownloadPolicy &policy) { m_policy = policy; }
    void setVolume(const StorageVolume &volume) { m_volume = volume; }

    // Starts the transfer; an empty stored name fails at once (ioError from the event loop).
    void startDownload();
    // Stops a running transfer or a pending retry; deletes no stored file. Safe to call more than once.
    void dispose();

    // Why the last transfer failed (None until one has).
    DownloadError error() const { return m_error; }
    bool waiting() const { return m_waiting; }
    int tries() const { return m_tries; }
    // Bytes taken from the network over every try.
    qint64 bytesFetched() const { return m_fetched; }
    // Bytes still to come for the file, or -1 while its length is unknown.
    qint64 bytesLeft() const { return m_total < 0 ? -1 : qMax<qint64>(0, m_total - m_have); }

Q_SIGNALS:
    void complete();
    void ioError(DownloadError reason);
    void waitingChanged(bool waiting);
    void bytesLeftChanged(qint64 bytesLeft);

private:
    void tryOnce();
    void tryFailed(DownloadError reason);
    void setWaiting(bool waiting);
    void releaseStream();

    QNetworkAccessManager *m_network;
    QString m_address;
    QString m_fileName;
    DownloadPolicy m_policy;
    StorageVolume m_volume;
    StreamToFile *m_stream = nullptr;
    DownloadTimer *m_pause = nullptr;
    DownloadError m_error = DownloadError::None;
    int m_tries = 0;
    bool m_waiting = false;
    qint64 m_fetched = 0;
    qint64 m_have = 0;
    qint64 m_total = -1;
};
