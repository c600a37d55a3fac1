#pragma once

#include "swfcharacter.h"
#include "swffillstyle.h"
#include "swflinestyle.h"

#include <QPainterPath>
#include <QRectF>
#include <QVector>

class SwfReader;

// A shape: its edge records turned into painter paths (see SwfPathBuilder). Records after a
// change of style arrays start a new layer, drawn above the last.
class SwfShape : public SwfCharacter
{
public:
    struct Layer
    {
        QVector<SwfFillStyle> fills;
        QVector<SwfLineStyle> lines;
        QVector<QPainterPath> fillPaths; // index i: fill i + 1
        QVector<QPainterPath> linePaths; // index i: line i + 1
    };

    SwfShape()
        : SwfCharacter(Kind::Shape)
    {}

    // DefineShape 1..4 after the character id.
    // edgeBudget, when given, is reduced by the edges read; reading fails when it runs out.
    bool read(SwfReader &r, int shapeVersion, qint64 *edgeBudget = nullptr);
    // A glyph outline of a font: no style arrays, fill 1 is the text colour.
    bool readGlyph(SwfReader &r, qint64 *edgeBudget = nullptr);

    QRectF bounds() const { return m_bounds; } // twips
    const QVector<Layer> &layers() const { return m_layers; }
    // The filled outlines of all layers in one path, as glyphs use it.
    QPainterPath outline() const;

private:
    bool readRecords(SwfReader &r, int shapeVersion, Layer first, qint64 *edgeBudget);

    QRectF m_bounds;
    QVector<Layer> m_layers;
    bool m_winding = false;
};
