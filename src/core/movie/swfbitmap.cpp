/*
 * Turns bitmap data into premultiplied ARGB images and hands them out recoloured or scaled.
 * Encoded pictures (JPEG, PNG, GIF) go through decodeImage() and Qt's reader, with JPEG streams
 * joined beforehand and a separate alpha plane merged afterwards; zlib-packed pixels are unpacked
 * row by row in fromLossless(). Both ways charge the caller's pixel budget before decoding and
 * report failure as a null result with the reason in *error. The image() calls keep recent
 * results, so repeated painting with the same colours and size reuses them.
 */
#include "swfbitmap.h"

#include "swflimits.h"
#include "swfreader.h"

#include <QBuffer>
#include <QImageReader>
#include <zlib.h>

static bool inflateExactly(const char *data, qsizetype size, QByteArray &out, qsizetype want)
{
    out.resize(want);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    zs.avail_in = uInt(size);
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(want);
    // The output buffer holds exactly the wanted bytes, so inflate() cannot write past them
    // however much the stream contains. Z_BUF_ERROR is accepted below because it is what a stream
    // that ends early, or one with more data than wanted, returns here.
    const int rc = inflate(&zs, Z_FINISH);
    const qsizetype got = qsizetype(zs.total_out);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR)
        return false;
    // Short pixel data is padded with transparent black rather than refused, like a partly
    // transferred picture.
    if (got < want)
        std::fill(out.begin() + got, out.end(), '\0');
    return true;
}

// Checks a bitmap against the limit for one picture and then against what is left of the shared
// budget, which is reduced only when both pass. The charge is not given back if decoding fails
// later. The sides are 64-bit so that their product does not overflow, and error must not be null.
static bool takePixels(qint64 w, qint64 h, qint64 &budget, QString *error)
{
    if (w <= 0 || h <= 0) {
        *error = QStringLiteral("bitmap has no pixels");
        return false;
    }
    if (w * h > SwfLimits::maxBitmapPixels) {
        *error = QStringLiteral("bitmap of %1 x %2 pixels exceeds the limit").arg(w).arg(h);
        return false;
    }
    if (w * h > budget) {
        *error = QStringLiteral("bitmaps exceed the movie's pixel limit");
        return false;
    }
    budget -= w * h;
    return true;
}

// JPEG data in these tags may carry a stray end/start marker pair in front (FF D9 FF D8) and,
// for DefineBits, the tables and the image as two separate streams: join them into one.
static QByteArray cleanJpeg(const QByteArray &tables, const QByteArray &data)
{
    QByteArray d = data;
    if (d.startsWith("\xff\xd9\xff\xd8"))
        d = d.mid(4);
    QByteArray t = tables;
    if (t.startsWith("\xff\xd9\xff\xd8"))
        t = t.mid(4);
    if (t.size() >= 4) {
        // The end marker of the tables and the start marker of the image are cut out, leaving one
        // stream: FF D8, tables, image, FF D9. Tables shorter than four bytes are ignored and the
        // image data is used alone.
        if (t.endsWith("\xff\xd9"))
            t.chop(2);
        if (d.startsWith("\xff\xd8"))
            d = d.mid(2);
        return t + d;
    }
    return d;
}

QImage SwfBitmap::decodeImage(const QByteArray &data, qint64 &pixelBudget, QString *error)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid()) {
        *error = QStringLiteral("bitmap data is not a readable image");
        return QImage();
    }
    if (!takePixels(size.width(), size.height(), pixelBudget, error))
        return QImage();
    QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("bitmap data cannot be decoded: %1").arg(reader.errorString());
        return QImage();
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::shared_ptr<SwfBitmap> SwfBitmap::fromJpeg(const QByteArray &tables, const QByteArray &data,
                                               qint64 &pixelBudget, QString *error)
{
    // PNG and GIF data can stand in the place of a JPEG; it is complete in itself, so it passes
    // unchanged and the tables are not used.
    const QByteArray joined =
        data.startsWith("\x89PNG") || data.startsWith("GIF8") ? data : cleanJpeg(tables, data);
    QImage image = decodeImage(joined, pixelBudget, error);
    if (image.isNull())
        return nullptr;
    auto b = std::make_shared<SwfBitmap>();
    b->m_image = image;
    return b;
}

std::shared_ptr<SwfBitmap> SwfBitmap::fromJpegWithAlpha(const QByteArray &data, const QByteArray &zlibAlpha,
                                                        qint64 &pixelBudget, QString *error)
{
    const bool isJpeg = !(data.startsWith("\x89PNG") || data.startsWith("GIF8"));
    QImage image = decodeImage(isJpeg ? cleanJpeg(QByteArray(), data) : data, pixelBudget, error);
    if (image.isNull())
        return nullptr;
    // Only JPEG takes the separate plane, as PNG and GIF carry their own transparency. If the
    // plane cannot be inflated, the picture is kept as decoded.
    if (isJpeg && !zlibAlpha.isEmpty()) {
        QByteArray alpha;
        const qsizetype want = qsizetype(image.width()) * image.height();
        if (inflateExactly(zlibAlpha.constData(), zlibAlpha.size(), alpha, want)) {
            // The colour data of these bitmaps is already multiplied by the alpha plane.
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const auto *a = reinterpret_cast<const uchar *>(alpha.constData());
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const int av = a[qsizetype(y) * image.width() + x];
                    const QRgb p = line[x];
                    // A premultiplied channel may not exceed its alpha, and lossy JPEG colours
                    // can: red 200 under alpha 128 becomes 128.
                    line[x] = qRgba(qMin(qRed(p), av), qMin(qGreen(p), av), qMin(qBlue(p), av), av);
                }
            }
        }
    }
    auto b = std::make_shared<SwfBitmap>();
    b->m_image = image;
    return b;
}

std::shared_ptr<SwfBitmap> SwfBitmap::fromLossless(SwfReader &r, bool withAlpha, qint64 &pixelBudget,
                                                   QString *error)
{
    const int format = r.u8();
    const int w = r.u16();
    const int h = r.u16();
    int tableSize = 0;
    // The byte stores the number of colours less one, so the table has 1 to 256 entries.
    if (format == 3)
        tableSize = r.u8() + 1;
    if (!r.ok()) {
        *error = QStringLiteral("lossless bitmap header truncated");
        return nullptr;
    }
    if (format != 3 && format != 4 && format != 5) {
        *error = QStringLiteral("lossless bitmap format %1 unknown").arg(format);
        return nullptr;
    }
    if (!takePixels(w, h, pixelBudget, error))
        return nullptr;
    const int colorBytes = withAlpha ? 4 : 3;
    qsizetype stride = 0;
    qsizetype want = 0;
    if (format == 3) {
        // Rows are padded to a multiple of four bytes: five pixels of one byte take 8. With 256
        // colours of three bytes and two such rows, want is 768 + 16 = 784.
        stride = (w + 3) & ~3;
        want = qsizetype(tableSize) * colorBytes + stride * h;
    } else if (format == 4) {
        // Two bytes a pixel, padded likewise: three pixels take 6 bytes, rounded up to 8.
        stride = (qsizetype(w) * 2 + 3) & ~qsizetype(3);
        want = stride * h;
    } else {
        stride = qsizetype(w) * 4;
        want = stride * h;
    }
    QByteArray raw;
    if (!inflateExactly(r.current(), r.remaining(), raw, want)) {
        *error = QStringLiteral("lossless bitmap data corrupt");
        return nullptr;
    }
    const auto *d = reinterpret_cast<const uchar *>(raw.constData());
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        *error = QStringLiteral("out of memory for a bitmap");
        return nullptr;
    }
    QVector<QRgb> table;
    if (format == 3) {
        for (int i = 0; i < tableSize; ++i) {
            const uchar *c = d + qsizetype(i) * colorBytes;
            // Alpha tables hold premultiplied colours like the 32-bit form.
            table.append(withAlpha ? qRgba(qMin(c[0], c[3]), qMin(c[1], c[3]), qMin(c[2], c[3]), c[3])
                                   : qRgb(c[0], c[1], c[2]));
        }
        // The colour table comes first in the inflated data; from here d points at the first pixel
        // row.
        d += qsizetype(tableSize) * colorBytes;
    }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *row = d + stride * y;
        for (int x = 0; x < w; ++x) {
            if (format == 3) {
                const int i = row[x];
                // An index past the table gives a transparent pixel instead of a read outside it:
                // with 4 colours, index 7 is transparent.
                line[x] = i < table.size() ? table[i] : qRgba(0, 0, 0, 0);
            } else if (format == 4) {
                // The 16 bits are stored high byte first, with five bits for each colour. Scaling
                // by 255 / 31 maps 31 to 255 and 16 to 131. These pixels are opaque whatever
                // withAlpha says.
                const int v = (row[2 * x] << 8) | row[2 * x + 1];
                const int rr = (v >> 10) & 31, gg = (v >> 5) & 31, bb = v & 31;
                line[x] = qRgb(rr * 255 / 31, gg * 255 / 31, bb * 255 / 31);
            } else {
                // Alpha comes first in the four bytes, then red, green and blue; without alpha the
                // first byte is ignored.
                const uchar *p = row + 4 * x;
                if (withAlpha)
                    line[x] = qRgba(qMin(p[1], p[0]), qMin(p[2], p[0]), qMin(p[3], p[0]), p[0]);
                else
                    line[x] = qRgb(p[1], p[2], p[3]);
            }
        }
    }
    auto b = std::make_shared<SwfBitmap>();
    b->m_image = image;
    return b;
}

QImage SwfBitmap::image(const SwfColorTransform &cx) const
{
    if (cx.isIdentity())
        return m_image;
    // One recoloured copy is kept, for the last transform asked for; a bitmap shown alternately
    // with two transforms is recoloured at each change.
    if (m_cachedImage.isNull() || !(m_cachedTransform == cx)) {
        m_cachedTransform = cx;
        m_cachedImage = cx.apply(m_image);
    }
    return m_cachedImage;
}

QImage SwfBitmap::image(const SwfColorTransform &cx, QSize size) const
{
    if (size == m_image.size() || size.isEmpty())
        return image(cx);
    // A hit needs both the same size and the same colours.
    for (const Reduced &r : m_reduced) {
        if (r.image.size() == size && r.cx == cx)
            return r.image;
    }
    const QImage reduced = image(cx).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // At most four reduced copies are held. The one made first goes first, since a hit does not
    // move its entry.
    if (m_reduced.size() >= 4)
        m_reduced.removeFirst();
    m_reduced.append({cx, reduced});
    return reduced;
}
