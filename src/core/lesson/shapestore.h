#pragma once

#include <QHash>
#include <QPointF>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class CanvasShape;

// Shapes drawn at once, by a key of the action that draws them: drawing an action at once gives
// the same shape every time, so a seek, which redraws everything before its place, takes them
// from here. Canvases of one size and kind share a store, the lesson's, its warm-up's and the
// previews', on whatever threads they run: each shape is built and held once. Only finished
// shapes come in, and those never change.
class ShapeStore
{
public:
    struct Entry
    {
        std::shared_ptr<CanvasShape> shape;
        bool drawingLayer = true;
        QPointF drawer;
        double circleW = 0, circleH = 0;
        double flatness = 0; // what the shape was built at
    };

    std::optional<Entry> find(quint64 key) const;
    void insert(quint64 key, Entry entry);
    qsizetype size() const;

    // The flatness the lesson's canvas draws at (canvas units, 0 while unknown): others that
    // draw at it too share its shapes. Setting another drops the shapes built at any other.
    void setFlatness(double canvasUnits);
    double flatness() const { return m_flatness.load(); }

private:
    mutable std::mutex m_lock;
    QHash<quint64, Entry> m_entries;
    std::atomic<double> m_flatness = 0;
};
