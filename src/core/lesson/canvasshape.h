#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <atomic>
#include <memory>

#include "shapepoints.h"

class QPainter;

// A named path shape of the canvas with one line style or one fill, drawn with a blend mode.
// It records its drawing commands; the renderer reads them, incrementally while only line
// segments were appended since it last looked.
class CanvasShape
{
public:
    enum class Blend { Normal, Erase };

    explicit CanvasShape(const QString &name, Blend blend = Blend::Normal)
        : m_name(name)
        , m_blend(blend)
        , m_serial(s_serials.fetch_add(1, std::memory_order_relaxed))
    {}
    ~CanvasShape();
    CanvasShape(const CanvasShape &) = delete;
    CanvasShape &operator=(const CanvasShape &) = delete;

    // A count of the path elements of all finished shapes alive that share it: the canvas keeps
    // its memory bounded with it. The last owner of a shape may be on another thread.
    void setTally(std::shared_ptr<std::atomic<qint64>> tally) { m_tally = std::move(tally); }

    // The canvas rectangle: geometry far outside it is cut off as it is recorded, and strokes
    // are no thicker than four times its perimeter, so that absurd coordinates or thicknesses
    // cannot overflow the raster engine. Pixels on the canvas stay as drawn. None by default.
    void setClip(const QRectF &canvas);

    const QString &name() const { return m_name; }
    // Unique to this shape in the process, where an address may come back for another.
    quint64 serial() const { return m_serial; }
    Blend blend() const { return m_blend; }

    // Drawing commands. Points that are not finite are ignored.
    void clear();
    void lineStyle(double thickness, quint32 rgb, double alpha, Qt::PenCapStyle cap, Qt::PenJoinStyle join);
    void beginFill(quint32 rgb, double alpha = 1);
    void moveTo(const QPointF &p);
    void lineTo(const QPointF &p);
    void drawEllipse(const QRectF &box);

    const ShapePoints &points() const { return m_points; }
    // The elements as a path of its own (for hit tests and tools; the renderer reads points()).
    QPainterPath path() const { return m_points.toPath(); }
    bool isFilled() const { return m_filled; }
    bool hasStyle() const { return m_filled || m_stroked; }
    QColor color() const { return m_color; } // opaque; opacity() carries the alpha
    double opacity() const { return m_alpha; }
    double thickness() const { return m_thickness; }
    Qt::PenCapStyle cap() const { return m_cap; }
    Qt::PenJoinStyle join() const { return m_join; }

    // Area the shape covers, in canvas units, stroke included; empty when it draws nothing.
    QRectF bounds() const;

    // Paints the shape. opaque paints the colour at full alpha (for a layer that is then
    // composited at opacity()). The caller sets the composition mode for erasing.
    void paint(QPainter &painter, bool opaque = false) const;
    // Paints the path elements from index from on (a run of line segments), as the same style.
    void paintTail(QPainter &painter, int from, bool opaque = false) const;

    // Incremented by every command; generation() only by those that invalidate what was drawn
    // (clear, a new style, a fill, an ellipse), so a renderer can append lines in between.
    quint64 revision() const { return m_revision; }
    quint64 generation() const { return m_generation; }
    int elementCount() const { return m_points.size(); }

    // A finished shape no longer changes; its content hash identifies it across rebuilds.
    bool isFinished() const { return m_finished; }
    void finish();
    quint64 contentHash() const { return m_hash; }

private:
    QString m_name;
    Blend m_blend;
    quint64 m_serial;
    static inline std::atomic<quint64> s_serials = 1;
    ShapePoints m_points;
    QColor m_color = Qt::black;
    double m_alpha = 1;
    double m_thickness = 0;
    Qt::PenCapStyle m_cap = Qt::RoundCap;
    Qt::PenJoinStyle m_join = Qt::RoundJoin;
    bool m_filled = false;
    bool m_stroked = false;
    bool m_finished = false;
    quint64 m_revision = 0;
    quint64 m_generation = 0;
    quint64 m_hash = 0;
    QRectF m_bounds; // kept once finished
    std::shared_ptr<std::atomic<qint64>> m_tally;

    QRectF clipRect() const;
    // Stroked with round ends and joins, lines only: the renderer's own stroker takes it.
    bool roundLines() const;
    void rebuildFill();
    QRectF m_canvas;   // empty: nothing is clipped
    QPointF m_current; // the pen as recorded, wherever the clipped path ends
    bool m_hasCurrent = false;
    QList<QList<QPointF>> m_rings; // a fill's recorded outlines, while any point lies outside
    bool m_ringsOutside = false;
};
