/*
 * Reads a pair of shapes and blends them into one drawable layer for a given ratio. Reading keeps
 * the fills and lines as parallel start and end lists, and flattens both edge lists into pairs
 * that carry their style indices. A request for a ratio then mixes styles and edge points linearly
 * and passes the result through the path builder. The bounds are mixed separately and do not
 * depend on the layers.
 */
#include "swfmorphshape.h"

#include "swfpathbuilder.h"
#include "swfreader.h"

#include <cmath>

namespace {
// One record of an edge list: either an edge, with e filled in, or a style change, where only the
// indices that are not -1 apply.
struct Step
{
    bool edge = false;
    SwfEdge e;
    int fill0 = -1, fill1 = -1, line = -1; // -1: unchanged
};

// The records of one edge list, with absolute coordinates.
QVector<Step> readEdges(SwfReader &r)
{
    QVector<Step> steps;
    r.align();
    const int fillBits = int(r.bits(4));
    const int lineBits = int(r.bits(4));
    QPoint pen(0, 0);
    while (r.ok()) {
        Step s;
        if (!r.flag()) {
            const bool newStyles = r.flag();
            const bool lineChange = r.flag();
            const bool fill1Change = r.flag();
            const bool fill0Change = r.flag();
            const bool moveTo = r.flag();
            // A non-edge record with all five flags clear marks the end of the list.
            if (!newStyles && !lineChange && !fill1Change && !fill0Change && !moveTo)
                break;
            if (moveTo) {
                const int n = int(r.bits(5));
                const int x = r.sbits(n);
                const int y = r.sbits(n);
                // The position of a move replaces the pen rather than being added to it, unlike an
                // edge, which starts from the pen.
                pen = QPoint(x, y);
            }
            if (fill0Change)
                s.fill0 = int(r.bits(fillBits));
            if (fill1Change)
                s.fill1 = int(r.bits(fillBits));
            if (lineChange)
                s.line = int(r.bits(lineBits));
            if (newStyles)
                break; // not allowed in a morph shape
            steps.append(s);
            continue;
        }
        s.edge = true;
        s.e = readSwfEdge(r, pen);
        pen = s.e.to;
        steps.append(s);
    }
    r.align();
    return steps;
}

// Reads one fill for both ends at once. The type, bitmap and its flags are stored once and shared,
// while colours, matrices and gradient stops come in start and end pairs, so both sides always
// have equally many stops.
void readMorphFill(SwfReader &r, SwfFillStyle &a, SwfFillStyle &b)
{
    const int type = r.u8();
    switch (type) {
    case 0x00:
        a.type = b.type = SwfFillStyle::Type::Solid;
        a.color = r.rgba();
        b.color = r.rgba();
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        a.type = b.type = type == 0x10 ? SwfFillStyle::Type::Linear : SwfFillStyle::Type::Radial;
        a.matrix = r.matrix();
        b.matrix = r.matrix();
        const int count = r.u8() & 0x0f;
        for (int i = 0; i < count && r.ok(); ++i) {
            const qreal ra = r.u8() / 255.0;
            const QColor ca = r.rgba();
            const qreal rb = r.u8() / 255.0;
            const QColor cb = r.rgba();
            a.stops.append({ra, ca});
            b.stops.append({rb, cb});
        }
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        a.type = b.type = SwfFillStyle::Type::Bitmap;
        a.bitmapId = b.bitmapId = r.u16();
        a.matrix = r.matrix();
        b.matrix = r.matrix();
        a.repeat = b.repeat = type == 0x40 || type == 0x42;
        a.smooth = b.smooth = type == 0x40 || type == 0x41;
        break;
    default:
        a.color = b.color = Qt::transparent;
        break;
    }
}

// A count is one byte, but the value 255 announces a 16-bit count after it.
int readCount(SwfReader &r)
{
    const int count = r.u8();
    return count == 0xff ? r.u16() : count;
}

QColor mixColor(const QColor &a, const QColor &b, qreal t)
{
    auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()),
                  m(a.alpha(), b.alpha()));
}

// Mixes the six entries one by one, so a turn between the two matrices is not kept as a pure
// rotation: halfway between 0 and 180 degrees the scale entries are 0.
QTransform mixMatrix(const QTransform &a, const QTransform &b, qreal t)
{
    auto m = [t](qreal x, qreal y) { return x + (y - x) * t; };
    return QTransform(m(a.m11(), b.m11()), m(a.m12(), b.m12()), m(a.m21(), b.m21()), m(a.m22(), b.m22()),
                      m(a.dx(), b.dx()), m(a.dy(), b.dy()));
}

// Starts from a copy of the start fill, so type, spread, bitmap and flags come from there, and
// only colour, matrix and stops move.
SwfFillStyle mixFill(const SwfFillStyle &a, const SwfFillStyle &b, qreal t)
{
    SwfFillStyle f = a;
    f.color = mixColor(a.color, b.color, t);
    f.matrix = mixMatrix(a.matrix, b.matrix, t);
    for (int i = 0; i < f.stops.size() && i < b.stops.size(); ++i)
        f.stops[i] = {a.stops[i].first + (b.stops[i].first - a.stops[i].first) * t,
                      mixColor(a.stops[i].second, b.stops[i].second, t)};
    return f;
}

QPoint mixPoint(QPoint a, QPoint b, qreal t)
{
    // In floating point: the difference of two far-apart ints does not fit an int.
    auto m = [t](int x, int y) { return int(std::lround(x + (double(y) - x) * t)); };
    return QPoint(m(a.x(), b.x()), m(a.y(), b.y()));
}
} // namespace

bool SwfMorphShape::read(SwfReader &r, int version, qint64 *edgeBudget)
{
    m_startBounds = r.rect();
    m_endBounds = r.rect();
    if (version >= 2) {
        // The second pair of rectangles is read only to move past it.
        r.rect();
        r.rect();
        r.u8(); // stroke flags
    }
    const qsizetype offset = qsizetype(r.u32());
    // The offset to the end edges counts from just after the offset field itself, so the position
    // must be taken here, before the styles are read.
    const qsizetype endStart = r.pos() + offset;
    const int fills = readCount(r);
    for (int i = 0; i < fills && r.ok(); ++i) {
        SwfFillStyle a, b;
        readMorphFill(r, a, b);
        m_startFills.append(a);
        m_endFills.append(b);
    }
    const int lines = readCount(r);
    for (int i = 0; i < lines && r.ok(); ++i) {
        SwfLineStyle a, b;
        a.width = r.u16();
        b.width = r.u16();
        if (version >= 2) {
            // The cap sits in the top two bits and the join in the two below: 0x60 gives cap 1,
            // flat, and join 2, a miter, so a miter limit follows the two bytes.
            const int capJoin = r.u8();
            const int flags = r.u8();
            auto cap = [](int v) { return v == 1 ? Qt::FlatCap : v == 2 ? Qt::SquareCap : Qt::RoundCap; };
            const int join = (capJoin >> 4) & 3;
            a.startCap = a.endCap = cap(capJoin >> 6);
            a.join = join == 1 ? Qt::BevelJoin : join == 2 ? Qt::MiterJoin : Qt::RoundJoin;
            a.hasFill = capJoin & 0x08;
            a.noHScale = capJoin & 0x04;
            a.noVScale = capJoin & 0x02;
            a.pixelHinting = capJoin & 0x01;
            a.noClose = flags & 0x04;
            // Replaces the end cap set above from the start cap, as the end cap has its own two
            // bits.
            a.endCap = cap(flags & 3);
            if (join == 2)
                a.miterLimit = r.fixed8();
            // Everything but width, colour and fill is stored once for both ends.
            b.startCap = a.startCap;
            b.endCap = a.endCap;
            b.join = a.join;
            b.miterLimit = a.miterLimit;
            b.hasFill = a.hasFill;
            b.noHScale = a.noHScale;
            b.noVScale = a.noVScale;
            b.pixelHinting = a.pixelHinting;
            b.noClose = a.noClose;
            if (a.hasFill) {
                readMorphFill(r, a.fill, b.fill);
            } else {
                a.color = r.rgba();
                b.color = r.rgba();
            }
        } else {
            a.color = r.rgba();
            b.color = r.rgba();
        }
        m_startLines.append(a);
        m_endLines.append(b);
    }
    if (!r.ok())
        return false;
    const QVector<Step> start = readEdges(r);
    // The end edges must begin at or after the point where the start edges stopped, and inside the
    // data.
    if (endStart < r.pos() || endStart > r.size())
        return false;
    // Stepping back by the position gives the beginning of the data, from which endStart is
    // measured.
    SwfReader endReader(r.current() - r.pos() + endStart, r.size() - endStart);
    const QVector<Step> end = readEdges(endReader);
    // Pair the n-th edge of the start with the n-th edge of the end.
    int j = 0;
    // The style indices in force are tracked from the start list alone. Style records of the end
    // list are skipped, so each pair is painted with the styles of its start edge.
    int fill0 = 0, fill1 = 0, line = 0;
    for (const Step &s : start) {
        if (!s.edge) {
            if (s.fill0 >= 0)
                fill0 = s.fill0;
            if (s.fill1 >= 0)
                fill1 = s.fill1;
            if (s.line >= 0)
                line = s.line;
            continue;
        }
        while (j < end.size() && !end[j].edge)
            ++j;
        // A start edge without a partner makes the shape unreadable, whereas surplus end edges are
        // ignored.
        if (j >= end.size())
            return false;
        // The budget is charged per pair: with 2 left, two pairs pass and the third fails.
        if (edgeBudget && --*edgeBudget < 0)
            return false;
        m_edges.append({s.e, end[j].e, fill0, fill1, line});
        ++j;
    }
    return r.ok();
}

// The reference points to the single cached result, so a call with another ratio changes what an
// earlier caller holds. Ratios are clamped first, which means the initial cached value of -1 can
// never match.
const QVector<SwfShape::Layer> &SwfMorphShape::layersAt(int ratio) const
{
    ratio = qBound(0, ratio, 65535);
    if (ratio == m_cachedRatio)
        return m_cached;
    const qreal t = ratio / 65535.0;
    SwfShape::Layer layer;
    for (int i = 0; i < m_startFills.size(); ++i)
        layer.fills.append(mixFill(m_startFills[i], m_endFills[i], t));
    for (int i = 0; i < m_startLines.size(); ++i) {
        SwfLineStyle l = m_startLines[i];
        const SwfLineStyle &b = m_endLines[i];
        // A width going from 20 to 60 is 28 at ratio 13107, where t is 0.2. Caps, join and scaling
        // flags stay those of the start line.
        l.width = int(std::lround(l.width + (b.width - l.width) * t));
        l.color = mixColor(l.color, b.color, t);
        if (l.hasFill)
            l.fill = mixFill(l.fill, b.fill, t);
        layer.lines.append(l);
    }
    SwfPathBuilder builder;
    // The builder needs the style counts before the edges, and the layer receives its paths only
    // in finish.
    builder.reset(int(layer.fills.size()), int(layer.lines.size()));
    for (const Edge &e : m_edges) {
        SwfEdge m;
        m.from = mixPoint(e.start.from, e.end.from, t);
        m.to = mixPoint(e.start.to, e.end.to, t);
        m.control = mixPoint(e.start.control, e.end.control, t);
        // A pair with one curved side is treated as a curve at each ratio, so the control point of
        // its straight side takes part in the mix too.
        m.curve = e.start.curve || e.end.curve;
        builder.addEdge(m, e.fill0, e.fill1, e.line);
    }
    builder.finish(layer, Qt::OddEvenFill);
    m_cached = {layer};
    m_cachedRatio = ratio;
    return m_cached;
}

QRectF SwfMorphShape::boundsAt(int ratio) const
{
    // Uses the same clamped ratio as the layers, and mixes each side of the rectangle on its own.
    const qreal t = qBound(0, ratio, 65535) / 65535.0;
    auto m = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QRectF(
        QPointF(m(m_startBounds.left(), m_endBounds.left()), m(m_startBounds.top(), m_endBounds.top())),
        QPointF(m(m_startBounds.right(), m_endBounds.right()),
                m(m_startBounds.bottom(), m_endBounds.bottom())));
}
