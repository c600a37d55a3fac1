#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstdint>

class SwfColorTransform;

// Reads the little-endian fields and bit fields of SWF data from a byte range. Reading past the
// end never touches memory outside the range: it yields zeros and marks the reader as overrun, so
// a parser checks ok() once after a record instead of after every field.
class SwfReader
{
public:
    SwfReader() = default;
    SwfReader(const char *data, qsizetype size)
        : m_data(reinterpret_cast<const uint8_t *>(data))
        , m_size(size)
    {}
    explicit SwfReader(const QByteArray &bytes)
        : SwfReader(bytes.constData(), bytes.size())
    {}

    bool ok() const { return !m_overrun; }
    bool atEnd() const { return m_pos >= m_size; }
    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_size; }
    qsizetype remaining() const { return m_pos < m_size ? m_size - m_pos : 0; }
    const char *current() const { return reinterpret_cast<const char *>(m_data + m_pos); }

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int16_t s16() { return int16_t(u16()); }
    qreal fixed8() { return s16() / 256.0; } // 8.8 signed
    qreal fixed16() { return int32_t(u32()) / 65536.0; }
    float f32();
    void skip(qsizetype n);
    // A sub-reader over the next n bytes (fewer if the data ends first, which marks the overrun).
    SwfReader sub(qsizetype n);
    QByteArray bytes(qsizetype n);
    // Zero-terminated; UTF-8 from version 6 on. Older files carry the author's ANSI code page,
    // taken here as Windows-1254 (Turkish), which sub-readers inherit.
    QString string();
    void setLegacyText(bool on) { m_legacyText = on; }

    uint32_t bits(int n);
    int32_t sbits(int n);
    qreal fbits(int n) { return sbits(n) / 65536.0; }
    bool flag() { return bits(1) != 0; }
    void align() { m_bitCount = 0; }

    QRectF rect(); // in twips
    QTransform matrix();
    QColor rgb();
    QColor rgba();
    SwfColorTransform colorTransform(bool withAlpha);

private:
    const uint8_t *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    uint8_t m_bitBuffer = 0;
    int m_bitCount = 0;
    bool m_overrun = false;
    bool m_legacyText = false;
};
