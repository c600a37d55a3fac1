#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <vector>

// The elements of a shape's path, stored compactly: a canvas holds hundreds of thousands of them.
// Coordinates are kept at float precision, a ten-thousandth of a canvas unit at the canvas's size,
// far below a device pixel. It mirrors what QPainterPath records: a move-to right after another
// replaces it, a line to the point already reached adds nothing, a line without a start begins at
// the origin. Curves (ellipses) are kept as the path gives them, element by element.
//
// Unlike a QPainterPath it keeps no caches behind its const members, so finished shapes can be
// read from several threads at once.
class ShapePoints
{
public:
    using Type = QPainterPath::ElementType;

    int size() const { return int(m_types.size()); }
    bool isEmpty() const { return m_types.empty(); }
    QPointF at(int i) const { return {m_xy[size_t(i)].x, m_xy[size_t(i)].y}; }
    Type type(int i) const { return Type(m_types[size_t(i)]); }
    bool isMoveTo(int i) const { return m_types[size_t(i)] == QPainterPath::MoveToElement; }
    bool hasCurves() const { return m_curves; }
    // Where the next line starts from: the last element, the origin while empty.
    QPointF currentPosition() const { return isEmpty() ? QPointF() : at(size() - 1); }
    // Whether the last element lies at p, compared as stored.
    bool endsAt(const QPointF &p) const;

    void clear();
    void moveTo(const QPointF &p);
    void lineTo(const QPointF &p);
    // A line back to the start of the current subpath, unless it ends there already.
    void closeSubpath();
    // Appends path's elements as they are (an ellipse: a move-to and its curves).
    void addPath(const QPainterPath &path);
    void squeeze();

    // The box of all elements, control points included.
    QRectF controlPointRect() const;
    // As a path, from element from on (which starts it); the fill rule is the path's default.
    QPainterPath toPath(int from = 0) const;
    static ShapePoints fromPath(const QPainterPath &path);

private:
    struct Vertex
    {
        float x = 0, y = 0;
    };
    void append(const QPointF &p, Type type);

    std::vector<Vertex> m_xy;
    std::vector<quint8> m_types;
    int m_subpathStart = 0;
    bool m_curves = false;
};
