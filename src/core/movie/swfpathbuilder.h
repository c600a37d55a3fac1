#pragma once

#include "swfshape.h"

#include <QPoint>
#include <vector>

// One edge of a shape outline in twips: a straight line or a quadratic curve.
struct SwfEdge
{
    QPoint from, control, to;
    bool curve = false;
};

class SwfReader;

// Reads one edge record (after its type flag) that starts at from. A straight edge gets its
// midpoint as control point, so that it can blend with a curve.
SwfEdge readSwfEdge(SwfReader &r, QPoint from);

// Turns the edges of one style layer into painter paths. Each edge carries the fill on its left
// (fill 0), the fill on its right (fill 1) and its line style; the edges of each fill are turned to
// run one way round and linked end to start into closed outlines, and each line style's edges are
// joined into strokes where they meet.
class SwfPathBuilder
{
public:
    void reset(int fills, int lines);
    void addEdge(const SwfEdge &e, int fill0, int fill1, int line);
    // Fills in the layer's paths (its styles must already be set).
    void finish(SwfShape::Layer &layer, Qt::FillRule rule);

private:
    void closeIfRound(size_t line);

    std::vector<std::vector<SwfEdge>> m_fillEdges;
    std::vector<QPainterPath> m_linePaths;
    std::vector<QPoint> m_linePen; // where each line path currently ends
    std::vector<QPoint> m_lineStart;
};
