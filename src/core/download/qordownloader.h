#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class StreamToFile;

// Fetches one lesson file into the private storage under its stored name (for example
// "qor/kisa.mp3"), for the download panel. The file appears under that name only once it is
// complete; a failed transfer leaves no partial file and keeps an earlier file of the same name.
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

    // Starts the transfer; an empty stored name fails at once (ioError from the event loop).
    void startDownload();
    // Stops a running transfer; deletes no stored file. Safe to call more than once.
    void dispose();

Q_SIGNALS:
    void complete();
    void ioError();

private:
    QNetworkAccessManager *m_network;
    QString m_address;
    QString m_fileName;
    StreamToFile *m_stream = nullptr;
};
