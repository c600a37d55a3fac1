#include "roundstroke.h"

#include "shapepoints.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr qreal kTolerance = 0.1; // device pixels

struct Vec
{
    qreal x = 0, y = 0;
};

qreal dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}

qreal cross(Vec a, Vec b)
{
    return a.x * b.y - a.y * b.x;
}

// Appends outlines to out, one ring per subpath; rings[i] is where ring i ends.
class Outliner
{
public:
    Outliner(qreal halfWidth, qreal deviceScale, qreal tolerance, std::vector<QPointF> &out,
             std::vector<int> &rings)
        : m_r(halfWidth)
        , m_out(out)
        , m_rings(rings)
    {
        // The widest angle one chord of an arc may span and stay within the tolerance.
        const qreal radius = std::max(halfWidth * deviceScale, 1e-6);
        const qreal c = 1 - std::min(tolerance / radius, 1.0);
        m_step = std::clamp(2 * std::acos(c), std::numbers::pi / 128, std::numbers::pi / 2);
        m_cosStep = std::cos(m_step);
        m_capSteps = int(std::ceil(std::numbers::pi / m_step));
        const qreal half = std::numbers::pi / m_capSteps / 2;
        // Arc points just outside the circle: the chords between them straddle it.
        m_rArc = halfWidth * (1 + (1 - std::cos(half)) / 2);
        m_capCos = std::cos(2 * half);
        m_capSin = std::sin(2 * half);
    }

    void subpath(const std::vector<QPointF> &points)
    {
        const size_t before = m_out.size();
        if (points.size() == 1) {
            roundDot(points.front());
        } else if (points.size() > 1) {
            side(points);
            m_reversed.assign(points.rbegin(), points.rend());
            side(m_reversed);
        }
        if (m_out.size() > before)
            m_rings.push_back(int(m_out.size()));
    }

private:
    void put(const QPointF &p, qreal k, Vec v) { m_out.emplace_back(p.x() + k * v.x, p.y() + k * v.y); }

    static Vec normal(Vec d) { return {-d.y, d.x}; }

    // One side of the line, points in order, then the cap around the last point.
    void side(const std::vector<QPointF> &points)
    {
        const size_t n = points.size();
        m_dirs.clear();
        for (size_t i = 0; i + 1 < n; ++i) {
            const QPointF d = points[i + 1] - points[i];
            const qreal len = std::hypot(d.x(), d.y());
            m_dirs.push_back({d.x() / len, d.y() / len});
        }
        put(points[0], m_r, normal(m_dirs[0]));
        for (size_t i = 1; i + 1 < n; ++i) {
            const Vec din = m_dirs[i - 1], dout = m_dirs[i];
            const Vec a = normal(din), b = normal(dout);
            const QPointF &p = points[i];
            put(p, m_r, a);
            if (dot(din, dout) < -0.99999) {
                arc(p, a, din, m_capSteps); // turning back: half a circle round the tip
            } else if (dot(a, dout) < 0) {
                // The outer side of the turn: an arc from one offset to the next.
                const qreal c = dot(a, b);
                if (c < m_cosStep) {
                    const qreal angle = std::acos(std::clamp(c, -1.0, 1.0));
                    const int steps = int(std::ceil(angle / m_step));
                    const qreal turn = (cross(a, b) < 0 ? -angle : angle) / steps;
                    rotate(p, a, steps, std::cos(turn), std::sin(turn));
                }
            } else {
                // The inner side: through the vertex, which the winding rule fills over.
                m_out.push_back(p);
            }
            put(p, m_r, b);
        }
        const Vec d = m_dirs[n - 2];
        put(points[n - 1], m_r, normal(d));
        arc(points[n - 1], normal(d), d, m_capSteps);
    }

    // Half a circle round p from the offset a, by way of direction d.
    void arc(const QPointF &p, Vec a, Vec d, int steps)
    {
        qreal c = 1, s = 0;
        for (int k = 1; k < steps; ++k) {
            const qreal nc = c * m_capCos - s * m_capSin;
            s = s * m_capCos + c * m_capSin;
            c = nc;
            put(p, m_rArc, Vec{c * a.x + s * d.x, c * a.y + s * d.y});
        }
    }

    // The points between a and its rotation by steps turns of (cosT, sinT).
    void rotate(const QPointF &p, Vec a, int steps, qreal cosT, qreal sinT)
    {
        Vec v = a;
        for (int k = 1; k < steps; ++k) {
            v = {v.x * cosT - v.y * sinT, v.x * sinT + v.y * cosT};
            put(p, m_rArc, v);
        }
    }

    // A line of no length: a round dot.
    void roundDot(const QPointF &p)
    {
        const int steps = 2 * m_capSteps;
        Vec v{1, 0};
        m_out.emplace_back(p.x() + m_r, p.y());
        for (int k = 1; k < steps; ++k) {
            v = {v.x * m_capCos - v.y * m_capSin, v.x * m_capSin + v.y * m_capCos};
            put(p, m_rArc, v);
        }
    }

    qreal m_r;
    qreal m_rArc = 0;
    qreal m_step = 0;
    qreal m_cosStep = 0;
    int m_capSteps = 2;
    qreal m_capCos = 0, m_capSin = 0;
    std::vector<QPointF> &m_out;
    std::vector<int> &m_rings;
    std::vector<Vec> m_dirs;
    std::vector<QPointF> m_reversed;
};

qreal scaleOf(const QTransform &t)
{
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

// The rings of the outline of path, from element from on, into points, with their ends.
void build(const ShapePoints &path, int from, qreal width, qreal deviceScale, qreal tolerance,
           std::vector<QPointF> &points, std::vector<int> &rings)
{
    points.clear();
    rings.clear();
    from = std::max(0, from);
    Outliner outliner(width / 2, deviceScale, tolerance, points, rings);
    thread_local std::vector<QPointF> sub;
    sub.clear();
    const int n = path.size();
    bool drawn = false; // the subpath has a segment, of any length
    auto flush = [&] {
        if (drawn)
            outliner.subpath(sub);
        sub.clear();
        drawn = false;
    };
    for (int i = from; i < n; ++i) {
        const QPointF p = path.at(i);
        if (i == from || path.isMoveTo(i)) {
            flush();
            sub.push_back(p);
            continue;
        }
        drawn = true;
        if (sub.empty() || sub.back() != p)
            sub.push_back(p);
    }
    flush();
}

} // namespace

namespace RoundStroke {

bool accepts(const QPainterPath &path)
{
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::ElementType t = path.elementAt(i).type;
        if (t != QPainterPath::MoveToElement && t != QPainterPath::LineToElement)
            return false;
    }
    return true;
}

bool stroke(QPainter &painter, const QPainterPath &path, qreal width, const QBrush &brush)
{
    return stroke(painter, ShapePoints::fromPath(path), 0, width, brush);
}

bool stroke(QPainter &painter, const ShapePoints &path, int from, qreal width, const QBrush &brush)
{
    const qreal scale = scaleOf(painter.worldTransform());
    if (width * scale <= 1)
        return false; // the painter draws these as hairlines, its own way
    thread_local std::vector<QPointF> points;
    thread_local std::vector<int> rings;
    build(path, from, width, scale, kTolerance, points, rings);
    if (rings.empty())
        return true;
    const QPen pen = painter.pen();
    const QBrush oldBrush = painter.brush();
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    if (rings.size() == 1) {
        painter.drawPolygon(points.data(), int(points.size()), Qt::WindingFill);
    } else {
        QPainterPath all;
        all.setFillRule(Qt::WindingFill);
        all.reserve(int(points.size() + rings.size()));
        int begin = 0;
        for (const int end : rings) {
            all.moveTo(points[size_t(begin)]);
            for (int i = begin + 1; i < end; ++i)
                all.lineTo(points[size_t(i)]);
            all.closeSubpath();
            begin = end;
        }
        painter.drawPath(all);
    }
    painter.setPen(pen);
    painter.setBrush(oldBrush);
    return true;
}

} // namespace RoundStroke
