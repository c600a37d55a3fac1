#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

class CanvasRenderer;
#include "lesson/viewswf.h"

// Shows the lesson canvas. Its size is the canvas's size in canvas units and the panel places and
// scales it as one object, so pan and zoom never redraw the shapes. The picture comes from the
// canvas's raster renderer at renderScale device pixels per canvas unit; only the part that the
// renderer reports changed is painted again.
class LessonCanvasItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("lesson/viewswf.h")
    Q_PROPERTY(ViewSWF *canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)
    // Device pixels per canvas unit at zoom 1 (the fitted scale times the display's ratio).
    Q_PROPERTY(qreal renderScale READ renderScale WRITE setRenderScale NOTIFY renderScaleChanged)
public:
    explicit LessonCanvasItem(QQuickItem *parent = nullptr);
    ~LessonCanvasItem() override;

    ViewSWF *canvas() const { return m_canvas; }
    void setCanvas(ViewSWF *canvas);
    qreal renderScale() const { return m_renderScale; }
    void setRenderScale(qreal scale);
    void paint(QPainter *painter) override;

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

Q_SIGNALS:
    void canvasChanged();
    void renderScaleChanged();

private:
    void onCanvasChanged();
    void applyScale();
    void updateAll();

    QPointer<ViewSWF> m_canvas;
    std::unique_ptr<CanvasRenderer> m_renderer;
    qreal m_renderScale = 1;
    bool m_paintAll = false; // a new texture: the next frame paints everything
};
