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

quint64 bitsOf(double d)
{
    quint64 u = 0;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

} // namespace

CanvasShape::~CanvasShape()
{
    if (m_tally && m_finished)
        *m_tally -= m_path.elementCount();
}

void CanvasShape::setClip(const QRectF &canvas)
{
    m_canvas = canvas.isValid() ? canvas : QRectF();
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
    m_path = QPainterPath();
    m_curves = false;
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
        m_path.moveTo(p);
        return;
    }
    if (m_filled) {
        m_rings.append(QList<QPointF>{p});
        if (m_ringsOutside || !clipRect().contains(p)) {
            m_ringsOutside = true;
            rebuildFill();
        } else {
            m_path.moveTo(p);
        }
        return;
    }
    // Outside, the start waits for the first segment that reaches the clip rectangle.
    if (clipRect().contains(p))
        m_path.moveTo(p);
}

void CanvasShape::lineTo(const QPointF &p)
{
    if (!finite(p))
        return;
    ++m_revision;
    if (m_canvas.isEmpty()) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(0, 0); // a line without a start begins at the origin, as a fresh pen does
        m_path.lineTo(p);
        return;
    }
    const QPointF from = m_hasCurrent ? m_current : QPointF(0, 0);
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
            if (m_path.elementCount() == 0)
                m_path.moveTo(from);
            m_path.lineTo(p);
        }
        return;
    }
    QPointF a = from;
    QPointF b = p;
    if (!ShapeClip::segment(a, b, clipRect()))
        return;
    if (m_path.elementCount() == 0 || m_path.currentPosition() != a)
        m_path.moveTo(a);
    m_path.lineTo(b);
}

void CanvasShape::rebuildFill()
{
    m_path = QPainterPath();
    const QRectF r = clipRect();
    for (const QList<QPointF> &ring : std::as_const(m_rings)) {
        const QList<QPointF> cut = ShapeClip::polygon(ring, r);
        if (cut.isEmpty())
            continue;
        m_path.moveTo(cut.first());
        for (qsizetype i = 1; i < cut.size(); ++i)
            m_path.lineTo(cut.at(i));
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
        m_path.addEllipse(box);
        m_curves = true;
        return;
    }
    if (m_filled) {
        const QList<QPointF> area = ShapeClip::ellipseArea(box.normalized(), r);
        if (area.isEmpty())
            return;
        m_path.moveTo(area.first());
        for (qsizetype i = 1; i < area.size(); ++i)
            m_path.lineTo(area.at(i));
        m_path.closeSubpath();
        return;
    }
    for (const QList<QPointF> &arc : ShapeClip::ellipseArcs(box.normalized(), r)) {
        m_path.moveTo(arc.first());
        for (qsizetype i = 1; i < arc.size(); ++i)
            m_path.lineTo(arc.at(i));
    }
}

QRectF CanvasShape::bounds() const
{
    if (m_finished)
        return m_bounds;
    if (!hasStyle() || m_path.elementCount() == 0)
        return {};
    QRectF r = m_path.controlPointRect();
    if (m_filled)
        return r;
    // Square caps and miter joins reach furthest out; a hairline needs one device pixel.
    const double reach = m_thickness > 0 ? m_thickness * (m_join == Qt::MiterJoin ? 2.0 : 0.75) + 1 : 2;
    return r.adjusted(-reach, -reach, reach, reach);
}

void CanvasShape::paint(QPainter &painter, bool opaque) const
{
    if (!hasStyle() || m_path.elementCount() == 0)
        return;
    QColor c = m_color;
    c.setAlphaF(float(opaque ? 1.0 : m_alpha));
    if (roundLines() && RoundStroke::stroke(painter, m_path, m_thickness, c))
        return;
    // The raster engine keeps a converted copy of every path it draws in the path's data, as
    // large as the path itself; a private copy of the path takes it along when it goes.
    QPainterPath once = m_path;
    const QPainterPath::Element first = once.elementAt(0);
    once.setElementPositionAt(0, first.x, first.y);
    if (m_filled) {
        painter.fillPath(once, c);
        return;
    }
    QPen pen(c, m_thickness, Qt::SolidLine, m_cap, m_join);
    pen.setCosmetic(m_thickness <= 0);
    painter.strokePath(once, pen);
}

void CanvasShape::paintTail(QPainter &painter, int from, bool opaque) const
{
    const int n = m_path.elementCount();
    if (!m_stroked || from >= n)
        return;
    from = std::max(0, from);
    QPainterPath tail;
    const QPainterPath::Element first = m_path.elementAt(from);
    tail.moveTo(first.x, first.y);
    for (int i = from + 1; i < n; ++i) {
        const QPainterPath::Element e = m_path.elementAt(i);
        if (e.isMoveTo())
            tail.moveTo(e.x, e.y);
        else
            tail.lineTo(e.x, e.y);
    }
    if (tail.elementCount() == 1)
        return;
    QColor c = m_color;
    c.setAlphaF(float(opaque ? 1.0 : m_alpha));
    if (roundLines() && RoundStroke::stroke(painter, tail, m_thickness, c))
        return;
    QPen pen(c, m_thickness, Qt::SolidLine, m_cap, m_join);
    pen.setCosmetic(m_thickness <= 0);
    painter.strokePath(tail, pen);
}

bool CanvasShape::roundLines() const
{
    return m_stroked && !m_curves && m_thickness > 0 && m_cap == Qt::RoundCap && m_join == Qt::RoundJoin;
}

void CanvasShape::squeeze()
{
    // A path grown point by point holds up to twice its elements; finished, it never grows again.
    const int n = m_path.elementCount();
    if (m_path.capacity() <= n + n / 8 + 8)
        return;
    QPainterPath exact;
    exact.reserve(n);
    exact.setFillRule(m_path.fillRule());
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = m_path.elementAt(i);
        if (e.isMoveTo())
            exact.moveTo(e.x, e.y);
        else if (e.isLineTo())
            exact.lineTo(e.x, e.y);
        else
            return; // curves (ellipses) are built at their size already
    }
    m_path = exact;
}

void CanvasShape::finish()
{
    if (m_finished)
        return;
    quint64 h = 0xcbf29ce484222325ULL;
    h = mix(h, quint64(m_blend));
    h = mix(h, quint64(m_filled) | quint64(m_stroked) << 1 | quint64(m_cap) << 8 | quint64(m_join) << 16);
    h = mix(h, m_color.rgb());
    h = mix(h, bitsOf(m_alpha));
    h = mix(h, bitsOf(m_thickness));
    const int n = m_path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = m_path.elementAt(i);
        h = mix(h, quint64(e.type));
        h = mix(h, bitsOf(e.x));
        h = mix(h, bitsOf(e.y));
    }
    m_hash = h;
    m_bounds = bounds();
    m_finished = true;
    squeeze();
    if (m_tally)
        *m_tally += m_path.elementCount();
}
