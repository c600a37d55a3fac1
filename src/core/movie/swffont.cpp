/*
 * Turns the body of a font tag into one painter path per glyph. Reading collects a table of
 * offsets, then parses each glyph from the slice between its offset and the next, and the paths
 * are handed out by index afterwards.
 */
#include "swffont.h"

#include "swflimits.h"
#include "swfreader.h"
#include "swfshape.h"

bool SwfFont::read(SwfReader &r, int version, QString *error, qint64 *edgeBudget)
{
    QVector<quint32> offsets;
    qsizetype tableStart = r.pos();
    qsizetype end = r.size();
    if (version == 1) {
        // This version stores no count. The first offset is also the table's size in bytes at two
        // bytes an entry, so 10 means 5 glyphs.
        const int first = r.u16();
        const int count = first / 2;
        offsets.append(quint32(first));
        for (int i = 1; i < count && r.ok(); ++i)
            offsets.append(r.u16());
    } else {
        m_emSize = version == 3 ? 1024 * 20 : 1024;
        const int flags = r.u8();
        const bool wideOffsets = flags & 0x08;
        m_italic = flags & 0x02;
        m_bold = flags & 0x01;
        r.u8(); // language
        const int nameLength = r.u8();
        m_name = QString::fromUtf8(r.bytes(nameLength)).remove(QChar(0));
        const int count = r.u16();
        tableStart = r.pos();
        for (int i = 0; i < count && r.ok(); ++i)
            offsets.append(wideOffsets ? r.u32() : r.u16());
        // One more offset follows the table and closes the last glyph. Like the others it counts
        // from tableStart.
        if (count > 0)
            end = tableStart + qsizetype(wideOffsets ? r.u32() : r.u16());
    }
    if (!r.ok()) {
        *error = QStringLiteral("font %1 truncated").arg(m_name);
        return false;
    }
    if (offsets.size() > SwfLimits::maxGlyphsPerFont) {
        *error = QStringLiteral("font has too many glyphs");
        return false;
    }
    const qsizetype size = r.size();
    for (int i = 0; i < offsets.size(); ++i) {
        const qsizetype from = tableStart + offsets[i];
        const qsizetype to = i + 1 < offsets.size() ? tableStart + offsets[i + 1] : end;
        QPainterPath path;
        // An empty or out-of-range slice, or a glyph that fails to parse, leaves an empty path
        // that still takes its index, so later glyphs keep their numbers.
        if (from >= 0 && from < to && to <= size) {
            SwfReader g(r.current() - r.pos() + from, to - from);
            SwfShape shape;
            if (shape.readGlyph(g, edgeBudget))
                path = shape.outline();
        }
        if (edgeBudget && *edgeBudget < 0) {
            *error = QStringLiteral("glyphs exceed the limit of %1 edges").arg(SwfLimits::maxEdges);
            return false;
        }
        m_glyphs.append(path);
    }
    return true;
}

const QPainterPath &SwfFont::glyph(int index) const
{
    static const QPainterPath empty;
    return index >= 0 && index < m_glyphs.size() ? m_glyphs[index] : empty;
}
