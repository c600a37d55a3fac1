#pragma once

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The loading spinner's ring: one ring bitmap made at scale 3, tinted, and masked by the polygon of
// maskPolygon() turned by maskRotation degrees. MaterialDesignSpinner.qml animates it.
class SpinnerRing : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(qreal maskRotation READ maskRotation WRITE setMaskRotation NOTIFY maskRotationChanged)
    Q_PROPERTY(qreal diameter READ diameter CONSTANT)
public:
    static constexpr int SIDES = 4;
    static constexpr qreal TEXTURE_SCALE = 3;
    static constexpr int RING_PIXELS = 120; // the bitmap's diameter at scale 3: 40 points

    explicit SpinnerRing(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal value() const { return m_value; }
    void setValue(qreal value);
    qreal maskRotation() const { return m_maskRotation; }
    void setMaskRotation(qreal degrees);
    qreal diameter() const { return RING_PIXELS / TEXTURE_SCALE; }

    // The mask: from the centre, points at the angles (i / 4) * 2pi + pi/2 for i = 0..floor(value * 4)
    // at radius / cos(pi/4), and one more at value * 2pi + pi/2 when value * 4 is not whole.
    static QPolygonF maskPolygon(qreal value, QPointF centre, qreal radius);
    // The ring bitmap (white, to be tinted).
    static QImage ringImage();

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();
    void valueChanged();
    void maskRotationChanged();

private:
    QColor m_color{0xFFFFFF};
    qreal m_value = 0.1;
    qreal m_maskRotation = 0;
    QImage m_tinted;
};
