/*
 * Paints a ring of which only a sector shows, for a spinner animated from outside through the
 * value and maskRotation properties. The setters store the new state and request a repaint;
 * paint() then clips the tinted ring bitmap with a polygon that grows with the value. The tinted
 * bitmap is cached and rebuilt only after a colour change.
 */
#include "controls/spinnerring.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

SpinnerRing::SpinnerRing(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(diameter(), diameter());
    setAntialiasing(true);
}

void SpinnerRing::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    // A null image makes the next paint() tint a fresh ring.
    m_tinted = QImage();
    Q_EMIT colorChanged();
    update();
}

void SpinnerRing::setValue(qreal value)
{
    if (qFuzzyCompare(value, m_value))
        return;
    m_value = value;
    Q_EMIT valueChanged();
    update();
}

void SpinnerRing::setMaskRotation(qreal degrees)
{
    if (qFuzzyCompare(degrees, m_maskRotation))
        return;
    m_maskRotation = degrees;
    Q_EMIT maskRotationChanged();
    update();
}

QPolygonF SpinnerRing::maskPolygon(qreal value, QPointF centre, qreal radius)
{
    constexpr qreal pi = std::numbers::pi;
    // At this distance the corners form a square whose sides just touch the circle of the given
    // radius, so a full mask cuts nothing off the ring.
    const qreal r = radius / std::cos(pi / 4);
    auto at = [&](qreal angle) { return centre + QPointF(r * std::cos(angle), r * std::sin(angle)); };
    QPolygonF polygon;
    polygon << centre;
    const qreal quarters = value * SIDES;
    // Value 0.6 gives 2.4 quarters: corners at 90, 180 and 270 degrees, then the end point at 306.
    // Value 1 gives five points, the last equal to the first, which closes the square.
    const int n = int(std::floor(quarters));
    for (int i = 0; i <= n; ++i)
        polygon << at(qreal(i) / SIDES * 2 * pi + pi / 2);
    if (quarters != std::floor(quarters))
        polygon << at(value * 2 * pi + pi / 2);
    return polygon;
}

QImage SpinnerRing::ringImage()
{
    QImage image(RING_PIXELS, RING_PIXELS, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal thickness = RING_PIXELS * 0.1;
    p.setPen(QPen(Qt::white, thickness));
    // Half of the pen lies outside the ellipse's line. With a thickness of 12 the inset is 7,
    // leaving one pixel free for the smoothed edge.
    const qreal inset = thickness / 2 + 1;
    p.drawEllipse(QRectF(inset, inset, RING_PIXELS - 2 * inset, RING_PIXELS - 2 * inset));
    return image;
}

void SpinnerRing::paint(QPainter *painter)
{
    if (m_tinted.isNull()) {
        m_tinted = ringImage();
        QPainter p(&m_tinted);
        // SourceIn keeps the ring's alpha and replaces its white with the colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(m_tinted.rect(), m_color);
    }
    const qreal side = std::min(width(), height());
    const QPointF centre(width() / 2, height() / 2);
    QPainterPath mask;
    mask.addPolygon(maskPolygon(m_value, centre, side / 2));
    mask.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip is fixed under the transform in force when it is set. Turning back afterwards
    // leaves the mask rotated and the bitmap upright.
    painter->translate(centre);
    painter->rotate(m_maskRotation);
    painter->translate(-centre);
    painter->setClipPath(mask);
    painter->translate(centre);
    painter->rotate(-m_maskRotation);
    painter->translate(-centre);
    painter->drawImage(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), m_tinted);
}
