#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "movie/movie.h"

// Draws a movie on white, scaled by movieScale and moved by movieOffset inside the item: the
// container of the movie layer. Redraws whenever the movie's frame changes.
class MovieLayerItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Movie *movie READ movie WRITE setMovie NOTIFY movieChanged)
    Q_PROPERTY(qreal movieScale READ movieScale WRITE setMovieScale NOTIFY placementChanged)
    Q_PROPERTY(QPointF movieOffset READ movieOffset WRITE setMovieOffset NOTIFY placementChanged)
public:
    explicit MovieLayerItem(QQuickItem *parent = nullptr);

    Movie *movie() const { return m_movie; }
    void setMovie(Movie *movie);
    qreal movieScale() const { return m_scale; }
    void setMovieScale(qreal scale);
    QPointF movieOffset() const { return m_offset; }
    void setMovieOffset(const QPointF &offset);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void movieChanged();
    void placementChanged();

private:
    QPointer<Movie> m_movie;
    QMetaObject::Connection m_frames;
    qreal m_scale = 1;
    QPointF m_offset;
};
