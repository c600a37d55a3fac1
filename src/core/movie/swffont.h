#pragma once

#include "swfcharacter.h"

#include <QPainterPath>
#include <QString>
#include <QVector>

class SwfReader;

// The embedded glyph outlines of a font (DefineFont, DefineFont2, DefineFont3), for static text.
class SwfFont : public SwfCharacter
{
public:
    SwfFont()
        : SwfCharacter(Kind::Font)
    {}

    // version 1, 2 or 3; the reader is the tag body after the font id.
    bool read(SwfReader &r, int version, QString *error, qint64 *edgeBudget = nullptr);

    int glyphCount() const { return int(m_glyphs.size()); }
    const QPainterPath &glyph(int index) const;
    // Glyph units per em: the text height divides by this.
    qreal emSize() const { return m_emSize; }
    QString name() const { return m_name; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }

private:
    QVector<QPainterPath> m_glyphs;
    qreal m_emSize = 1024;
    QString m_name;
    bool m_bold = false;
    bool m_italic = false;
};
