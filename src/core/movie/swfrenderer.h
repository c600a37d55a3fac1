#pragma once

#include "swfcharacter.h"
#include "swfcolortransform.h"
#include "swfdisplaylist.h"
#include "swfshape.h"

#include <QImage>
#include <QRect>
#include <QTransform>
#include <map>

class QPainter;

// Draws display lists with QPainter, antialiased. Masks, blend modes and blur go through layers
// (offscreen images the size of the affected area), so the target must be a raster device whose
// pixel size is given.
class SwfRenderer
{
public:
    // stageScale: device pixels per stage pixel, for strokes that do not scale. Without
    // antialiasing edges are hard, as a player's low quality setting draws them.
    SwfRenderer(const SwfDictionary &dictionary, qreal stageScale, bool antialiased = true);

    // toDevice maps the list's twips to the painter's device pixels; the painter's own transform
    // is replaced while drawing. deviceRect is the part of the device to draw into.
    void render(QPainter &painter, const SwfDisplayList &list, const QTransform &toDevice,
                const QRect &deviceRect);

private:
    void renderList(QPainter &p, const SwfDisplayList &list, const QTransform &t, const SwfColorTransform &cx,
                    int nesting, bool inLayer);
    using ObjectIterator = std::map<int, SwfDisplayObject>::const_iterator;
    void renderRange(QPainter &p, ObjectIterator begin, ObjectIterator end, const QTransform &t,
                     const SwfColorTransform &cx, int nesting, bool inLayer);
    void renderObject(QPainter &p, const SwfDisplayObject &o, const QTransform &t,
                      const SwfColorTransform &cx, int nesting, bool inLayer);
    void renderContent(QPainter &p, const SwfDisplayObject &o, const QTransform &t,
                       const SwfColorTransform &cx, int nesting, bool inLayer);
    void renderShape(QPainter &p, const QVector<SwfShape::Layer> &layers, const QRectF &shapeBounds,
                     const QTransform &t, const SwfColorTransform &cx);
    // Device-space bounds of an object, for sizing layers.
    QRectF bounds(const SwfDisplayObject &o, const QTransform &t, int nesting) const;
    QRectF strokedBounds(const QVector<SwfShape::Layer> &layers, const QRectF &shapeBounds,
                         const QTransform &t) const;
    QRectF listBounds(const SwfDisplayList &list, const QTransform &t, int nesting) const;
    QImage makeLayer(const QRect &area) const;

    const SwfDictionary &m_dictionary;
    qreal m_stageScale;
    QRect m_deviceRect;
    bool m_antialiased = true;
    bool m_maskMode = false; // drawing a mask: coverage only, in opaque black
};
