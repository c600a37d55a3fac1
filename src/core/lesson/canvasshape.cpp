#include "canvasshape.h"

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

void CanvasShape::clear()
{
    m_path = QPainterPath();
    m_filled = false;
    m_stroked = false;
    ++m_revision;
    ++m_generation;
}

void CanvasShape::lineStyle(double thickness, quint32 rgb, double alpha, Qt::PenCapStyle cap,
                            Qt::PenJoinStyle join)
{
    m_thickness = std::isfinite(thickness) && thickness > 0 ? thickness : 0;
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
    m_path.moveTo(p);
    ++m_revision;
}

void CanvasShape::lineTo(const QPointF &p)
{
    if (!finite(p))
        return;
    if (m_path.elementCount() == 0)
        m_path.moveTo(0, 0); // a line without a start begins at the origin, as a fresh pen does
    m_path.lineTo(p);
    ++m_revision;
}

void CanvasShape::drawEllipse(const QRectF &box)
{
    if (!finite(box.topLeft()) || !finite(box.bottomRight()))
        return;
    m_path.addEllipse(box);
    ++m_revision;
    ++m_generation;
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
    if (m_filled) {
        painter.fillPath(m_path, c);
        return;
    }
    QPen pen(c, m_thickness, Qt::SolidLine, m_cap, m_join);
    pen.setCosmetic(m_thickness <= 0);
    painter.strokePath(m_path, pen);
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
    QPen pen(c, m_thickness, Qt::SolidLine, m_cap, m_join);
    pen.setCosmetic(m_thickness <= 0);
    painter.strokePath(tail, pen);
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
    if (m_tally)
        *m_tally += m_path.elementCount();
}
