#pragma once

#include "download/downloaderror.h"
#include "download/downloadpolicy.h"
#include "download/streamtofile.h"
#include "store/qordatabase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class QNetworkAccessManager;
class QORDownloader;

// Downloads a batch of drawn lessons for offline use, one lesson after the other and one file after
// the other, and records each finished lesson in the offline table with the tree path. Questions of
// other kinds are skipped. A lesson whose file fails leaves no files and the batch goes on with the
// next one; failedNames() tells which failed. Only a full disk, a lost connection or a refused row
// stops the batch. The view shows title, name, progress and detail, and calls start() once it is
// shown and closeButton() for its close button.
class PanelDownloader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY labelsChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY labelsChanged)
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    // "Bağlantı bekleniyor…" while a file waits for its next try, else empty.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // The bytes still to come for the file being fetched ("Kalan boyut : 3,2 MB"), or empty.
    Q_PROPERTY(QString bytesLeft READ bytesLeft NOTIFY bytesLeftChanged)
public:
    // Free bytes on the volume of the private storage; tests inject their own figure.
    using FreeSpace = std::function<qint64()>;
    static constexpr qint64 MINIMUM_FREE_SPACE = 100000000;

    PanelDownloader(QNetworkAccessManager *network, QORDatabase *db, const QJsonArray &batch,
                    const QJsonArray &treePath, FreeSpace freeSpace = {}, QObject *parent = nullptr);
    ~PanelDownloader() override;

    static qint64 storageFreeSpace();

    // Stall timeout, tries and their timers, and the disk, for every file of the batch.
    void setPolicy(const DownloadPolicy &policy) { m_policy = policy; }
    void setVolume(const StorageVolume &volume) { m_volume = volume; }
    // The key the lesson documents are checked with; empty: the publisher's.
    void setDocumentKey(const QString &key) { m_documentKey = key; }
    // Whether the device has a connection: a lesson lost with the connection stops the batch, since
    // every later one would fail the same way.
    void setConnected(std::function<bool()> connected) { m_connected = std::move(connected); }

    QString title() const;
    QString name() const { return m_name; }
    QString detail() const { return m_detail; }
    int progress() const { return m_progress; }
    bool working() const { return m_working; }
    QString status() const { return m_status; }
    QString bytesLeft() const { return m_bytesLeft; }
    int position() const { return m_position; }
    bool skipped() const { return m_skipped; }
    // The names of the lessons that failed, in batch order, and the count of lessons stored.
    QStringList failedNames() const { return m_failedNames; }
    int storedCount() const { return m_storedCount; }

    Q_INVOKABLE void start();
    // The user closed the panel: the lesson in progress leaves no files; finished ones stay.
    Q_INVOKABLE void closeButton();
    // Releases every downloader; nothing more is downloaded and late results start nothing.
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void labelsChanged();
    void progressChanged();
    void workingChanged();
    void statusChanged();
    void bytesLeftChanged();
    // Every entry has been handled (stored, skipped or failed); skipped is true when a question of
    // another kind was skipped.
    void complete(bool skipped);
    // Stopped before the end: closed by the user, too little space, the connection gone, or a row
    // the table refused.
    void close();
    void alertRequested(const QString &message);

private:
    struct Job
    {
        QList<QORDownloader *> downloaders;
        int file = 0;
    };

    void nextEntry();
    void updateLabels();
    void startFile();
    void fileCompleted();
    void documentChecked(const QString &error);
    void nextFile();
    void fileFailed(DownloadError reason);
    void lessonFailed();
    void setStatus(const QString &status);
    void setBytesLeft(qint64 bytes);
    void stop(bool deleteCurrentFiles);
    void lessonStored(const QORDatabase::Result &result);
    void setProgress(int progress);
    void releaseJob(Job &job);
    QStringList currentLessonFiles() const;

    QNetworkAccessManager *m_network;
    QORDatabase *m_db;
    QJsonArray m_batch;
    QJsonArray m_treePath;
    FreeSpace m_freeSpace;
    DownloadPolicy m_policy;
    StorageVolume m_volume;
    QString m_documentKey;
    std::function<bool()> m_connected;
    QString m_status;
    QString m_bytesLeft;
    int m_position = 0;
    QList<Job> m_jobs;
    QORDownloader *m_current = nullptr;
    bool m_skipped = false;
    QStringList m_failedNames;
    int m_storedCount = 0;
    bool m_started = false;
    bool m_working = false;
    bool m_insertPending = false;
    QString m_name;
    QString m_detail;
    int m_progress = 0;
};
