/*
 * Decodes SWF fields from one byte range through a single cursor, m_pos. Byte reads drop any bits
 * left in m_bitBuffer, so they start at a whole byte, while bits() takes whole bytes from the same
 * cursor and hands them out highest bit first. The compound readers (rect, matrix, colorTransform)
 * are built from these and depend on the order of their calls. Once m_overrun is set, nothing here
 * clears it.
 */
#include "swfreader.h"

#include "swfcolortransform.h"

#include <QStringDecoder>
#include <cstring>

uint8_t SwfReader::u8()
{
    m_bitCount = 0;
    if (m_pos >= m_size) {
        m_overrun = true;
        return 0;
    }
    return m_data[m_pos++];
}

uint16_t SwfReader::u16()
{
    // The low byte needs its own statement because C++ does not fix the order in which the
    // operands of | are evaluated. Bytes 34 12 (hex) give 0x1234.
    const uint16_t lo = u8();
    return uint16_t(lo | (uint16_t(u8()) << 8));
}

uint32_t SwfReader::u32()
{
    const uint32_t lo = u16();
    return lo | (uint32_t(u16()) << 16);
}

float SwfReader::f32()
{
    const uint32_t v = u32();
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

void SwfReader::skip(qsizetype n)
{
    m_bitCount = 0;
    // Comparing with remaining() avoids overflowing m_pos + n. A bad length also moves to the end,
    // so loops testing atEnd() stop.
    if (n < 0 || n > remaining()) {
        m_overrun = true;
        m_pos = m_size;
        return;
    }
    m_pos += n;
}

SwfReader SwfReader::sub(qsizetype n)
{
    m_bitCount = 0;
    if (n < 0)
        n = 0;
    qsizetype take = n;
    if (take > remaining()) {
        take = remaining();
        m_overrun = true;
    }
    SwfReader r(current(), take);
    r.m_legacyText = m_legacyText;
    // The parent moves past the whole range however much the sub-reader consumes, and a later
    // overrun in the sub-reader does not reach the parent.
    m_pos += take;
    return r;
}

QByteArray SwfReader::bytes(qsizetype n)
{
    m_bitCount = 0;
    // QByteArray treats a negative size as "measure up to the terminator", so it must not get one.
    if (n < 0)
        n = 0;
    qsizetype take = qMin(n, remaining());
    if (take < n)
        m_overrun = true;
    QByteArray out(current(), take);
    m_pos += take;
    return out;
}

QString SwfReader::string()
{
    m_bitCount = 0;
    const qsizetype start = m_pos;
    while (m_pos < m_size && m_data[m_pos] != 0)
        ++m_pos;
    const QByteArrayView raw(reinterpret_cast<const char *>(m_data + start), m_pos - start);
    QString s;
    if (m_legacyText) {
        QStringDecoder decoder("windows-1254");
        s = decoder.isValid() ? decoder.decode(raw) : QString::fromLatin1(raw);
    } else {
        s = QString::fromUtf8(raw);
    }
    if (m_pos < m_size)
        ++m_pos;
    else
        m_overrun = true;
    return s;
}

uint32_t SwfReader::bits(int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        if (m_bitCount == 0) {
            if (m_pos >= m_size) {
                m_overrun = true;
                // Past the end the bits are zeros and m_pos stays put.
                m_bitBuffer = 0;
            } else {
                m_bitBuffer = m_data[m_pos++];
            }
            m_bitCount = 8;
        }
        --m_bitCount;
        // From byte 0xB4 (10110100), bits(3) gives 5 and then bits(5) gives 20.
        v = (v << 1) | ((m_bitBuffer >> m_bitCount) & 1u);
    }
    return v;
}

int32_t SwfReader::sbits(int n)
{
    if (n <= 0)
        return 0;
    const uint32_t v = bits(n);
    // Extends the sign bit: five bits 11101 read as 29 become -3. At n = 32 the shift would be
    // undefined, and the plain cast is enough.
    if (n < 32 && (v & (1u << (n - 1))))
        return int32_t(v | ~((1u << n) - 1));
    return int32_t(v);
}

QRectF SwfReader::rect()
{
    align();
    const int n = int(bits(5));
    const qreal xmin = sbits(n), xmax = sbits(n), ymin = sbits(n), ymax = sbits(n);
    align();
    return QRectF(QPointF(xmin, ymin), QPointF(xmax, ymax));
}

QTransform SwfReader::matrix()
{
    align();
    qreal sx = 1, sy = 1, r0 = 0, r1 = 0;
    if (flag()) {
        const int n = int(bits(5));
        sx = fbits(n);
        sy = fbits(n);
    }
    if (flag()) {
        const int n = int(bits(5));
        r0 = fbits(n);
        r1 = fbits(n);
    }
    const int n = int(bits(5));
    const qreal tx = sbits(n), ty = sbits(n);
    align();
    return QTransform(sx, r0, r1, sy, tx, ty);
}

QColor SwfReader::rgb()
{
    const int r = u8(), g = u8(), b = u8();
    return QColor(r, g, b);
}

QColor SwfReader::rgba()
{
    const int r = u8(), g = u8(), b = u8(), a = u8();
    return QColor(r, g, b, a);
}

SwfColorTransform SwfReader::colorTransform(bool withAlpha)
{
    align();
    SwfColorTransform cx;
    // The add flag comes first, but the multipliers are stored before the addends, so the two
    // blocks below cannot be swapped.
    const bool hasAdd = flag(), hasMult = flag();
    const int n = int(bits(4));
    if (hasMult) {
        cx.mult[0] = sbits(n) / 256.0f;
        cx.mult[1] = sbits(n) / 256.0f;
        cx.mult[2] = sbits(n) / 256.0f;
        if (withAlpha)
            cx.mult[3] = sbits(n) / 256.0f;
    }
    if (hasAdd) {
        cx.add[0] = float(sbits(n));
        cx.add[1] = float(sbits(n));
        cx.add[2] = float(sbits(n));
        if (withAlpha)
            cx.add[3] = float(sbits(n));
    }
    align();
    return cx;
}
