/*
 * Builds Flash movies in memory for tests, one tag at a time. The define and place methods each
 * fill a byte array, switching to BitWriter for bit-packed parts, and hand it to rawTag, which
 * adds the tag header and appends the result. Callers give pixels, which are turned into twips on
 * the way. Between beginSprite and endSprite, showFrame counts frames for the sprite instead of
 * the movie. Call endSprite before finish, which joins the file header, the movie bounds, the
 * frame count and the collected tags, then compresses them if asked.
 */
#include "swfwriter.h"

#include <QBuffer>
#include <QStringEncoder>
#include <cmath>
#include <lzma.h>
#include <zlib.h>

namespace {
// Packs fields with the highest bit first, across byte borders: bits(1, 4) followed by bits(0, 4)
// gives the single byte 0x10.
class BitWriter
{
public:
    void bits(quint32 v, int n)
    {
        // Only the low n bits of v are read, and n = 0 writes nothing, which matrix relies on when
        // there is no translation.
        for (int i = n - 1; i >= 0; --i) {
            m_acc = quint8((m_acc << 1) | ((v >> i) & 1));
            if (++m_count == 8)
                flush();
        }
    }
    // Two's complement cut to n bits: -1 in 4 bits is 1111. The case of 32 is separate because
    // shifting a 32-bit value by 32 is undefined.
    void sbits(qint32 v, int n) { bits(quint32(v) & (n >= 32 ? 0xffffffffu : ((1u << n) - 1)), n); }
    void flush()
    {
        // Without this test, data that already ends on a byte border would gain an extra zero
        // byte.
        if (m_count == 0)
            return;
        // A partial byte is moved up to the high end and padded with zeros: the three bits 101
        // become 10100000.
        m_bytes.append(char(m_acc << (8 - m_count)));
        m_acc = 0;
        m_count = 0;
    }
    QByteArray take()
    {
        flush();
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint8 m_acc = 0;
    int m_count = 0;
};

// Smallest signed width that holds v, sign bit included. 0 and -1 need 1 bit, 1 needs 2, 5 needs 4
// and -8 also needs 4. Negative values are inverted first, as -8 reaches as far as 7 does on the
// positive side.
int bitsFor(qint64 v)
{
    int n = 1;
    while ((v >= 0 ? v : ~v) >= (qint64(1) << (n - 1)))
        ++n;
    return n;
}

void u16(QByteArray &b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

// Low half first, and u16 puts its low byte first, so the whole value is little-endian.
void u32(QByteArray &b, quint32 v)
{
    u16(b, int(v & 0xffff));
    u16(b, int(v >> 16));
}

void rgba(QByteArray &b, const QColor &c)
{
    b.append(char(c.red()));
    b.append(char(c.green()));
    b.append(char(c.blue()));
    b.append(char(c.alpha()));
}

// Pixels to twips, 20 to the pixel, rounded to the nearest: 0.25 becomes 5 and 0.03 becomes 1.
// Values that already are twips must not come through here again.
int tw(qreal px)
{
    return int(std::lround(px * 20));
}

// Shape records for a closed rectangle with fill style 1 and line style (0 or 1).
QByteArray rectRecords(const QRectF &r, bool withLine)
{
    // The records index the style lists the caller wrote just before: fill 1 must exist, and
    // withLine must be true only if a line style was written too.
    BitWriter w;
    // These two widths set how many bits each later style index takes; with no line the width is
    // 0, so the line index below is left out altogether.
    w.bits(1, 4); // fill bits
    w.bits(withLine ? 1 : 0, 4);
    // style change: line (if any), fill1, move to
    w.bits(0, 1);
    w.bits(0, 1);                // new styles
    w.bits(withLine ? 1 : 0, 1); // line
    w.bits(1, 1);                // fill1
    w.bits(0, 1);                // fill0
    w.bits(1, 1);                // move
    const int x0 = tw(r.left()), y0 = tw(r.top()), x1 = tw(r.right()), y1 = tw(r.bottom());
    // Both coordinates share one width, so the larger need decides.
    const int mb = qMax(bitsFor(x0), bitsFor(y0));
    w.bits(quint32(mb), 5);
    w.sbits(x0, mb);
    w.sbits(y0, mb);
    w.bits(1, 1); // fill1 = 1
    if (withLine)
        w.bits(1, 1);
    // Edges are relative to the current point. The width is stored as n - 2 in four bits, hence
    // the minimum of 2 and a ceiling of 17 bits.
    auto edge = [&](int dx, int dy) {
        const int n = qMax(qMax(bitsFor(dx), bitsFor(dy)), 2);
        w.bits(1, 1); // edge
        w.bits(1, 1); // straight
        w.bits(quint32(n - 2), 4);
        w.bits(1, 1); // general line
        w.sbits(dx, n);
        w.sbits(dy, n);
    };
    // Right, down, left and up: the four deltas add up to zero, so the outline ends exactly where
    // it began.
    edge(x1 - x0, 0);
    edge(0, y1 - y0);
    edge(x0 - x1, 0);
    edge(0, y0 - y1);
    // Six zero bits: a non-edge record with no flags set ends the list.
    w.bits(0, 6); // end
    return w.take();
}

QByteArray zlibCompress(const QByteArray &data)
{
    // compressBound gives the worst case, so the output fits in one call; compress2 then puts the
    // real length in size, and the buffer is cut to it.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 6);
    out.resize(qsizetype(size));
    return out;
}

// Makes a stream in the .lzma layout: 5 property bytes, an 8-byte size field, then the data.
// finish depends on those 13 bytes when it rearranges them.
QByteArray lzmaAlone(const QByteArray &data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&s, &options) != LZMA_OK)
        return QByteArray();
    // Half as much again plus 1024 bytes leaves room for the header and for input that doesn't
    // compress, since the encoder is run in a single call.
    QByteArray out(data.size() + data.size() / 2 + 1024, '\0');
    s.next_in = reinterpret_cast<const uint8_t *>(data.constData());
    s.avail_in = size_t(data.size());
    s.next_out = reinterpret_cast<uint8_t *>(out.data());
    s.avail_out = size_t(out.size());
    if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END)
        out.clear();
    out.resize(qsizetype(s.total_out));
    lzma_end(&s);
    return out;
}
} // namespace

SwfWriter::SwfWriter(QSizeF stage, qreal frameRate, int version)
    : m_stage(stage)
    , m_frameRate(frameRate)
    , m_version(version)
{}

// The header packs the code above a six-bit length. Code 9 with 3 bytes gives 579, stored as 43 02
// in hex. The length 63 is the mark for the long form, so a body of exactly 63 bytes already needs
// the extra 32-bit length.
QByteArray SwfWriter::tag(int code, const QByteArray &body)
{
    QByteArray b;
    if (body.size() < 63) {
        u16(b, (code << 6) | int(body.size()));
    } else {
        u16(b, (code << 6) | 63);
        u32(b, quint32(body.size()));
    }
    return b + body;
}

// Takes twips, unlike matrix, and the order is left, right, top, bottom. All four share one width:
// for 0, 2000, 0, 1000 it is 12 bits, so 5 + 48 bits fill 7 bytes.
QByteArray SwfWriter::rect(const QRectF &t)
{
    const qint64 v[4] = {qint64(t.left()), qint64(t.right()), qint64(t.top()), qint64(t.bottom())};
    int n = 1;
    for (qint64 x : v)
        n = qMax(n, bitsFor(x));
    BitWriter w;
    w.bits(quint32(n), 5);
    for (qint64 x : v)
        w.sbits(qint32(x), n);
    return w.take();
}

// Scale and skew are 16.16 fixed point, so 1.5 is stored as 98304; the translation is given in
// pixels and stored in twips. Parts that have no effect are left out, and the identity shrinks to
// one zero byte.
QByteArray SwfWriter::matrix(const QTransform &m)
{
    BitWriter w;
    const bool scale = m.m11() != 1 || m.m22() != 1;
    w.bits(scale ? 1 : 0, 1);
    if (scale) {
        const qint32 sx = qint32(std::lround(m.m11() * 65536)), sy = qint32(std::lround(m.m22() * 65536));
        const int n = qMax(bitsFor(sx), bitsFor(sy));
        w.bits(quint32(n), 5);
        w.sbits(sx, n);
        w.sbits(sy, n);
    }
    // The skew pair is independent of the scale pair: a quarter turn has m11 = m22 = 0, so both
    // are written.
    const bool rotate = m.m12() != 0 || m.m21() != 0;
    w.bits(rotate ? 1 : 0, 1);
    if (rotate) {
        const qint32 r0 = qint32(std::lround(m.m12() * 65536)), r1 = qint32(std::lround(m.m21() * 65536));
        const int n = qMax(bitsFor(r0), bitsFor(r1));
        w.bits(quint32(n), 5);
        w.sbits(r0, n);
        w.sbits(r1, n);
    }
    const int tx = tw(m.dx()), ty = tw(m.dy());
    const int n = (tx == 0 && ty == 0) ? 0 : qMax(bitsFor(tx), bitsFor(ty));
    w.bits(quint32(n), 5);
    w.sbits(tx, n);
    w.sbits(ty, n);
    return w.take();
}

void SwfWriter::setBackground(const QColor &c)
{
    QByteArray b;
    b.append(char(c.red()));
    b.append(char(c.green()));
    b.append(char(c.blue()));
    rawTag(9, b);
}

void SwfWriter::defineRect(int id, const QRectF &r, const QColor &fill, qreal lineWidth, const QColor &line)
{
    QByteArray b;
    u16(b, id);
    // The stroke lies half outside the edge, so the bounds grow by half its width: a rectangle
    // from 0 to 10 with a 2 pixel line has bounds from -20 to 220 twips.
    const qreal m = lineWidth / 2;
    b += rect(
        QRectF(QPointF(tw(r.left() - m), tw(r.top() - m)), QPointF(tw(r.right() + m), tw(r.bottom() + m))));
    b.append(char(1)); // one fill
    b.append(char(0x00));
    rgba(b, fill);
    if (lineWidth > 0) {
        b.append(char(1));
        u16(b, tw(lineWidth));
        rgba(b, line);
    } else {
        b.append(char(0));
    }
    // The same test as for the line style above, so the records never refer to a style that isn't
    // there.
    b += rectRecords(r, lineWidth > 0);
    rawTag(32, b);
}

void SwfWriter::defineGradientRect(int id, const QRectF &r, const QVector<QPair<int, QColor>> &stops,
                                   bool radial)
{
    QByteArray b;
    u16(b, id);
    b += rect(QRectF(QPointF(tw(r.left()), tw(r.top())), QPointF(tw(r.right()), tw(r.bottom()))));
    b.append(char(1));
    // The scale k is used for both axes, so a radial gradient stays round on a rectangle that
    // isn't square. The centre is passed in pixels because matrix converts it.
    b.append(char(radial ? 0x12 : 0x10));
    // The gradient square of 32768 twips onto the rectangle's width, centred on it.
    const qreal k = tw(r.width()) / 32768.0;
    b += matrix(QTransform(k, 0, 0, k, r.center().x(), r.center().y()));
    // The count has the low four bits to itself, so at most 15 stops can be given.
    b.append(char(stops.size() & 0x0f)); // pad, sRGB interpolation
    for (const auto &stop : stops) {
        // The position of the stop goes into one byte, so it runs from 0 to 255.
        b.append(char(stop.first));
        rgba(b, stop.second);
    }
    b.append(char(0));
    b += rectRecords(r, false);
    rawTag(32, b);
}

// Draws an open polyline; points must hold at least one point, since the first is read for the
// opening move.
void SwfWriter::defineLine(int id, const QVector<QPointF> &points, qreal width, const QColor &color,
                           LineFlags flags)
{
    QRectF box;
    // QRectF's union skips a null rectangle, so a point with no size would be lost; the tiny size
    // makes it count.
    for (const QPointF &p : points)
        box |= QRectF(p, QSizeF(0.01, 0.01));
    // The margin is the full width and at least one pixel, so thin lines and horizontal or
    // vertical ones still get a box with some area.
    const qreal m = qMax<qreal>(width, 1);
    const QRectF bounds(QPointF(tw(box.left() - m), tw(box.top() - m)),
                        QPointF(tw(box.right() + m), tw(box.bottom() + m)));
    QByteArray b;
    u16(b, id);
    // The format wants one box with the stroke and one for the edges; the same roomy box serves as
    // both.
    b += rect(bounds);
    b += rect(bounds);
    b.append(char(flags.noHScale || flags.noVScale ? 0x02 : 0x01)); // non-scaling / scaling strokes
    b.append(char(0));                                              // no fills
    b.append(char(1));
    u16(b, tw(width));
    // Round caps and joins, no fill; then the scaling flags and hinting; closing, round end caps.
    b.append(
        char((flags.noHScale ? 0x04 : 0) | (flags.noVScale ? 0x02 : 0) | (flags.pixelHinting ? 0x01 : 0)));
    b.append(char(0));
    rgba(b, color);
    BitWriter w;
    w.bits(0, 4); // fill bits
    w.bits(1, 4); // line bits
    w.bits(0, 1);
    w.bits(0, 1); // new styles
    w.bits(1, 1); // line
    w.bits(0, 1);
    w.bits(0, 1);
    w.bits(1, 1); // move
    const int x0 = tw(points.first().x()), y0 = tw(points.first().y());
    const int mb = qMax(bitsFor(x0), bitsFor(y0));
    w.bits(quint32(mb), 5);
    w.sbits(x0, mb);
    w.sbits(y0, mb);
    w.bits(1, 1); // line style 1
    int x = x0, y = y0;
    for (int i = 1; i < points.size(); ++i) {
        // Each point is rounded on its own and the delta is taken between rounded points, so
        // errors don't add up: x at 0, 0.03 and 0.06 gives 0, 1, 1 twips, thus deltas of 1 and 0.
        const int nx = tw(points[i].x()), ny = tw(points[i].y());
        const int dx = nx - x, dy = ny - y;
        const int n = qMax(qMax(bitsFor(dx), bitsFor(dy)), 2);
        w.bits(1, 1); // edge
        w.bits(1, 1); // straight
        w.bits(quint32(n - 2), 4);
        w.bits(1, 1); // general line
        w.sbits(dx, n);
        w.sbits(dy, n);
        x = nx;
        y = ny;
    }
    w.bits(0, 6);
    b += w.take();
    rawTag(83, b);
}

void SwfWriter::defineBitmapFill(int id, int bitmapId, const QRectF &r, const QTransform &fillMatrix,
                                 bool repeat, bool smooth)
{
    QByteArray b;
    u16(b, id);
    b += rect(QRectF(QPointF(tw(r.left()), tw(r.top())), QPointF(tw(r.right()), tw(r.bottom()))));
    b.append(char(1));
    // A repeating smoothed fill is 0x40; turning off repeat adds 1 and turning off smoothing adds
    // 2.
    b.append(char(0x40 | (repeat ? 0 : 0x01) | (smooth ? 0 : 0x02)));
    u16(b, bitmapId);
    // Bitmap pixels to twips: the given matrix, its translation in pixels as the writer takes it.
    b += matrix(QTransform(fillMatrix.m11() * 20, fillMatrix.m12() * 20, fillMatrix.m21() * 20,
                           fillMatrix.m22() * 20, fillMatrix.dx(), fillMatrix.dy()));
    b.append(char(0));
    b += rectRecords(r, false);
    rawTag(32, b);
}

// Both outlines come from rectRecords, so they have the same number of edges in the same order and
// can be matched pair by pair.
void SwfWriter::defineMorphRect(int id, const QRectF &from, const QColor &fromColor, const QRectF &to,
                                const QColor &toColor)
{
    auto twips = [](const QRectF &r) {
        return QRectF(QPointF(tw(r.left()), tw(r.top())), QPointF(tw(r.right()), tw(r.bottom())));
    };
    QByteArray b;
    u16(b, id);
    b += rect(twips(from));
    b += rect(twips(to));
    QByteArray styles;
    styles.append(char(1));
    styles.append(char(0x00));
    rgba(styles, fromColor);
    rgba(styles, toColor);
    styles.append(char(0));
    const QByteArray startEdges = rectRecords(from, false);
    // Distance from the end of this field to the second outline; that is why the styles and the
    // first outline are built before anything after the bounds is written.
    u32(b, quint32(styles.size() + startEdges.size()));
    b += styles + startEdges + rectRecords(to, false);
    rawTag(46, b);
}

void SwfWriter::defineEditText(int id, const QRectF &r, const QString &text, const QColor &color,
                               qreal height, bool html)
{
    QByteArray b;
    u16(b, id);
    b += rect(QRectF(QPointF(tw(r.left()), tw(r.top())), QPointF(tw(r.right()), tw(r.bottom()))));
    b.append(char(0x80 | 0x40 | 0x20 | 0x08 | 0x04 | 0x01)); // text, wrap, multiline, read-only, colour, font
    b.append(char(0x80 | (html ? 0x02 : 0)));                // font class (a system font), HTML
    b.append("_sans");
    b.append(char(0));
    u16(b, tw(height));
    rgba(b, color);
    b.append(char(0)); // variable name
    // The encoding follows the version that finish puts in the header, so the two agree.
    if (m_version <= 5) {
        QStringEncoder legacy("windows-1254"); // older files carry the author's code page
        b.append(legacy.encode(text));
    } else {
        b.append(text.toUtf8());
    }
    b.append(char(0));
    rawTag(37, b);
}

void SwfWriter::defineButton(int id, int characterId)
{
    QByteArray b;
    u16(b, id);
    b.append(char(0));
    u16(b, 0);            // no actions
    b.append(char(0x01)); // up state
    u16(b, characterId);
    u16(b, 1);
    // The identity, which comes out as a single zero byte.
    b += matrix(QTransform());
    b.append(char(0)); // colour transform: none
    b.append(char(0)); // end of records
    rawTag(34, b);
}

// The image isn't stretched to r: a bitmap 10 pixels wide spans 200 twips, or 10 stage pixels,
// whatever the width of r.
void SwfWriter::defineBitmapRect(int id, int bitmapId, const QRectF &r)
{
    QByteArray b;
    u16(b, id);
    b += rect(QRectF(QPointF(tw(r.left()), tw(r.top())), QPointF(tw(r.right()), tw(r.bottom()))));
    b.append(char(1));
    b.append(char(0x41)); // clipped, smoothed bitmap
    u16(b, bitmapId);
    // One bitmap pixel is 20 twips: scale 20 and the rectangle's corner.
    b += matrix(QTransform(20, 0, 0, 20, r.left(), r.top()));
    b.append(char(0));
    b += rectRecords(r, false);
    rawTag(32, b);
}

void SwfWriter::defineJpeg(int id, const QImage &image, int quality, const char *format)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    // QBuffer writes straight into data, so the bytes are there without closing it.
    image.save(&buf, format, quality);
    QByteArray b;
    u16(b, id);
    rawTag(21, b + data);
}

void SwfWriter::defineJpegWithAlpha(int id, const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The colour data is stored multiplied by the alpha.
    const QImage premultiplied = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage colours(argb.size(), QImage::Format_RGB32);
    QByteArray alpha;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y))[x];
            colours.setPixel(x, y, qRgb(qRed(p), qGreen(p), qBlue(p)));
            alpha.append(char(qAlpha(p)));
        }
    }
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    colours.save(&buf, "JPEG", 95);
    QByteArray b;
    u16(b, id);
    // The JPEG length tells a reader where the compressed alpha plane begins; that plane has one
    // byte per pixel, row by row.
    u32(b, quint32(jpeg.size()));
    rawTag(35, b + jpeg + zlibCompress(alpha));
}

void SwfWriter::defineLossless(int id, const QImage &image, bool withAlpha, int format)
{
    // Premultiplying turns every fully transparent pixel into 0, so in the table form they share
    // one entry.
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The place of the alpha depends on the format: before the colour for format 5, after it in a
    // format 3 table. Format 5 without alpha keeps a zero byte there, so pixels stay 4 bytes wide.
    auto colour = [&](QByteArray &out, QRgb p) {
        if (withAlpha && format == 5)
            out.append(char(qAlpha(p)));
        else if (format == 5)
            out.append(char(0));
        out.append(char(qRed(p)));
        out.append(char(qGreen(p)));
        out.append(char(qBlue(p)));
        if (withAlpha && format == 3)
            out.append(char(qAlpha(p)));
    };
    QByteArray pixels;
    QVector<QRgb> table;
    if (format == 3) {
        QByteArray indices;
        for (int y = 0; y < src.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                // The table grows in order of first appearance. An index is one byte, so format 3
                // is for images with at most 256 distinct colours.
                int i = int(table.indexOf(line[x]));
                if (i < 0) {
                    i = int(table.size());
                    table.append(line[x]);
                }
                indices.append(char(i));
            }
            // Testing the total size is enough, because each earlier row already ended on a
            // multiple of 4; a row of 5 pixels takes 8 bytes.
            while (indices.size() % 4)
                indices.append(char(0)); // rows are padded to 32 bits
        }
        // The table comes before the indices, and both are compressed as one block.
        for (QRgb c : table)
            colour(pixels, c);
        pixels += indices;
    } else {
        for (int y = 0; y < src.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            for (int x = 0; x < src.width(); ++x)
                colour(pixels, line[x]);
        }
    }
    QByteArray b;
    u16(b, id);
    b.append(char(format));
    u16(b, src.width());
    u16(b, src.height());
    // Stored as the count less one, so that 256 entries fit in a byte.
    if (format == 3)
        b.append(char(table.size() - 1));
    rawTag(withAlpha ? 36 : 20, b + zlibCompress(pixels));
}

void SwfWriter::place(int depth, int id, const QTransform &m, int clipDepth)
{
    QByteArray b;
    // The flags say which fields follow: 0x02 the character id, 0x04 the matrix, 0x40 the clip
    // depth. They must match what is appended below, or the rest of the tag is misread.
    b.append(char(0x02 | 0x04 | (clipDepth > 0 ? 0x40 : 0)));
    u16(b, depth);
    u16(b, id);
    b += matrix(m);
    if (clipDepth > 0)
        u16(b, clipDepth);
    rawTag(26, b);
}

void SwfWriter::moveTo(int depth, const QTransform &m)
{
    QByteArray b;
    // 0x01 changes what is already at this depth, so no character id is written.
    b.append(char(0x01 | 0x04));
    u16(b, depth);
    b += matrix(m);
    rawTag(26, b);
}

void SwfWriter::placePlain(int depth, int id)
{
    QByteArray b;
    b.append(char(0x02));
    u16(b, depth);
    u16(b, id);
    rawTag(26, b);
}

void SwfWriter::replace(int depth, int id)
{
    QByteArray b;
    // Both flags together swap in a new character at a depth already in use; no matrix is written.
    b.append(char(0x01 | 0x02));
    u16(b, depth);
    u16(b, id);
    rawTag(26, b);
}

void SwfWriter::setRatio(int depth, int ratio)
{
    QByteArray b;
    b.append(char(0x01 | 0x10));
    u16(b, depth);
    u16(b, ratio);
    rawTag(26, b);
}

void SwfWriter::remove(int depth)
{
    QByteArray b;
    u16(b, depth);
    rawTag(28, b);
}

void SwfWriter::stopAction()
{
    // The length is given because the second byte is zero, where a plain C string would end.
    rawTag(12, QByteArray("\x07\x00", 2));
}

void SwfWriter::showFrame()
{
    rawTag(1, QByteArray());
    if (m_inSprite)
        ++m_spriteFrames;
    else
        ++m_frames;
}

// There is one id, one counter and one buffer, so sprites can't be nested: a second call before
// endSprite discards the first.
void SwfWriter::beginSprite(int id)
{
    m_inSprite = true;
    m_spriteId = id;
    m_spriteFrames = 0;
    m_sprite.clear();
}

void SwfWriter::endSprite()
{
    // Cleared first, so that later showFrame calls count for the movie again.
    m_inSprite = false;
    QByteArray b;
    u16(b, m_spriteId);
    // The count precedes the sprite's tags and is known only now, which is why they are held back
    // in m_sprite until here.
    u16(b, m_spriteFrames);
    b += m_sprite + tag(0, QByteArray());
    rawTag(39, b);
}

void SwfWriter::rawTag(int code, const QByteArray &body)
{
    out() += tag(code, body);
}

// Changes no state, so one movie can be written with several compressions. A declaredLength of 0
// or more replaces the true length in the header.
QByteArray SwfWriter::finish(Compression c, qint64 declaredLength) const
{
    QByteArray body = rect(QRectF(0, 0, tw(m_stage.width()), tw(m_stage.height())));
    // 8.8 fixed point: 12.5 frames per second is stored as 3200.
    u16(body, int(std::lround(m_frameRate * 256)));
    u16(body, m_frames);
    body += m_tags + tag(0, QByteArray());
    // The length is that of the uncompressed file; the 8 bytes are the signature, the version and
    // this field, which are never compressed.
    const quint32 length = declaredLength >= 0 ? quint32(declaredLength) : quint32(body.size() + 8);
    QByteArray out;
    out.append(c == Compression::None ? "FWS" : c == Compression::Zlib ? "CWS" : "ZWS");
    out.append(char(m_version));
    u32(out, length);
    if (c == Compression::None)
        return out + body;
    if (c == Compression::Zlib)
        return out + zlibCompress(body);
    // ZWS: compressed length, the five property bytes, then the stream without the 8-byte size
    // field of the .lzma header.
    const QByteArray alone = lzmaAlone(body);
    // The 13 bytes left out are the 5 property bytes and the 8-byte size, so this counts the
    // packed data alone.
    u32(out, quint32(alone.size() - 13));
    return out + alone.mid(0, 5) + alone.mid(13);
}
