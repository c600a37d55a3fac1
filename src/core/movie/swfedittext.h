#pragma once

#include "swfcharacter.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;
class SwfReader;
class SwfColorTransform;

// A text field (DefineEditText) with its initial text, plain or in the format's small HTML
// subset. Movies here take no input, so it only shows that text, laid out in its bounds with the
// system's fonts (the embedded font's name where it has one).
class SwfEditText : public SwfCharacter
{
public:
    SwfEditText()
        : SwfCharacter(Kind::EditText)
    {}

    bool read(SwfReader &r, const SwfDictionary &dictionary);

    QRectF bounds() const { return m_bounds; } // twips
    QString text() const { return m_text; }
    // Draws in the field's own coordinates (twips) under the painter's transform.
    void paint(QPainter &p, const SwfColorTransform &cx, bool coverageOnly) const;

private:
    QRectF m_bounds;
    QString m_text;
    QString m_family;
    bool m_bold = false, m_italic = false;
    qreal m_height = 240; // twips
    QColor m_color = Qt::black;
    int m_align = 0; // left, right, centre, justify
    qreal m_leftMargin = 0, m_rightMargin = 0, m_indent = 0, m_leading = 0;
    bool m_html = false, m_wordWrap = false, m_multiline = false, m_password = false;
    bool m_border = false;
};
