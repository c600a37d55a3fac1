#include "swfshape.h"

#include "swfreader.h"

#include <QHash>
#include <climits>
#include <vector>

namespace {
struct Edge
{
    QPoint from, control, to;
    bool curve = false;
};

quint64 pointKey(QPoint p)
{
    return (quint64(quint32(p.x())) << 32) | quint32(p.y());
}

// Links the edges of one fill into closed outlines.
QPainterPath fillPath(const std::vector<Edge> &edges, Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    QHash<quint64, std::vector<int>> byStart;
    byStart.reserve(qsizetype(edges.size()));
    for (int i = 0; i < int(edges.size()); ++i)
        byStart[pointKey(edges[size_t(i)].from)].push_back(i);
    std::vector<bool> used(edges.size(), false);
    for (int i = 0; i < int(edges.size()); ++i) {
        if (used[size_t(i)])
            continue;
        const QPoint start = edges[size_t(i)].from;
        path.moveTo(start);
        int cur = i;
        while (cur >= 0) {
            used[size_t(cur)] = true;
            const Edge &e = edges[size_t(cur)];
            if (e.curve)
                path.quadTo(e.control, e.to);
            else
                path.lineTo(e.to);
            if (e.to == start)
                break;
            cur = -1;
            auto it = byStart.find(pointKey(e.to));
            if (it != byStart.end()) {
                for (int j : *it) {
                    if (!used[size_t(j)]) {
                        cur = j;
                        break;
                    }
                }
            }
        }
        path.closeSubpath();
    }
    return path;
}

struct LayerBuilder
{
    std::vector<std::vector<Edge>> fillEdges;
    std::vector<QPainterPath> linePaths;
    std::vector<QPoint> linePen; // where each line path currently ends
    std::vector<QPoint> lineStart;

    void reset(int fills, int lines)
    {
        fillEdges.assign(size_t(fills), {});
        linePaths.assign(size_t(lines), QPainterPath());
        linePen.assign(size_t(lines), QPoint(INT_MIN, INT_MIN));
        lineStart.assign(size_t(lines), QPoint(INT_MIN, INT_MIN));
    }

    void addEdge(const Edge &e, int fill0, int fill1, int line)
    {
        if (fill1 > 0 && fill1 <= int(fillEdges.size()))
            fillEdges[size_t(fill1 - 1)].push_back(e);
        if (fill0 > 0 && fill0 <= int(fillEdges.size()))
            fillEdges[size_t(fill0 - 1)].push_back(Edge{e.to, e.control, e.from, e.curve});
        if (line > 0 && line <= int(linePaths.size())) {
            const size_t l = size_t(line - 1);
            QPainterPath &p = linePaths[l];
            if (linePen[l] != e.from) {
                closeIfRound(l);
                p.moveTo(e.from);
                lineStart[l] = e.from;
            }
            if (e.curve)
                p.quadTo(e.control, e.to);
            else
                p.lineTo(e.to);
            linePen[l] = e.to;
        }
    }

    void closeIfRound(size_t l)
    {
        if (linePen[l] == lineStart[l] && linePen[l].x() != INT_MIN && linePaths[l].elementCount() > 2)
            linePaths[l].closeSubpath();
    }

    void finish(SwfShape::Layer &layer, Qt::FillRule rule)
    {
        for (size_t l = 0; l < linePaths.size(); ++l) {
            if (!(l < size_t(layer.lines.size()) && layer.lines[qsizetype(l)].noClose))
                closeIfRound(l);
        }
        layer.fillPaths.clear();
        for (const auto &edges : fillEdges)
            layer.fillPaths.append(fillPath(edges, rule));
        layer.linePaths = QVector<QPainterPath>(linePaths.begin(), linePaths.end());
    }
};

QVector<SwfFillStyle> readFills(SwfReader &r, int version)
{
    int count = r.u8();
    if (count == 0xff && version >= 2)
        count = r.u16();
    QVector<SwfFillStyle> fills;
    for (int i = 0; i < count && r.ok(); ++i)
        fills.append(SwfFillStyle::read(r, version));
    return fills;
}

QVector<SwfLineStyle> readLines(SwfReader &r, int version)
{
    int count = r.u8();
    if (count == 0xff && version >= 2)
        count = r.u16();
    QVector<SwfLineStyle> lines;
    for (int i = 0; i < count && r.ok(); ++i)
        lines.append(SwfLineStyle::read(r, version));
    return lines;
}
} // namespace

bool SwfShape::read(SwfReader &r, int shapeVersion)
{
    m_bounds = r.rect();
    if (shapeVersion >= 4) {
        r.rect(); // edge bounds
        r.bits(5);
        m_winding = r.flag();
        r.bits(2);
        r.align();
    }
    Layer first;
    first.fills = readFills(r, shapeVersion);
    first.lines = readLines(r, shapeVersion);
    return r.ok() && readRecords(r, shapeVersion, first);
}

bool SwfShape::readGlyph(SwfReader &r)
{
    Layer first;
    SwfFillStyle text;
    first.fills.append(text);
    if (!readRecords(r, 1, first))
        return false;
    m_bounds = outline().boundingRect();
    return true;
}

bool SwfShape::readRecords(SwfReader &r, int shapeVersion, Layer first)
{
    int fillBits = int(r.bits(4));
    int lineBits = int(r.bits(4));
    Layer layer = std::move(first);
    LayerBuilder builder;
    builder.reset(int(layer.fills.size()), int(layer.lines.size()));
    const Qt::FillRule rule = m_winding ? Qt::WindingFill : Qt::OddEvenFill;
    int fill0 = 0, fill1 = 0, line = 0;
    QPoint pen(0, 0);
    while (r.ok()) {
        if (!r.flag()) {
            const bool newStyles = r.flag();
            const bool lineChange = r.flag();
            const bool fill1Change = r.flag();
            const bool fill0Change = r.flag();
            const bool moveTo = r.flag();
            if (!newStyles && !lineChange && !fill1Change && !fill0Change && !moveTo)
                break; // end of shape
            if (moveTo) {
                const int n = int(r.bits(5));
                const int x = r.sbits(n);
                const int y = r.sbits(n);
                pen = QPoint(x, y);
            }
            if (fill0Change)
                fill0 = int(r.bits(fillBits));
            if (fill1Change)
                fill1 = int(r.bits(fillBits));
            if (lineChange)
                line = int(r.bits(lineBits));
            if (newStyles && shapeVersion >= 2) {
                builder.finish(layer, rule);
                m_layers.append(std::move(layer));
                layer = Layer();
                r.align();
                layer.fills = readFills(r, shapeVersion);
                layer.lines = readLines(r, shapeVersion);
                fillBits = int(r.bits(4));
                lineBits = int(r.bits(4));
                builder.reset(int(layer.fills.size()), int(layer.lines.size()));
                // A new style array starts with no style selected, unless the same record chose one.
                if (!fill0Change)
                    fill0 = 0;
                if (!fill1Change)
                    fill1 = 0;
                if (!lineChange)
                    line = 0;
            }
            continue;
        }
        const bool straight = r.flag();
        const int n = int(r.bits(4)) + 2;
        Edge e;
        e.from = pen;
        if (straight) {
            int dx = 0, dy = 0;
            if (r.flag()) {
                dx = r.sbits(n);
                dy = r.sbits(n);
            } else if (r.flag()) {
                dy = r.sbits(n);
            } else {
                dx = r.sbits(n);
            }
            e.to = pen + QPoint(dx, dy);
        } else {
            const int cx = r.sbits(n), cy = r.sbits(n), ax = r.sbits(n), ay = r.sbits(n);
            e.control = pen + QPoint(cx, cy);
            e.to = e.control + QPoint(ax, ay);
            e.curve = true;
        }
        pen = e.to;
        builder.addEdge(e, fill0, fill1, line);
    }
    builder.finish(layer, rule);
    m_layers.append(std::move(layer));
    r.align();
    return r.ok();
}

QPainterPath SwfShape::outline() const
{
    QPainterPath all;
    for (const Layer &l : m_layers) {
        for (const QPainterPath &p : l.fillPaths) {
            if (!p.isEmpty()) {
                all.setFillRule(p.fillRule());
                all.addPath(p);
            }
        }
    }
    return all;
}
