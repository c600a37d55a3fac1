#pragma once

#include <QList>
#include <QPointF>
#include <initializer_list>
#include <iterator>

// The points of a lesson action, kept as floats: a heavy lesson has a million of them, held for
// the whole session, and a float is exact to a ten-thousandth of a canvas unit at canvas sizes,
// where the documents give two decimals. Implicitly shared like the list it wraps, so the copies
// of an action list (the canvas worker's, the warm-up's, the previews') share the points.
class ActionPoints
{
    struct Point
    {
        float x = 0, y = 0;
        bool operator==(const Point &) const = default;
    };

public:
    ActionPoints() = default;
    ActionPoints(std::initializer_list<QPointF> points)
    {
        reserve(qsizetype(points.size()));
        for (const QPointF &p : points)
            append(p);
    }
    ActionPoints(const QList<QPointF> &points) // NOLINT: a list of points converts as it is
    {
        reserve(points.size());
        for (const QPointF &p : points)
            append(p);
    }

    qsizetype size() const { return m_points.size(); }
    bool isEmpty() const { return m_points.isEmpty(); }
    QPointF at(qsizetype i) const { return {m_points.at(i).x, m_points.at(i).y}; }
    QPointF first() const { return at(0); }
    QPointF constFirst() const { return at(0); }
    QPointF last() const { return at(size() - 1); }

    void append(const QPointF &p) { m_points.append(Point{float(p.x()), float(p.y())}); }
    ActionPoints &operator<<(const QPointF &p)
    {
        append(p);
        return *this;
    }
    void reserve(qsizetype n) { m_points.reserve(n); }
    void squeeze() { m_points.squeeze(); }
    QList<QPointF> toList() const
    {
        QList<QPointF> out;
        out.reserve(size());
        for (const Point &p : m_points)
            out.append(QPointF(p.x, p.y));
        return out;
    }
    bool operator==(const ActionPoints &) const = default;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QPointF;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QPointF;
        const_iterator() = default;
        QPointF operator*() const { return {m_it->x, m_it->y}; }
        const_iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_it;
            return before;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        friend class ActionPoints;
        explicit const_iterator(QList<Point>::const_iterator it)
            : m_it(it)
        {}
        QList<Point>::const_iterator m_it;
    };
    const_iterator begin() const { return const_iterator(m_points.cbegin()); }
    const_iterator end() const { return const_iterator(m_points.cend()); }

private:
    QList<Point> m_points;
};
