#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

// A text format: the font (family, size, bold), the colour and the alignment of a label.
class TextFormat
{
    Q_GADGET
    Q_PROPERTY(QFont font MEMBER font)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(int horizontalAlignment MEMBER horizontalAlignment)
    Q_PROPERTY(int verticalAlignment MEMBER verticalAlignment)
    Q_PROPERTY(int size MEMBER size)
public:
    QFont font;
    QColor color;
    int horizontalAlignment = Qt::AlignLeft;
    int verticalAlignment = Qt::AlignTop;
    int size = 0; // points; 0 where the size name was none of the five
};
Q_DECLARE_METATYPE(TextFormat)
