#include "lessoncanvasitem.h"

#include "lesson/canvasrenderer.h"
#include "lesson/viewswf.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

LessonCanvasItem::LessonCanvasItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // The canvas takes no touches: gestures go to the background area beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    setOpaquePainting(true);
}

LessonCanvasItem::~LessonCanvasItem() = default;

void LessonCanvasItem::setCanvas(ViewSWF *canvas)
{
    if (m_canvas == canvas)
        return;
    if (m_canvas)
        m_canvas->disconnect(this);
    m_renderer.reset();
    m_canvas = canvas;
    if (m_canvas) {
        connect(m_canvas, &ViewSWF::changed, this, &LessonCanvasItem::onCanvasChanged);
        // The renderer must not outlive the scene it reads.
        connect(m_canvas, &QObject::destroyed, this, [this] {
            m_renderer.reset();
            updateAll();
        });
        m_renderer = std::make_unique<CanvasRenderer>(m_canvas, m_renderScale);
        setSize(QSizeF(m_canvas->rWidth(), m_canvas->rHeight()));
    }
    applyScale();
    updateAll();
    Q_EMIT canvasChanged();
}

void LessonCanvasItem::setRenderScale(qreal scale)
{
    if (!std::isfinite(scale) || scale <= 0 || qFuzzyCompare(scale, m_renderScale))
        return;
    m_renderScale = scale;
    applyScale();
    updateAll();
    Q_EMIT renderScaleChanged();
}

void LessonCanvasItem::applyScale()
{
    if (!m_renderer || !m_canvas)
        return;
    m_renderer->setDeviceScale(m_renderScale);
    // The renderer may cap its picture; the texture follows what it really uses.
    const qreal s = m_renderer->deviceScale();
    setTextureSize(QSize(std::max(1, int(std::ceil(m_canvas->rWidth() * s))),
                         std::max(1, int(std::ceil(m_canvas->rHeight() * s)))));
}

void LessonCanvasItem::onCanvasChanged()
{
    // Several actions may change the canvas in one frame: render once, before the frame.
    polish();
}

void LessonCanvasItem::updatePolish()
{
    if (m_paintAll) {
        m_paintAll = false;
        updateAll();
    }
    if (!m_renderer)
        return;
    const QRect dirty = m_renderer->render();
    if (dirty.isEmpty())
        return;
    // Device pixels of the picture to canvas units, rounded outwards.
    const qreal s = m_renderer->deviceScale();
    update(QRectF(dirty.x() / s, dirty.y() / s, dirty.width() / s, dirty.height() / s)
               .toAlignedRect()
               .adjusted(-1, -1, 1, 1));
}

void LessonCanvasItem::paint(QPainter *painter)
{
    if (!m_renderer) {
        painter->fillRect(boundingRect(), Qt::white);
        return;
    }
    m_renderer->render();
    const QImage &image = m_renderer->image();
    const qreal s = m_renderer->deviceScale();
    painter->drawImage(QRectF(0, 0, image.width() / s, image.height() / s), image);
}

void LessonCanvasItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Taken off the scene and put back (full screen moves the panel into a pop-up), the item gets
    // a new texture: all of it must be painted again, not only the next change.
    if (change == ItemSceneChange || (change == ItemVisibleHasChanged && value.boolValue)) {
        m_paintAll = true;
        polish();
    }
}

void LessonCanvasItem::updateAll()
{
    // A plain update() merged with a later partial one would paint only the partial rect.
    update(boundingRect().toAlignedRect());
}
