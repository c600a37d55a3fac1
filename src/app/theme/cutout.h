#pragma once

#include <QObject>
#include <limits>

// The display cut-out's safe insets, in points. The plain fields are not-a-number where an inset is
// 0 or no cut-out is reported; the Zero fields give 0 there; the Real fields are device pixels.
class Cutout
{
    Q_GADGET
    Q_PROPERTY(qreal top MEMBER top)
    Q_PROPERTY(qreal right MEMBER right)
    Q_PROPERTY(qreal bottom MEMBER bottom)
    Q_PROPERTY(qreal left MEMBER left)
    Q_PROPERTY(qreal topZero MEMBER topZero)
    Q_PROPERTY(qreal rightZero MEMBER rightZero)
    Q_PROPERTY(qreal bottomZero MEMBER bottomZero)
    Q_PROPERTY(qreal leftZero MEMBER leftZero)
    Q_PROPERTY(qreal topReal MEMBER topReal)
    Q_PROPERTY(qreal rightReal MEMBER rightReal)
    Q_PROPERTY(qreal bottomReal MEMBER bottomReal)
    Q_PROPERTY(qreal leftReal MEMBER leftReal)
public:
    static constexpr qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    qreal top = nan, right = nan, bottom = nan, left = nan;
    qreal topZero = 0, rightZero = 0, bottomZero = 0, leftZero = 0;
    qreal topReal = 0, rightReal = 0, bottomReal = 0, leftReal = 0;
};
Q_DECLARE_METATYPE(Cutout)
