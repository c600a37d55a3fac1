#pragma once

#include "swfcharacter.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <QVector>

class SwfReader;

// Static text (DefineText, DefineText2): runs of glyphs of embedded fonts at given positions.
class SwfText : public SwfCharacter
{
public:
    struct Run
    {
        QColor color;
        QPainterPath path; // in text coordinates (twips), before the text matrix
    };

    SwfText()
        : SwfCharacter(Kind::Text)
    {}

    // version 1 or 2 (colours with alpha); fonts must already be in the dictionary.
    bool read(SwfReader &r, int version, const SwfDictionary &dictionary);

    QTransform matrix() const { return m_matrix; }
    const QVector<Run> &runs() const { return m_runs; }

private:
    QRectF m_bounds;
    QTransform m_matrix;
    QVector<Run> m_runs;
};
