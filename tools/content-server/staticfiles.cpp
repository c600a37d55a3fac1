/*
 * Maps a percent-encoded path to a regular file below the root, then sends it whole or in part, or
 * inverts its bytes in place. serve() and change() both begin with resolve(), so the rules for
 * what a path may name sit in one place. Size and validators are read from the file at each
 * request and nothing is kept between calls but the root.
 */
#include "staticfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <optional>

namespace {
HttpReply textReply(int status, const QByteArray &text)
{
    HttpReply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = text + '\n';
    return r;
}

// Both ends are inclusive, as in the header, so the length is last - first + 1. The pair {1, 0}
// marks a range that cannot be satisfied.
struct ByteRange
{
    qint64 first = 0;
    qint64 last = 0;
};

// "bytes=a-b", "bytes=a-" or "bytes=-n". nullopt: no usable single range (serve the whole
// file); a range with first > last: not satisfiable.
std::optional<ByteRange> parseRange(const QByteArray &header, qint64 size)
{
    if (!header.startsWith("bytes="))
        return std::nullopt;
    const QByteArray ranges = header.mid(6).trimmed();
    if (ranges.contains(','))
        return std::nullopt; // several ranges: answered with the whole file
    const qsizetype dash = ranges.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    const QByteArray a = ranges.left(dash).trimmed();
    const QByteArray b = ranges.mid(dash + 1).trimmed();
    bool okA = true;
    bool okB = true;
    ByteRange r;
    // The suffix form counts from the end. For a size of 1000, "-200" gives 800 to 999, and
    // "-5000" is cut to 0 to 999. An empty file gives 0 to -1, which the caller reads as not
    // satisfiable.
    if (a.isEmpty()) {
        const qint64 n = b.toLongLong(&okB);
        if (!okB || n < 0 || b.isEmpty())
            return std::nullopt;
        if (n == 0)
            return ByteRange{1, 0};
        r.first = qMax<qint64>(0, size - n);
        r.last = size - 1;
    } else {
        r.first = a.toLongLong(&okA);
        // qMax keeps an open range that starts past the end from looking reversed. With size 1000,
        // "1500-" becomes 1500 to 1500 and reaches the size check below, so it is answered 416,
        // not with the whole file.
        r.last = b.isEmpty() ? qMax(r.first, size - 1) : b.toLongLong(&okB);
        if (!okA || !okB || r.first < 0 || r.last < r.first)
            return std::nullopt;
        if (r.first >= size)
            return ByteRange{1, 0};
        // An end past the file is cut, not refused: "900-5000" of 1000 bytes gives 900 to 999.
        r.last = qMin(r.last, size - 1);
    }
    return r;
}
} // namespace

// The canonical path is empty if the folder does not exist at this moment. resolve() then names no
// file, even if the folder is created later.
StaticFiles::StaticFiles(const QString &root)
    : m_root(QFileInfo(root).canonicalFilePath())
{}

QString StaticFiles::resolve(const QByteArray &relativePath) const
{
    if (m_root.isEmpty())
        return {};
    // Segments are checked after decoding, so "%2e%2e" and "%2f" are caught as well.
    QStringList clean;
    // The split comes before the decoding, so an encoded slash stays inside its segment and is
    // refused there. Empty segments are refused too, which rules out a leading, doubled or
    // trailing slash.
    for (const QByteArray &raw : relativePath.split('/')) {
        const QByteArray seg = QByteArray::fromPercentEncoding(raw);
        if (seg.isEmpty() || seg == "." || seg == ".." || seg.contains('/') || seg.contains('\\') ||
            seg.contains('\0'))
            return {};
        clean.append(QString::fromUtf8(seg));
    }
    const QFileInfo info(QDir(m_root).filePath(clean.join(QLatin1Char('/'))));
    const QString canonical = info.canonicalFilePath(); // empty when missing; links resolved
    // The slash added to the root matters: without it, a root of /srv/files would also accept
    // /srv/files-old/x.
    if (canonical.isEmpty() || !canonical.startsWith(m_root + QLatin1Char('/')) ||
        !QFileInfo(canonical).isFile())
        return {};
    return canonical;
}

bool StaticFiles::change(const QByteArray &relativePath) const
{
    const QString path = resolve(relativePath);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadWrite))
        return false;
    const QDateTime modified = QFileInfo(file).lastModified();
    QByteArray bytes = file.readAll();
    // Inverting is its own inverse, so a second call brings the first content back: 0x41 becomes
    // 0xBE, then 0x41 again.
    for (char &c : bytes)
        c = char(~c);
    // readAll() left the position at the end; without this the inverted bytes would be appended
    // and the length would double.
    file.seek(0);
    file.write(bytes);
    file.setFileTime(modified.addSecs(2), QFileDevice::FileModificationTime);
    return true;
}

HttpReply StaticFiles::serve(const QByteArray &relativePath, const QByteArray &rangeHeader,
                             const QByteArray &ifRange) const
{
    const QString path = resolve(relativePath);
    if (path.isEmpty())
        return textReply(404, "Not Found");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return textReply(404, "Not Found");
    const qint64 size = file.size();
    const QDateTime modified = QFileInfo(file).lastModified().toUTC();
    // Both numbers are hexadecimal, so a file of 1000 bytes has a tag that starts with "3e8-". The
    // time is in milliseconds, finer than the whole seconds of Last-Modified.
    const QByteArray etag =
        '"' + QByteArray::number(size, 16) + '-' + QByteArray::number(modified.toMSecsSinceEpoch(), 16) + '"';
    // The C locale keeps day and month names English on every system, and the literal GMT holds
    // because the time was turned to UTC above.
    const QByteArray lastModified =
        QLocale::c().toString(modified, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
    // If-Range holds an entity tag (strong comparison) or a date (exact match).
    const bool sameVersion = ifRange.isEmpty() || ifRange == etag || ifRange == lastModified;

    HttpReply r;
    r.fileSize = size;
    // The type comes from the file name alone; the content is not examined.
    r.contentType = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
    r.addHeader("Accept-Ranges", "bytes");
    r.addHeader("ETag", etag);
    r.addHeader("Last-Modified", lastModified);
    const auto range = rangeHeader.isEmpty() || !sameVersion ? std::nullopt : parseRange(rangeHeader, size);
    if (range && range->first > range->last) {
        // This assignment drops the headers set so far, so Content-Range must be added after it.
        r = textReply(416, "Range Not Satisfiable");
        r.addHeader("Content-Range", "bytes */" + QByteArray::number(size));
        return r;
    }
    if (range) {
        r.status = 206;
        r.addHeader("Content-Range", "bytes " + QByteArray::number(range->first) + '-' +
                                         QByteArray::number(range->last) + '/' + QByteArray::number(size));
        // For 800 to 999 of 1000 bytes, firstByte is 800 and the body holds 200 bytes, while
        // fileSize stays 1000.
        file.seek(range->first);
        r.firstByte = range->first;
        r.body = file.read(range->last - range->first + 1);
    } else {
        r.body = file.readAll();
    }
    return r;
}
