/*
 * Turns text records into coloured glyph paths, one run per record. Font, colour, position and
 * height carry over from record to record until a flag byte replaces them.
 */
#include "swftext.h"

#include "swffont.h"
#include "swfreader.h"

bool SwfText::read(SwfReader &r, int version, const SwfDictionary &dictionary)
{
    m_bounds = r.rect();
    m_matrix = r.matrix();
    const int glyphBits = r.u8();
    const int advanceBits = r.u8();
    const SwfFont *font = nullptr;
    QColor color = Qt::black;
    qreal x = 0, y = 0, height = 0;
    while (r.ok()) {
        const int head = r.u8();
        if (head == 0)
            break;
        if (head & 0x08) {
            const int id = r.u16();
            const auto it = dictionary.constFind(id);
            // An unknown id clears the font rather than keeping the previous one; its glyph
            // entries are still read and advance x.
            font = it != dictionary.constEnd() && *it && (*it)->kind() == Kind::Font
                       ? static_cast<const SwfFont *>(it->get())
                       : nullptr;
        }
        if (head & 0x04)
            color = version >= 2 ? r.rgba() : r.rgb();
        if (head & 0x01)
            x = r.s16();
        if (head & 0x02)
            y = r.s16();
        // Height shares the font's flag but follows the offsets in the stream, so it can't be read
        // earlier.
        if (head & 0x08)
            height = r.u16();
        const int count = r.u8();
        Run run;
        run.color = color;
        for (int i = 0; i < count && r.ok(); ++i) {
            const int index = int(r.bits(glyphBits));
            const int advance = r.sbits(advanceBits);
            if (font) {
                // Height 512 with an em size of 1024 halves the outline.
                const qreal s = height / font->emSize();
                run.path.addPath(QTransform(s, 0, 0, s, x, y).map(font->glyph(index)));
            }
            x += advance;
        }
        // Glyph entries are bit-packed, while the next record starts on a whole byte.
        r.align();
        if (!run.path.isEmpty())
            m_runs.append(run);
    }
    return r.ok();
}
