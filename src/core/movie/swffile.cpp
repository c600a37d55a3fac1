/*
 * Turns the bytes of a movie into header values and a plain tag stream. read checks the signature
 * and the declared length, fills m_body by copying or by one of the two decompressors, then parses
 * the stage, frame rate and frame count from its start and keeps the rest as tags. Each failure
 * goes through fail, which stores the message and returns false, so callers can return its result
 * directly.
 */
#include "swffile.h"

#include "swflimits.h"
#include "swfreader.h"

#include <lzma.h>
#include <zlib.h>

bool SwfFile::isSwf(const QByteArray &bytes)
{
    return bytes.size() >= 3 &&
           (bytes.startsWith("FWS") || bytes.startsWith("CWS") || bytes.startsWith("ZWS"));
}

bool SwfFile::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool SwfFile::read(const QByteArray &bytes)
{
    if (!isSwf(bytes))
        return fail(QStringLiteral("not an SWF file"));
    if (bytes.size() < 8)
        return fail(QStringLiteral("SWF header truncated"));
    // Skips the three signature letters: one byte of version and four of length remain,
    // uncompressed in all three forms.
    SwfReader head(bytes.constData() + 3, 5);
    m_version = head.u8();
    const qint64 fileLength = head.u32();
    // The declared length includes the eight header bytes, so the body is that much shorter; fewer
    // than five bytes of body are refused.
    if (fileLength < 8 + 5)
        return fail(QStringLiteral("SWF file length %1 too small").arg(fileLength));
    if (fileLength - 8 > SwfLimits::maxUncompressedBytes)
        return fail(QStringLiteral("SWF uncompressed size %1 exceeds the limit of %2 bytes")
                        .arg(fileLength)
                        .arg(SwfLimits::maxUncompressedBytes));
    const qint64 expected = fileLength - 8;
    if (bytes[0] == 'F') {
        // mid stops at the end of the data, so a short file gives a short body here.
        m_body = bytes.mid(8, expected);
    } else if (bytes[0] == 'C') {
        if (!inflateZlib(bytes.mid(8), expected))
            return false;
    } else if (!inflateLzma(bytes, expected)) {
        return false;
    }
    // A body shorter than declared is accepted as long as its tags parse: many writers get the
    // length slightly wrong. What is missing shows up as a truncated tag.
    SwfReader r(m_body);
    m_stage = r.rect();
    m_frameRate = r.fixed8();
    m_frameCount = r.u16();
    if (!r.ok())
        return fail(QStringLiteral("SWF header truncated"));
    if (m_frameRate < 0)
        m_frameRate = 0;
    const qreal w = m_stage.width() / 20.0, h = m_stage.height() / 20.0;
    // Twips are converted to pixels first. Written as a negation, the test also refuses a side
    // that is not a number.
    if (!(w >= 1 && h >= 1))
        return fail(QStringLiteral("SWF stage size %1 x %2 is empty").arg(w).arg(h));
    if (w > SwfLimits::maxStageSide || h > SwfLimits::maxStageSide)
        return fail(QStringLiteral("SWF stage size %1 x %2 exceeds the limit of %3 pixels")
                        .arg(w)
                        .arg(h)
                        .arg(SwfLimits::maxStageSide));
    // The header fields vary in length because the rectangle is bit-packed, so the tags start
    // wherever the reader stopped.
    m_tags = m_body.mid(r.pos());
    m_body.clear();
    return true;
}

bool SwfFile::inflateZlib(const QByteArray &bytes, qint64 expected)
{
    // The output buffer has exactly the declared size and is never grown, which bounds what
    // inflate can write.
    m_body.resize(qsizetype(expected));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return fail(QStringLiteral("zlib initialisation failed"));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    zs.avail_in = uInt(bytes.size());
    zs.next_out = reinterpret_cast<Bytef *>(m_body.data());
    zs.avail_out = uInt(m_body.size());
    const int rc = inflate(&zs, Z_FINISH);
    const qint64 produced = qint64(zs.total_out);
    inflateEnd(&zs);
    // Z_BUF_ERROR means that the input ran out or the buffer filled before the end of the stream.
    // What was produced until then is kept, and truncate cuts off the unused tail.
    if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR)
        return fail(QStringLiteral("SWF zlib data corrupt (%1)").arg(rc));
    if (produced == 0)
        return fail(QStringLiteral("SWF zlib data empty"));
    m_body.truncate(qsizetype(produced));
    return true;
}

bool SwfFile::inflateLzma(const QByteArray &bytes, qint64 expected)
{
    // ZWS: signature, version, UI32 uncompressed length, UI32 compressed length, five bytes of
    // LZMA properties, then the raw LZMA stream.
    if (bytes.size() < 17)
        return fail(QStringLiteral("SWF LZMA header truncated"));
    lzma_stream ls = LZMA_STREAM_INIT;
    // The second argument caps the decoder's own memory at 256 MiB, since the dictionary size
    // comes from the file's property bytes.
    if (lzma_alone_decoder(&ls, 256 * 1024 * 1024) != LZMA_OK)
        return fail(QStringLiteral("LZMA initialisation failed"));
    // The .lzma "alone" header is the five property bytes and the 64-bit uncompressed size.
    QByteArray header = bytes.mid(12, 5);
    // The size is written low byte first: 1000 is 0x3E8, so the bytes are E8 03 and six zeros.
    for (int i = 0; i < 8; ++i)
        header.append(char((quint64(expected) >> (8 * i)) & 0xff));
    m_body.resize(qsizetype(expected));
    ls.next_out = reinterpret_cast<uint8_t *>(m_body.data());
    ls.avail_out = size_t(m_body.size());
    ls.next_in = reinterpret_cast<const uint8_t *>(header.constData());
    ls.avail_in = size_t(header.size());
    // The rebuilt header goes in on its own with LZMA_RUN, as more input follows. The second call
    // continues the same stream straight from the file's bytes at offset 17, which saves joining
    // the two in a new buffer.
    lzma_ret rc = lzma_code(&ls, LZMA_RUN);
    if (rc == LZMA_OK) {
        ls.next_in = reinterpret_cast<const uint8_t *>(bytes.constData() + 17);
        ls.avail_in = size_t(bytes.size() - 17);
        rc = lzma_code(&ls, LZMA_FINISH);
    }
    const qint64 produced = qint64(ls.total_out);
    lzma_end(&ls);
    // As with zlib, a stream that stops early or fills the buffer is accepted with what it gave.
    if (rc != LZMA_STREAM_END && rc != LZMA_OK && rc != LZMA_BUF_ERROR)
        return fail(QStringLiteral("SWF LZMA data corrupt (%1)").arg(int(rc)));
    if (produced == 0)
        return fail(QStringLiteral("SWF LZMA data empty"));
    m_body.truncate(qsizetype(produced));
    return true;
}
