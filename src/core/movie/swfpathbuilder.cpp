/*
 * Sorts shape edges by style and joins them into painter paths. After reset() has sized the lists,
 * addEdge() files an edge under up to two fills and one line, and finish() writes the paths to the
 * layer. Lines grow as edges arrive, while fills wait for finish(), because their edges may come
 * in any order. readSwfEdge() supplies edges from the bit stream, its caller tracking the current
 * point.
 */
#include "swfpathbuilder.h"

#include "swfreader.h"

#include <QHash>
#include <algorithm>
#include <climits>

namespace {
// The cast to quint32 keeps a negative y from spreading its sign over the x half: (-1, 2) becomes
// 0xFFFFFFFF00000002.
quint64 pointKey(QPoint p)
{
    return (quint64(quint32(p.x())) << 32) | quint32(p.y());
}

// Follows edges from end point to start point, using each one once, until the outline is back at
// its start or no unused edge leads on; an open outline is then closed by a straight line.
// Separate outlines share one path, so the fill rule decides what is a hole.
QPainterPath fillPath(const std::vector<SwfEdge> &edges, Qt::FillRule rule)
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
            const SwfEdge &e = edges[size_t(cur)];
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
} // namespace

void SwfPathBuilder::reset(int fills, int lines)
{
    m_fillEdges.assign(size_t(fills), {});
    m_linePaths.assign(size_t(lines), QPainterPath());
    // INT_MIN stands for "no stroke yet", which makes a line's first edge begin with a moveTo.
    m_linePen.assign(size_t(lines), QPoint(INT_MIN, INT_MIN));
    m_lineStart.assign(size_t(lines), QPoint(INT_MIN, INT_MIN));
}

// Styles count from 1; 0 and numbers beyond the lists add nothing. An edge from (0,0) to (10,0)
// with fill0 1 and fill1 2 goes to fill 2 as it is and to fill 1 reversed.
void SwfPathBuilder::addEdge(const SwfEdge &e, int fill0, int fill1, int line)
{
    if (fill1 > 0 && fill1 <= int(m_fillEdges.size()))
        m_fillEdges[size_t(fill1 - 1)].push_back(e);
    if (fill0 > 0 && fill0 <= int(m_fillEdges.size()))
        m_fillEdges[size_t(fill0 - 1)].push_back(SwfEdge{e.to, e.control, e.from, e.curve});
    if (line > 0 && line <= int(m_linePaths.size())) {
        const size_t l = size_t(line - 1);
        QPainterPath &p = m_linePaths[l];
        if (m_linePen[l] != e.from) {
            // Must come before the moveTo, since closing acts on the current subpath.
            closeIfRound(l);
            p.moveTo(e.from);
            m_lineStart[l] = e.from;
        }
        if (e.curve)
            p.quadTo(e.control, e.to);
        else
            p.lineTo(e.to);
        m_linePen[l] = e.to;
    }
}

// A closed stroke gets a join at its start instead of two caps. An untouched line also has equal
// pen and start, hence the INT_MIN test; a path of one straight line has two elements and stays
// open.
void SwfPathBuilder::closeIfRound(size_t l)
{
    if (m_linePen[l] == m_lineStart[l] && m_linePen[l].x() != INT_MIN && m_linePaths[l].elementCount() > 2)
        m_linePaths[l].closeSubpath();
}

void SwfPathBuilder::finish(SwfShape::Layer &layer, Qt::FillRule rule)
{
    for (size_t l = 0; l < m_linePaths.size(); ++l) {
        if (!(l < size_t(layer.lines.size()) && layer.lines[qsizetype(l)].noClose))
            closeIfRound(l);
    }
    layer.fillPaths.clear();
    for (const auto &edges : m_fillEdges)
        layer.fillPaths.append(fillPath(edges, rule));
    layer.linePaths = QVector<QPainterPath>(m_linePaths.begin(), m_linePaths.end());
}

namespace {
// Coordinates add up edge by edge; a crafted file can push them past the int range, so the sums
// are taken in 64 bits and pinned to it (no drawing is meaningful out there anyway).
int pinned(qint64 v)
{
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

// The 64-bit parameters widen the sum before it is taken, so INT_MAX plus 5 is pinned and does not
// wrap.
QPoint offset(QPoint p, qint64 dx, qint64 dy)
{
    return QPoint(pinned(p.x() + dx), pinned(p.y() + dy));
}
} // namespace

SwfEdge readSwfEdge(SwfReader &r, QPoint from)
{
    const bool straight = r.flag();
    // The stored width is two less than the real one: 0 means 2 bits, 15 means 17.
    const int n = int(r.bits(4)) + 2;
    SwfEdge e;
    e.from = from;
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
        e.to = offset(from, dx, dy);
        e.control = QPoint(qRound((qint64(e.from.x()) + e.to.x()) / 2.0),
                           qRound((qint64(e.from.y()) + e.to.y()) / 2.0));
    } else {
        // Separate declarators are read left to right, as the stream needs. The end point counts
        // from the control point: from (100,100), deltas (10,0) and (0,10) give control (110,100)
        // and end (110,110).
        const int cx = r.sbits(n), cy = r.sbits(n), ax = r.sbits(n), ay = r.sbits(n);
        e.control = offset(from, cx, cy);
        e.to = offset(e.control, ax, ay);
        e.curve = true;
    }
    return e;
}
