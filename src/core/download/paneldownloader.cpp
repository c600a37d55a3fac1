/*
 * Downloads a batch of lessons one by one, and the files of each lesson one by one. nextEntry()
 * picks a lesson and makes its downloaders, startFile() runs one of them, and nextFile() moves on
 * or writes the database row after the last. lessonStored() and lessonFailed() lead back to
 * nextEntry(). The last job is the lesson in hand, and m_position is its place in the batch until
 * its outcome moves it on. Callbacks that arrive after a stop are held back by m_working or
 * m_insertPending. A run ends with complete, or with close when it is stopped.
 */
#include "download/paneldownloader.h"

#include "config/logger.h"
#include "config/server.h"
#include "config/texts.h"
#include "download/lessoncheck.h"
#include "download/lessonfiles.h"
#include "download/qordownloader.h"
#include "download/sizetext.h"
#include "store/filemanager.h"
#include "store/qordatabase.h"

#include <QDir>
#include <QFutureWatcher>
#include <QPointer>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

PanelDownloader::PanelDownloader(QNetworkAccessManager *network, QORDatabase *db, const QJsonArray &batch,
                                 const QJsonArray &treePath, FreeSpace freeSpace, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_db(db)
    , m_batch(batch)
    , m_treePath(treePath)
    , m_freeSpace(freeSpace ? std::move(freeSpace) : FreeSpace(&PanelDownloader::storageFreeSpace))
{
    // Fills in the first lesson's name before start() is called.
    updateLabels();
}

PanelDownloader::~PanelDownloader()
{
    dispose();
}

qint64 PanelDownloader::storageFreeSpace()
{
    // QStorageInfo needs an existing path: for an invalid volume it reports -1 bytes, which would
    // pass for a full disk.
    QDir().mkpath(FileManager::privateStorage());
    return QStorageInfo(FileManager::privateStorage()).bytesAvailable();
}

QString PanelDownloader::title() const
{
    return Texts::DOWNLOAD_PANEL_TITLE;
}

void PanelDownloader::start()
{
    // The flag stays set after the batch has ended, so a panel runs once.
    if (m_started)
        return;
    m_started = true;
    m_working = true;
    Q_EMIT workingChanged();
    nextEntry();
}

void PanelDownloader::updateLabels()
{
    if (m_position >= m_batch.size())
        return;
    m_name = m_batch.at(m_position).toObject().value(QLatin1String("nm")).toString();
    // The lessons after this one, skipped kinds included: at position 1 of 5 that is 5 - 1 - 1 =
    // 3.
    m_detail = Texts::DOWNLOAD_DETAIL + QString::number(m_batch.size() - m_position - 1);
    Q_EMIT labelsChanged();
}

void PanelDownloader::nextEntry()
{
    // Questions of other kinds are skipped in a loop, not by recursion, so a long batch of them
    // cannot exhaust the stack.
    while (m_working) {
        updateLabels();
        if (m_position >= m_batch.size()) {
            // Cleared before complete goes out, so closeButton() called from a slot of it does
            // nothing.
            m_working = false;
            Q_EMIT workingChanged();
            Logger::log(this, "complete", m_skipped);
            Q_EMIT complete(m_skipped);
            return;
        }
        const QJsonObject entry = m_batch.at(m_position).toObject();
        if (entry.value(QLatin1String("solved_type")).toString() != QLatin1String("tamiro")) {
            // An empty job stands in for the skipped question and keeps one job per batch
            // position.
            m_jobs.append(Job{});
            m_skipped = true;
            ++m_position;
            continue;
        }
        // Asked anew for each lesson, as those before it have taken space. This lesson has no job
        // yet, so there is nothing to delete.
        if (m_freeSpace() < MINIMUM_FREE_SPACE) {
            m_working = false;
            Q_EMIT workingChanged();
            Q_EMIT alertRequested(Texts::ALERT_AVAILABLE_SPACE);
            Q_EMIT close();
            return;
        }
        QDir().mkpath(QDir(FileManager::privateStorage()).filePath(LessonFiles::folder()));
        Job job;
        // All downloaders exist before the first one runs, so currentLessonFiles() can name the
        // whole set even if the lesson breaks off at its first file.
        const auto files = LessonFiles::fileSet(entry.value(QLatin1String("video")).toString(),
                                                entry.value(QLatin1String("audio")).toString(),
                                                entry.value(QLatin1String("swf")).toString());
        for (const LessonFile &file : files) {
            auto *downloader = new QORDownloader(m_network, file.address, file.storedName, this);
            downloader->setPolicy(m_policy);
            downloader->setVolume(m_volume);
            job.downloaders.append(downloader);
        }
        m_jobs.append(job);
        setProgress(0);
        // Signals carry the lesson from here; the loop is entered again once it is stored or has
        // failed.
        startFile();
        return;
    }
}

void PanelDownloader::startFile()
{
    Job &job = m_jobs.last();
    m_current = job.downloaders.at(job.file);
    connect(m_current, &QORDownloader::complete, this, &PanelDownloader::fileCompleted);
    connect(m_current, &QORDownloader::ioError, this, &PanelDownloader::fileFailed);
    connect(m_current, &QORDownloader::waitingChanged, this,
            [this](bool waiting) { setStatus(waiting ? Texts::DOWNLOAD_WAITING : QString()); });
    connect(m_current, &QORDownloader::bytesLeftChanged, this, &PanelDownloader::setBytesLeft);
    // A negative count means unknown and clears the text left by the previous file.
    setBytesLeft(-1);
    m_current->startDownload();
}

void PanelDownloader::fileCompleted()
{
    if (!m_working)
        return;
    // Only the connections and the transfer end here. The downloader stays in the job, where its
    // file name is needed if the lesson fails later. A null m_current tells stop() and
    // lessonFailed() that no file is being fetched.
    m_current->disconnect(this);
    m_current->dispose();
    m_current = nullptr;
    setStatus(QString());
    setBytesLeft(-1);
    Job &job = m_jobs.last();
    if (job.file == 0) {
        // The document is read as a lesson before anything else of it is fetched.
        const QString path = FileManager::resolve(job.downloaders.first()->fileName());
        const QString key = m_documentKey.isEmpty() ? Server::DOCUMENT_KEY : m_documentKey;
        auto *watcher = new QFutureWatcher<QString>(this);
        // Connected before setFuture(), since a check that ends quickly could otherwise go
        // unnoticed.
        connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
            // Takes effect back in the event loop, so the result can still be read on the next
            // line.
            watcher->deleteLater();
            documentChecked(watcher->result());
        });
        // The worker gets copies of path and key and touches no member, so the panel may be
        // destroyed while the check runs.
        watcher->setFuture(QtConcurrent::run([path, key] { return checkLessonDocument(path, key); }));
        return;
    }
    nextFile();
}

void PanelDownloader::documentChecked(const QString &error)
{
    // A running check is not cancelled by stop() or dispose(); its late result is dropped here.
    if (!m_working || m_jobs.isEmpty())
        return;
    if (!error.isEmpty()) {
        Logger::log(this, "not a lesson", m_jobs.last().downloaders.first()->fileName(), error);
        // This reason matches neither the disk nor the connection case of fileFailed(), so it
        // costs this lesson alone and the batch goes on.
        fileFailed(DownloadError::NotALesson);
        return;
    }
    nextFile();
}

void PanelDownloader::nextFile()
{
    Job &job = m_jobs.last();
    // The index starts at 0: with 4 files the lesson is finished at index 3, as 3 + 1 reaches 4.
    if (job.file + 1 >= job.downloaders.size()) {
        setProgress(100);
        const QJsonObject entry = m_batch.at(m_position).toObject();
        // Moved on before the row is written, hence the - 1 in lessonStored(). While
        // m_insertPending is set, closeButton() leaves the lesson's files alone.
        ++m_position;
        m_insertPending = true;
        m_db->insert_data(entry, m_treePath, this,
                          [this](const QORDatabase::Result &result) { lessonStored(result); });
        return;
    }
    ++job.file;
    // Counts whole files, not bytes: with three files the progress is 33 after the first and 67
    // after the second.
    setProgress(int(std::lround(double(job.file) / double(job.downloaders.size()) * 100.0)));
    startFile();
}

void PanelDownloader::lessonStored(const QORDatabase::Result &result)
{
    // dispose() clears the flag, so a result that comes after it changes nothing.
    if (!m_insertPending)
        return;
    m_insertPending = false;
    if (result.failed()) {
        // Without its row the lesson is not stored: its files go (unless a stored lesson shares
        // them), the batch stops and the student is told, by the space alert when the index has no
        // room. The lessons stored before stay.
        const QJsonObject entry = m_batch.at(m_position - 1).toObject();
        Logger::log(this, "insert failed", entry.value(QLatin1String("nm")).toString(), result.error);
        Q_EMIT alertRequested(result.noSpace() ? Texts::ALERT_AVAILABLE_SPACE : Texts::ALERT_ERROR);
        stop(true);
        return;
    }
    releaseJob(m_jobs.last());
    ++m_storedCount;
    // If the panel was closed during the insert, the lesson still counts as stored but no other
    // one is started.
    if (m_working)
        nextEntry();
}

void PanelDownloader::fileFailed(DownloadError reason)
{
    if (!m_working)
        return;
    if (reason == DownloadError::DiskFull) {
        // No later lesson would fit either. The alert goes out first: the opener stops listening
        // once the panel has closed.
        Q_EMIT alertRequested(Texts::ALERT_AVAILABLE_SPACE);
        stop(true);
        return;
    }
    // These two reasons can mean that the device is offline, which would fail every later lesson
    // as well. Without an m_connected callback, or while it reports a connection, only this lesson
    // fails.
    const bool transient = reason == DownloadError::Connection || reason == DownloadError::Stalled;
    if (transient && m_connected && !m_connected()) {
        Q_EMIT alertRequested(Texts::ALERT_CONNECTION);
        stop(true);
        return;
    }
    lessonFailed();
}

// One lesson failed: its files go (those a stored lesson names stay), and once they are gone the
// batch goes on, so a later lesson can never find a file of this one half removed.
void PanelDownloader::lessonFailed()
{
    // Already null when the failure comes from the document check, which runs between two
    // transfers.
    if (m_current) {
        m_current->disconnect(this);
        m_current->dispose();
        m_current = nullptr;
    }
    setStatus(QString());
    setBytesLeft(-1);
    const QString name = m_batch.at(m_position).toObject().value(QLatin1String("nm")).toString();
    Logger::log(this, "failed", name);
    m_failedNames.append(name);
    const QStringList names = currentLessonFiles();
    releaseJob(m_jobs.last());
    ++m_position;
    // No row was written for this lesson, so a null exception lets every row in the table protect
    // its files. The panel may be closed while the deletion is pending, hence the test in the
    // callback.
    LessonFiles::removeUnshared(m_db, names, QVariant(), this, [this] {
        if (m_working)
            nextEntry();
    });
}

void PanelDownloader::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void PanelDownloader::setBytesLeft(qint64 bytes)
{
    const QString text = bytes < 0 ? QString() : Texts::DOWNLOAD_BYTES_LEFT + sizeText(bytes);
    // Compared as text, so byte counts that read the same send no signal.
    if (text == m_bytesLeft)
        return;
    m_bytesLeft = text;
    Q_EMIT bytesLeftChanged();
}

void PanelDownloader::closeButton()
{
    // Only a panel whose run has ended ignores the button; one not yet started still closes.
    if (!m_working && m_started)
        return;
    // A lesson whose row is being written counts as done: nothing of it is deleted.
    stop(!m_insertPending);
}

void PanelDownloader::stop(bool deleteCurrentFiles)
{
    // Cleared first, so that a pending check or deletion does not carry the batch on.
    m_working = false;
    Q_EMIT workingChanged();
    setStatus(QString());
    if (m_current) {
        m_current->disconnect(this);
        m_current->dispose();
        m_current = nullptr;
    }
    if (deleteCurrentFiles && !m_jobs.isEmpty()) {
        const QStringList names = currentLessonFiles();
        // Transfers are ended before the removal is requested, so none is still writing to a file
        // that is to go.
        releaseJob(m_jobs.last());
        // Files that a stored lesson also names stay with it.
        LessonFiles::removeUnshared(m_db, names, QVariant());
    }
    // Does not wait for the deletion, which the database finishes even if the panel is destroyed.
    Q_EMIT close();
}

QStringList PanelDownloader::currentLessonFiles() const
{
    QStringList names;
    if (m_jobs.isEmpty())
        return names;
    for (const QORDownloader *d : m_jobs.last().downloaders) {
        // An entry without a file name, or one that names just a folder, must not reach the
        // deletion.
        if (!d->fileName().isEmpty() && !d->fileName().endsWith(QLatin1Char('/')))
            names.append(d->fileName());
    }
    return names;
}

void PanelDownloader::releaseJob(Job &job)
{
    // The downloaders are silenced but not deleted: they are children of the panel, and their file
    // names stay readable.
    for (QORDownloader *d : job.downloaders) {
        d->disconnect(this);
        d->dispose();
    }
}

void PanelDownloader::dispose()
{
    // The silent counterpart of stop(), as the destructor needs it: the panel emits nothing and
    // requests no removal of stored files. Clearing both flags turns away results still on their
    // way.
    m_working = false;
    m_insertPending = false;
    m_current = nullptr;
    for (Job &job : m_jobs)
        releaseJob(job);
}

void PanelDownloader::setProgress(int progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}
