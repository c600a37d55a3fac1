#pragma once

#include <QObject>
#include <QUrl>

// An image of the theme: its file and the size it shows at, in points.
class Texture
{
    Q_GADGET
    Q_PROPERTY(QUrl source MEMBER source)
    Q_PROPERTY(qreal width MEMBER width)
    Q_PROPERTY(qreal height MEMBER height)
    Q_PROPERTY(bool valid READ valid)
public:
    QUrl source;
    qreal width = 0;
    qreal height = 0;
    bool valid() const { return source.isValid() && width > 0 && height > 0; }
};
Q_DECLARE_METATYPE(Texture)
