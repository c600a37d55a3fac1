/*
 * Paints a movie's current frame at a given scale and offset, repainting when the movie reports a
 * new frame or the placement changes.
 */
#include "movielayeritem.h"

#include <QPainter>

MovieLayerItem::MovieLayerItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setFillColor(Qt::white);
    setAntialiasing(true);
}

void MovieLayerItem::setMovie(Movie *movie)
{
    if (movie == m_movie)
        return;
    // Drops the old movie's connection, or its frames would keep repainting this item.
    disconnect(m_frames);
    m_movie = movie;
    if (movie)
        m_frames = connect(movie, &Movie::frameChanged, this, [this] { update(); });
    Q_EMIT movieChanged();
    update();
}

void MovieLayerItem::setMovieScale(qreal scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    Q_EMIT placementChanged();
    update();
}

void MovieLayerItem::setMovieOffset(const QPointF &offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    Q_EMIT placementChanged();
    update();
}

void MovieLayerItem::paint(QPainter *painter)
{
    if (!m_movie)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Offset comes before scale, so the offset is in item units: with offset 10 and scale 2, movie
    // x 5 lands at 20.
    painter->translate(m_offset);
    painter->scale(m_scale, m_scale);
    // Set after scaling, so the frame size is in movie units.
    painter->setClipRect(QRectF(QPointF(), m_movie->frameSize()));
    m_movie->paint(painter);
    painter->restore();
}
