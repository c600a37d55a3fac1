#include "gifwriter.h"

namespace {
void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// LZW codes of 3 bits (minimum code size 2), packed low bit first, cut into sub-blocks.
class CodeStream
{
public:
    void put(int code)
    {
        m_acc |= quint32(code) << m_bits;
        m_bits += 3;
        while (m_bits >= 8) {
            m_bytes.append(char(m_acc & 0xff));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray blocks()
    {
        if (m_bits > 0)
            m_bytes.append(char(m_acc & 0xff));
        m_acc = 0;
        m_bits = 0;
        QByteArray out;
        for (qsizetype at = 0; at < m_bytes.size(); at += 255) {
            const QByteArray chunk = m_bytes.mid(at, 255);
            out.append(char(chunk.size()));
            out.append(chunk);
        }
        out.append('\0');
        return out;
    }

private:
    QByteArray m_bytes;
    quint32 m_acc = 0;
    int m_bits = 0;
};

constexpr int clearCode = 4;
constexpr int endCode = 5;
} // namespace

GifWriter::GifWriter(QSize screen, QColor first, QColor second)
    : m_screen(screen)
    , m_colors{first, second}
{}

void GifWriter::addFrame(const QRect &rect, int fill, int delayCs)
{
    // Graphic control: no transparency, the delay in hundredths of a second.
    m_frames.append("\x21\xf9\x04\x00", 4);
    put16(m_frames, delayCs);
    m_frames.append("\x00\x00", 2);
    m_frames.append('\x2c');
    put16(m_frames, rect.x());
    put16(m_frames, rect.y());
    put16(m_frames, rect.width());
    put16(m_frames, rect.height());
    m_frames.append('\0');
    m_frames.append('\x02'); // minimum code size
    CodeStream codes;
    codes.put(clearCode);
    if (fill >= 0) {
        // A clear code after every second pixel keeps the table, and so the code width, fixed.
        const qint64 pixels = qint64(rect.width()) * rect.height();
        for (qint64 i = 0; i < pixels; ++i) {
            if (i > 0 && i % 2 == 0)
                codes.put(clearCode);
            codes.put(fill);
        }
    }
    codes.put(endCode);
    m_frames.append(codes.blocks());
}

QByteArray GifWriter::finish() const
{
    QByteArray out("GIF89a");
    put16(out, m_screen.width());
    put16(out, m_screen.height());
    out.append('\x80'); // a global table of two colours
    out.append('\0');
    out.append('\0');
    for (const QColor &c : m_colors) {
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    // Looping: the application extension with its loop count.
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
    put16(out, m_loops);
    out.append('\0');
    out.append(m_frames);
    out.append('\x3b');
    return out;
}
