#pragma once

#include "swfcharacter.h"
#include "swfpathbuilder.h"
#include "swfshape.h"

#include <QRectF>
#include <QVector>

class SwfReader;

// A shape tween (DefineMorphShape, DefineMorphShape2): a start and an end shape with the same
// edges and styles, shown at any point between them by the ratio of its placement (0..65535).
class SwfMorphShape : public SwfCharacter
{
public:
    SwfMorphShape()
        : SwfCharacter(Kind::MorphShape)
    {}

    // version 1 or 2, the reader after the character id.
    bool read(SwfReader &r, int version, qint64 *edgeBudget = nullptr);

    // The shape at the ratio; the last one asked for is kept.
    const QVector<SwfShape::Layer> &layersAt(int ratio) const;
    QRectF boundsAt(int ratio) const; // twips

private:
    struct Edge
    {
        SwfEdge start, end;
        int fill0 = 0, fill1 = 0, line = 0;
    };

    QVector<Edge> m_edges;
    QVector<SwfFillStyle> m_startFills, m_endFills;
    QVector<SwfLineStyle> m_startLines, m_endLines;
    QRectF m_startBounds, m_endBounds;
    mutable int m_cachedRatio = -1;
    mutable QVector<SwfShape::Layer> m_cached;
};
