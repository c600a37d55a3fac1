/*
 * Records path elements in two parallel vectors, vertices and types, which must grow together so
 * that one index names the same element in both. Lines and moves are checked against the last
 * stored element before they are appended, while curve elements from a QPainterPath go in
 * unchecked. A rebuilt path reads them back in order, taking each curve as a group of three.
 */
#include "shapepoints.h"

#include <algorithm>
#include <limits>

namespace {

// Comparisons with stored points must go through here as well: 0.1 as a double differs from the
// same value kept as a float.
float stored(double v)
{
    // Finite at float precision too: no stored point may turn into an infinity.
    constexpr double kMax = 1e30;
    return float(std::clamp(v, -kMax, kMax));
}

} // namespace

void ShapePoints::clear()
{
    m_xy.clear();
    m_types.clear();
    m_subpathStart = 0;
    m_curves = false;
}

void ShapePoints::append(const QPointF &p, Type type)
{
    m_xy.push_back(Vertex{stored(p.x()), stored(p.y())});
    m_types.push_back(quint8(type));
}

void ShapePoints::moveTo(const QPointF &p)
{
    // The replaced move-to keeps its index, so m_subpathStart stays right.
    if (!isEmpty() && isMoveTo(size() - 1)) {
        m_xy.back() = Vertex{stored(p.x()), stored(p.y())};
        return;
    }
    m_subpathStart = size();
    append(p, QPainterPath::MoveToElement);
}

bool ShapePoints::endsAt(const QPointF &p) const
{
    return !isEmpty() && m_xy.back().x == stored(p.x()) && m_xy.back().y == stored(p.y());
}

void ShapePoints::lineTo(const QPointF &p)
{
    // A first line to the origin therefore leaves just the move-to, as the point is already
    // reached.
    if (isEmpty())
        moveTo(QPointF());
    if (!endsAt(p))
        append(p, QPainterPath::LineToElement);
}

void ShapePoints::closeSubpath()
{
    if (isEmpty())
        return;
    // The subpath's start does not change here, so lines added after closing still belong to the
    // same subpath.
    const QPointF start = at(m_subpathStart);
    if (!endsAt(start))
        append(start, QPainterPath::LineToElement);
}

void ShapePoints::addPath(const QPainterPath &path)
{
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            moveTo(QPointF(e.x, e.y));
        } else {
            // Appended directly, not through lineTo: dropping a control point that equals the one
            // before it would break the group of three. The flag stays set until clear.
            m_curves = m_curves || !e.isLineTo();
            append(QPointF(e.x, e.y), e.type);
        }
    }
}

void ShapePoints::squeeze()
{
    m_xy.shrink_to_fit();
    m_types.shrink_to_fit();
}

QRectF ShapePoints::controlPointRect() const
{
    if (isEmpty())
        return {};
    // The box starts inside out so that the first vertex sets all four sides; an empty shape must
    // return before this.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Vertex &v : m_xy) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

QPainterPath ShapePoints::toPath(int from) const
{
    QPainterPath path;
    const int n = size();
    from = std::max(0, from);
    if (from >= n)
        return path;
    path.reserve(n - from);
    // The element at from becomes a move-to whatever its type. If it began a curve, its two data
    // elements are then skipped below.
    path.moveTo(at(from));
    for (int i = from + 1; i < n; ++i) {
        switch (type(i)) {
        case QPainterPath::MoveToElement:
            path.moveTo(at(i));
            break;
        case QPainterPath::LineToElement:
            path.lineTo(at(i));
            break;
        case QPainterPath::CurveToElement:
            // A curve cut short by the end of the list is dropped. For a move-to and one curve, n
            // is 4: at i = 1 elements 1 to 3 are used and the loop ends.
            if (i + 2 < n) {
                path.cubicTo(at(i), at(i + 1), at(i + 2));
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break; // only after a curve-to, which took it
        }
    }
    return path;
}

ShapePoints ShapePoints::fromPath(const QPainterPath &path)
{
    ShapePoints points;
    points.addPath(path);
    return points;
}
