/*
 * Records a drawn shape point by point, cuts it to the area around the canvas, and paints it whole
 * or from a given element on. A style call comes first, since painting and bounds give nothing
 * without one; moveTo, lineTo and drawEllipse then append to m_points, which holds the geometry
 * already cut. Accepted edits raise m_revision, while m_generation rises only when the style or
 * stored geometry may have changed other than by plain appending. finish() freezes the bounds and
 * a content hash and adds the shape's size to a shared tally.
 */
#include "canvasshape.h"

#include "roundstroke.h"
#include "shapeclip.h"

#include <QPainter>
#include <cmath>
#include <cstring>

namespace {

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

quint64 mix(quint64 h, quint64 v)
{
    // 64-bit FNV-1a style mixing with an avalanche step.
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h * 0x100000001b3ULL;
}

// Hashes the exact bit pattern, so 0.0 and -0.0 count as different.
quint64 bitsOf(double d)
{
    quint64 u = 0;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

} // namespace

CanvasShape::~CanvasShape()
{
    // Only finish() adds to the tally, so a shape destroyed unfinished has nothing to take back.
    if (m_tally && m_finished)
        *m_tally -= m_points.size();
}

void CanvasShape::setClip(const QRectF &canvas)
{
    // An invalid rect becomes an empty one, which turns clipping off everywhere below.
    m_canvas = canvas.isValid() ? canvas : QRectF();
    // Caps the thickness at four canvas perimeters, 11200 for 800 x 600. lineStyle() applies the
    // same cap, so the two calls may come in either order.
    if (!m_canvas.isEmpty())
        m_thickness = std::min(m_thickness, 4 * 2 * (m_canvas.width() + m_canvas.height()));
}

QRectF CanvasShape::clipRect() const
{
    // Beyond the reach of a cap or a miter join (at most the thickness) nothing shows.
    const double margin = (m_stroked ? m_thickness : 0) + 2;
    return m_canvas.adjusted(-margin, -margin, margin, margin);
}

void CanvasShape::clear()
{
    m_points.clear();
    m_filled = false;
    m_stroked = false;
    m_hasCurrent = false;
    m_rings.clear();
    m_ringsOutside = false;
    ++m_revision;
    ++m_generation;
}

void CanvasShape::lineStyle(double thickness, quint32 rgb, double alpha, Qt::PenCapStyle cap,
                            Qt::PenJoinStyle join)
{
    // Zero, negative and non-finite widths all become 0, which paint() draws as a hairline of
    // constant device width.
    m_thickness = std::isfinite(thickness) && thickness > 0 ? thickness : 0;
    if (!m_canvas.isEmpty())
        m_thickness = std::min(m_thickness, 4 * 2 * (m_canvas.width() + m_canvas.height()));
    m_color = QColor::fromRgb(QRgb(rgb & 0xFFFFFF));
    m_alpha = alpha;
    m_cap = cap;
    m_join = join;
    m_stroked = true;
    m_filled = false;
    ++m_revision;
    ++m_generation;
}

void CanvasShape::beginFill(quint32 rgb, double alpha)
{
    m_color = QColor::fromRgb(QRgb(rgb & 0xFFFFFF));
    m_alpha = alpha;
    m_filled = true;
    m_stroked = false;
    ++m_revision;
    ++m_generation;
}

void CanvasShape::moveTo(const QPointF &p)
{
    if (!finite(p))
        return;
    m_current = p;
    m_hasCurrent = true;
    ++m_revision;
    if (m_canvas.isEmpty()) {
        m_points.moveTo(p);
        return;
    }
    if (m_filled) {
        // Fills keep their uncut corners here, because a polygon can only be clipped as a whole
        // ring. After one corner falls outside, m_ringsOutside stays set until clear() and each
        // new point cuts all rings again.
        m_rings.append(QList<QPointF>{p});
        if (m_ringsOutside || !clipRect().contains(p)) {
            m_ringsOutside = true;
            rebuildFill();
        } else {
            m_points.moveTo(p);
        }
        return;
    }
    // Outside, the start waits for the first segment that reaches the clip rectangle.
    if (clipRect().contains(p))
        m_points.moveTo(p);
}

void CanvasShape::lineTo(const QPointF &p)
{
    if (!finite(p))
        return;
    ++m_revision;
    if (m_canvas.isEmpty()) {
        m_points.lineTo(p); // a line without a start begins at the origin, as a fresh pen does
        return;
    }
    const QPointF from = m_hasCurrent ? m_current : QPointF(0, 0);
    // The pen moves even when the segment turns out invisible, so that the next one starts from
    // the true position.
    m_current = p;
    m_hasCurrent = true;
    if (m_filled) {
        if (m_rings.isEmpty())
            m_rings.append(QList<QPointF>{from});
        m_rings.last().append(p);
        if (m_ringsOutside || !clipRect().contains(p) || !clipRect().contains(from)) {
            m_ringsOutside = true;
            rebuildFill();
        } else {
            if (m_points.isEmpty())
                m_points.moveTo(from);
            m_points.lineTo(p);
        }
        return;
    }
    QPointF a = from;
    QPointF b = p;
    // Trims a and b in place. With a right clip edge at 812, a line from (900, 100) to (700, 100)
    // starts at (812, 100).
    if (!ShapeClip::segment(a, b, clipRect()))
        return;
    // A line that continues inside stays one subpath and keeps its join; one that re-enters starts
    // a new subpath.
    if (!m_points.endsAt(a))
        m_points.moveTo(a);
    m_points.lineTo(b);
}

void CanvasShape::rebuildFill()
{
    m_points.clear();
    const QRectF r = clipRect();
    for (const QList<QPointF> &ring : std::as_const(m_rings)) {
        const QList<QPointF> cut = ShapeClip::polygon(ring, r);
        if (cut.isEmpty())
            continue;
        m_points.moveTo(cut.first());
        for (qsizetype i = 1; i < cut.size(); ++i)
            m_points.lineTo(cut.at(i));
    }
    ++m_generation;
}

void CanvasShape::drawEllipse(const QRectF &box)
{
    if (!finite(box.topLeft()) || !finite(box.bottomRight()))
        return;
    ++m_revision;
    ++m_generation;
    const QRectF r = clipRect();
    if (m_canvas.isEmpty() || r.contains(box.normalized())) {
        QPainterPath ellipse;
        ellipse.addEllipse(box);
        m_points.addPath(ellipse);
        return;
    }
    if (m_filled) {
        const QList<QPointF> area = ShapeClip::ellipseArea(box.normalized(), r);
        if (area.isEmpty())
            return;
        m_points.moveTo(area.first());
        for (qsizetype i = 1; i < area.size(); ++i)
            m_points.lineTo(area.at(i));
        m_points.closeSubpath();
        return;
    }
    // Outlines stay separate open arcs, so no stroke runs along the cut edge.
    for (const QList<QPointF> &arc : ShapeClip::ellipseArcs(box.normalized(), r)) {
        m_points.moveTo(arc.first());
        for (qsizetype i = 1; i < arc.size(); ++i)
            m_points.lineTo(arc.at(i));
    }
}

QRectF CanvasShape::bounds() const
{
    if (m_finished)
        return m_bounds;
    if (!hasStyle() || m_points.isEmpty())
        return {};
    QRectF r = m_points.controlPointRect();
    if (m_filled)
        return r;
    // Square caps and miter joins reach furthest out; a hairline needs one device pixel.
    const double reach = m_thickness > 0 ? m_thickness * (m_join == Qt::MiterJoin ? 2.0 : 0.75) + 1 : 2;
    return r.adjusted(-reach, -reach, reach, reach);
}

void CanvasShape::paint(QPainter &painter, bool opaque) const
{
    if (!hasStyle() || m_points.isEmpty())
        return;
    QColor c = m_color;
    c.setAlphaF(float(opaque ? 1.0 : m_alpha));
    if (roundLines() && RoundStroke::stroke(painter, m_points, 0, m_thickness, c))
        return;
    // A path of its own each time: the raster engine keeps a converted copy of every path it
    // draws in the path's data, as large as the path itself.
    const QPainterPath once = m_points.toPath();
    if (m_filled) {
        painter.fillPath(once, c);
        return;
    }
    QPen pen(c, m_thickness, Qt::SolidLine, m_cap, m_join);
    pen.setCosmetic(m_thickness <= 0);
    painter.strokePath(once, pen);
}

// Strokes only the elements from index from on. That element is the starting point, so with 10
// elements from = 8 draws just the last segment. Fills are skipped, as a new corner can change
// their whole area.
void CanvasShape::paintTail(QPainter &painter, int from, bool opaque) const
{
    const int n = m_points.size();
    if (!m_stroked || from >= n)
        return;
    from = std::max(0, from);
    if (n - from < 2)
        return;
    QColor c = m_color;
    c.setAlphaF(float(opaque ? 1.0 : m_alpha));
    if (roundLines() && RoundStroke::stroke(painter, m_points, from, m_thickness, c))
        return;
    QPen pen(c, m_thickness, Qt::SolidLine, m_cap, m_join);
    pen.setCosmetic(m_thickness <= 0);
    painter.strokePath(m_points.toPath(from), pen);
}

bool CanvasShape::roundLines() const
{
    return m_stroked && !m_points.hasCurves() && m_thickness > 0 && m_cap == Qt::RoundCap &&
           m_join == Qt::RoundJoin;
}

void CanvasShape::finish()
{
    if (m_finished)
        return;
    quint64 h = 0xcbf29ce484222325ULL;
    h = mix(h, quint64(m_blend));
    // The flags, cap and join occupy separate bits, so different styles cannot merge into one
    // value.
    h = mix(h, quint64(m_filled) | quint64(m_stroked) << 1 | quint64(m_cap) << 8 | quint64(m_join) << 16);
    h = mix(h, m_color.rgb());
    h = mix(h, bitsOf(m_alpha));
    h = mix(h, bitsOf(m_thickness));
    const int n = m_points.size();
    for (int i = 0; i < n; ++i) {
        const QPointF p = m_points.at(i);
        h = mix(h, quint64(m_points.type(i)));
        h = mix(h, bitsOf(p.x()));
        h = mix(h, bitsOf(p.y()));
    }
    m_hash = h;
    // Must precede setting m_finished, after which bounds() merely returns m_bounds.
    m_bounds = bounds();
    m_finished = true;
    // Recorded point by point, the store holds up to twice its elements; finished, it never grows.
    m_points.squeeze();
    m_rings.clear();
    m_rings.squeeze();
    if (m_tally)
        *m_tally += m_points.size();
}
