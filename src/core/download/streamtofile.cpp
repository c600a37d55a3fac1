#include "download/streamtofile.h"

#include "net/webaddress.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QTimer>
#include <filesystem>

namespace {
// "bytes FIRST-LAST/TOTAL"; false when the header is not of that form.
bool parseContentRange(const QByteArray &header, qint64 *first, qint64 *total)
{
    if (!header.startsWith("bytes "))
        return false;
    const QByteArray spec = header.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    const qsizetype slash = spec.indexOf('/');
    if (dash <= 0 || slash <= dash)
        return false;
    bool okFirst = false;
    bool okTotal = false;
    *first = spec.left(dash).toLongLong(&okFirst);
    *total = spec.mid(slash + 1).toLongLong(&okTotal);
    return okFirst && okTotal;
}

// The reply's validator: its ETag, else its Last-Modified date as sent.
QString validatorOf(const QNetworkReply *reply)
{
    const QByteArray etag = reply->rawHeader("ETag");
    if (!etag.isEmpty())
        return QString::fromLatin1(etag);
    return QString::fromLatin1(reply->rawHeader("Last-Modified"));
}

bool keepsPartial(DownloadError error)
{
    // A broken way or a full disk: the bytes are good and the next try continues from them.
    return downloadErrorTransient(error) && error != DownloadError::Changed;
}
} // namespace

StreamToFile::StreamToFile(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{}

StreamToFile::~StreamToFile()
{
    abort();
}

void StreamToFile::setStallTimeout(int ms, const DownloadTimers &timers)
{
    m_stallMs = ms;
    delete m_stall;
    m_stall = nullptr;
    if (ms <= 0)
        return;
    m_stall = makeDownloadTimer(timers, this);
    connect(m_stall, &DownloadTimer::timeout, this, &StreamToFile::onStalled);
}

void StreamToFile::start(const QUrl &source, const QString &target, Cache cache)
{
    m_resumable = false;
    m_target = target;
    m_running = true;
    m_error = DownloadError::None;
    m_file.setFileName(target);
    // Only web addresses are fetched: a file: or qrc: address would copy the app's own files.
    if (!WebAddress::isWeb(source.toString()) || target.isEmpty()) {
        failLater(DownloadError::NoFileName);
        return;
    }
    if (!m_file.open(QIODevice::WriteOnly)) {
        failLater(DownloadError::Storage);
        return;
    }
    begin(source, cache, 0, QString());
}

void StreamToFile::startResumable(const QUrl &source, const QString &target)
{
    m_resumable = true;
    m_target = target;
    m_running = true;
    m_error = DownloadError::None;
    if (!WebAddress::isWeb(source.toString()) || target.isEmpty()) {
        failLater(DownloadError::NoFileName);
        return;
    }
    const QString address = source.toString(QUrl::FullyEncoded);
    m_entry = PartialFiles::entryFor(address);
    QDir().mkpath(QFileInfo(m_entry.dataPath).path());
    m_meta = PartialFiles::readMeta(m_entry.metaPath);
    const qint64 have = QFileInfo(m_entry.dataPath).size();
    qint64 offset = 0;
    if (m_meta.isValid() && m_meta.address == address && have > 0 && have < m_meta.total) {
        offset = have;
    } else {
        PartialFiles::remove(m_entry);
        m_meta = {};
    }
    m_part.setFileName(m_entry.dataPath);
    if (!m_part.open(offset > 0 ? QIODevice::WriteOnly | QIODevice::Append
                                : QIODevice::WriteOnly | QIODevice::Truncate)) {
        failLater(DownloadError::Storage);
        return;
    }
    begin(source, Cache::Bypass, offset, m_meta.validator);
}

void StreamToFile::begin(const QUrl &source, Cache cache, qint64 offset, const QString &validator)
{
    m_headersSeen = false;
    m_offset = offset;
    m_written = 0;
    m_announced = -1;
    QNetworkRequest request(source);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, cache == Cache::Bypass
                                                                         ? QNetworkRequest::AlwaysNetwork
                                                                         : QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, cache != Cache::Bypass);
    if (m_resumable) {
        // Byte offsets only mean something for the body as stored.
        request.setRawHeader("Accept-Encoding", "identity");
        if (offset > 0) {
            request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
            request.setRawHeader("If-Range", validator.toLatin1());
        }
    }
    m_reply = m_network->get(request);
    // Bounded: a fast sender waits for the disk instead of filling memory.
    m_reply->setReadBufferSize(256 * 1024);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onHeaders(); });
    connect(m_reply, &QIODevice::readyRead, this, &StreamToFile::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &StreamToFile::onFinished);
    if (m_stall)
        m_stall->start(m_stallMs);
}

// Decides what the body means for the file: the rest of a partial file (206), the whole file from
// the start (200), or nothing (an error status). False when the transfer has failed here.
bool StreamToFile::onHeaders()
{
    if (m_headersSeen || !m_reply)
        return true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return true; // no HTTP reply yet
    m_headersSeen = true;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A decoded compressed body has another length than the one announced on the wire.
    const bool encoded = m_reply->hasRawHeader("Content-Encoding");
    if (!m_resumable) {
        m_announced = length.isValid() && !encoded ? length.toLongLong() : -1;
        return true;
    }
    if (status == 206) {
        qint64 first = -1;
        qint64 total = -1;
        const bool ranged = parseContentRange(m_reply->rawHeader("Content-Range"), &first, &total);
        const QString validator = validatorOf(m_reply);
        if (m_offset == 0 || !ranged || first != m_offset || total != m_meta.total ||
            (!validator.isEmpty() && validator != m_meta.validator)) {
            // Not the rest of the bytes we hold: they are worthless now.
            PartialFiles::remove(m_entry);
            m_meta = {};
            fail(DownloadError::Changed);
            return false;
        }
        m_announced = total;
        return true;
    }
    if (status == 200) {
        if (m_offset > 0) {
            // The file changed (or the server ignores ranges): start over.
            m_offset = 0;
            m_part.resize(0);
            m_part.seek(0);
        }
        m_meta = {};
        m_meta.address = m_reply->request().url().toString(QUrl::FullyEncoded);
        m_meta.validator = validatorOf(m_reply);
        m_meta.total = length.isValid() && !encoded ? length.toLongLong() : -1;
        m_announced = m_meta.total;
        // Without a validator a later try could not tell whether the bytes still belong to the file.
        if (!m_meta.isValid() || !PartialFiles::writeMeta(m_entry.metaPath, m_meta)) {
            QFile::remove(m_entry.metaPath);
            m_meta = {};
        }
        return true;
    }
    return true; // an error status: its body is not written, onFinished reports it
}

QIODevice &StreamToFile::sink()
{
    if (m_resumable)
        return m_part;
    return m_file;
}

bool StreamToFile::writeChunk(const QByteArray &chunk)
{
    QIODevice &device = sink();
    const qint64 n = m_volume.write ? m_volume.write(device, chunk) : device.write(chunk);
    if (n == chunk.size()) {
        m_written += n;
        return true;
    }
    const QString path = m_resumable ? m_entry.dataPath : m_target;
    const qint64 free =
        m_volume.freeBytes ? m_volume.freeBytes(path) : QStorageInfo(QFileInfo(path).path()).bytesAvailable();
    if (n > 0)
        m_written += n;
    fail(free >= 0 && free < chunk.size() ? DownloadError::DiskFull : DownloadError::Storage);
    return false;
}

void StreamToFile::onReadyRead()
{
    if (!m_reply || !m_running)
        return;
    if (!onHeaders())
        return;
    if (m_stall)
        m_stall->start(m_stallMs);
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty() || status >= 300)
        return;
    if (!writeChunk(chunk))
        return;
    Q_EMIT progress(bytesWritten(), m_announced);
}

void StreamToFile::onFinished()
{
    if (!m_reply || !m_running)
        return;
    onReadyRead();
    if (!m_running || !m_reply)
        return;
    const QNetworkReply::NetworkError transport = m_reply->error();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    releaseReply();
    DownloadError error = DownloadError::None;
    if (status >= 500)
        error = DownloadError::ServerBusy;
    else if (status >= 400)
        error = DownloadError::ServerStatus;
    else if (transport != QNetworkReply::NoError)
        error = DownloadError::Connection;
    else if (m_announced >= 0 && bytesWritten() != m_announced)
        error = DownloadError::ShortBody;
    else if (m_expected >= 0 && bytesWritten() != m_expected)
        error = DownloadError::WrongSize;
    if (error != DownloadError::None) {
        fail(error);
        return;
    }
    m_running = false;
    if (m_stall)
        m_stall->stop();
    const bool committed = m_resumable ? commitResumable() : m_file.commit();
    if (!committed) {
        m_error = DownloadError::Storage;
        Q_EMIT finished(false);
        return;
    }
    Q_EMIT finished(true);
}

bool StreamToFile::commitResumable()
{
    if (!m_part.flush()) {
        m_part.close();
        PartialFiles::remove(m_entry);
        return false;
    }
    m_part.close();
    QFile::remove(m_entry.metaPath);
    // rename(2) replaces an earlier file of the name in one step.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(m_entry.dataPath.toStdString()),
                            std::filesystem::path(m_target.toStdString()), ec);
    if (ec) {
        QFile::remove(m_entry.dataPath);
        return false;
    }
    return true;
}

void StreamToFile::onStalled()
{
    if (m_running && m_reply)
        fail(DownloadError::Stalled);
}

void StreamToFile::abort()
{
    const bool wasRunning = m_running;
    m_running = false;
    if (m_stall)
        m_stall->stop();
    releaseReply();
    if (wasRunning)
        discard();
}

void StreamToFile::discard()
{
    if (m_resumable) {
        m_part.close();
        if (!m_meta.isValid() || QFileInfo(m_entry.dataPath).size() <= 0)
            PartialFiles::remove(m_entry);
        return;
    }
    // commit() after cancelWriting() removes the temporary file and leaves the target alone.
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    m_file.commit();
}

void StreamToFile::failLater(DownloadError error)
{
    // Reported after the caller's own start() has returned, as a network failure would be.
    QTimer::singleShot(0, this, [this, error]() {
        if (m_running)
            fail(error);
    });
}

void StreamToFile::fail(DownloadError error)
{
    m_error = error;
    m_running = false;
    if (m_stall)
        m_stall->stop();
    releaseReply();
    if (m_resumable && !keepsPartial(error) && !m_entry.dataPath.isEmpty()) {
        m_part.close();
        PartialFiles::remove(m_entry);
    } else {
        discard();
    }
    Q_EMIT finished(false);
}

void StreamToFile::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}
