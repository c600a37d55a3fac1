#include "transportdevice.h"

#include <algorithm>
#include <cstring>

namespace {

// Base64 characters decoded per piece: a multiple of 4, so that every piece but the last decodes
// alone exactly as it would inside the whole text.
constexpr qsizetype kPiece = 64 * 1024;

// The length of the UTF-8 sequence that starts at the end of bytes and is cut short there: 0
// when the bytes end on a whole sequence (or on bytes that are no UTF-8, left to the check).
qsizetype cutSequence(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, n); ++back) {
        const uchar c = uchar(bytes.at(n - back));
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for the lead
        const qsizetype need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? back : 0;
    }
    return 0;
}

} // namespace

TransportDevice::TransportDevice(QByteArrayView text, std::pair<int, int> positions)
    : m_text(text)
{
    const auto [p1, p2] = positions;
    const qsizetype n = text.size();
    // As the text steps remove them: p1 from the text, then p2 from what is left.
    m_first = p1 < n ? p1 : -1;
    if (m_first >= 0)
        m_second = p2 < n - 1 ? (p2 >= p1 ? qsizetype(p2) + 1 : p2) : -1;
    else
        m_second = p2 < n ? p2 : -1;
    m_chunk.reserve(kPiece);
    open(QIODevice::ReadOnly);
}

bool TransportDevice::atEnd() const
{
    return m_done && m_offset >= m_decoded.size();
}

qint64 TransportDevice::bytesAvailable() const
{
    return m_decoded.size() - m_offset + QIODevice::bytesAvailable();
}

qint64 TransportDevice::readData(char *data, qint64 maxSize)
{
    qint64 given = 0;
    while (given < maxSize) {
        if (m_offset >= m_decoded.size() && !decodeMore())
            break;
        const qint64 take = std::min<qint64>(maxSize - given, m_decoded.size() - m_offset);
        std::memcpy(data + given, m_decoded.constData() + m_offset, size_t(take));
        m_offset += take;
        given += take;
    }
    return given;
}

bool TransportDevice::decodeMore()
{
    if (m_done)
        return false;
    m_decoded.clear();
    m_offset = 0;
    m_chunk.resize(0);
    const qsizetype n = m_text.size();
    while (m_next < n && m_chunk.size() < kPiece) {
        const qsizetype i = m_next++;
        if (i == m_first || i == m_second)
            continue;
        const char c = m_text.at(i);
        if (uchar(c) >= 0x80) {
            m_error = Error::NotBase64;
            m_done = true;
            return false;
        }
        m_chunk.append(c);
    }
    // Whatever is left may be one of the removed characters only.
    while (m_next < n && (m_next == m_first || m_next == m_second))
        ++m_next;
    const bool last = m_next >= n;
    // Padding belongs at the very end: inside the text it is an error, as for the whole text.
    if (!last && m_chunk.contains('=')) {
        m_error = Error::NotBase64;
        m_done = true;
        return false;
    }
    auto decoded = QByteArray::fromBase64Encoding(m_chunk, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        m_error = Error::NotBase64;
        m_done = true;
        return false;
    }
    m_decoded = std::move(*decoded);
    if (!checkUtf8(m_decoded, last)) {
        m_error = Error::NotUtf8;
        m_decoded.clear();
        m_done = true;
        return false;
    }
    // "," is one byte in UTF-8 and never part of a longer sequence: replaced in place.
    m_decoded.replace(',', '.');
    m_done = last;
    if (m_decoded.isEmpty())
        return last ? false : decodeMore();
    return true;
}

bool TransportDevice::checkUtf8(QByteArrayView piece, bool last)
{
    // A sequence cut by the end of the previous piece is checked with the start of this one.
    QByteArray joined;
    QByteArrayView whole = piece;
    if (!m_utf8Carry.isEmpty()) {
        joined = m_utf8Carry + piece.toByteArray();
        whole = joined;
    }
    const qsizetype cut = last ? 0 : cutSequence(whole);
    const bool valid = whole.first(whole.size() - cut).isValidUtf8();
    m_utf8Carry = whole.last(cut).toByteArray();
    return valid;
}
