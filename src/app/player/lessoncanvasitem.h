#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "lesson/canvasworker.h"

class Movie;

// Shows the lesson canvas: the latest picture that the canvas's worker has finished, over the
// white fill and the background movie. Its size is the canvas's size in canvas units and the
// panel places and scales it as one object, so pan, zoom, full screen and resizes never redraw
// the shapes: the picture keeps the worker's one render scale and the item scales it. Only the
// part of the picture that the worker reports changed is painted again.
class LessonCanvasItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("lesson/canvasworker.h")
    Q_PROPERTY(CanvasWorker *canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)
public:
    explicit LessonCanvasItem(QQuickItem *parent = nullptr);
    ~LessonCanvasItem() override;

    CanvasWorker *canvas() const { return m_canvas; }
    void setCanvas(CanvasWorker *canvas);
    void paint(QPainter *painter) override;

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

Q_SIGNALS:
    void canvasChanged();

private:
    void onPicture();
    void followMovie();
    void paintMovie();
    void updateAll();
    void updateFiltering();

    QPointer<CanvasWorker> m_canvas;
    QSize m_pictureSize;
    double m_pictureScale = 0;
    // The movie under the picture, painted at the picture's scale when it or its frame changes.
    QPointer<Movie> m_movie;
    int m_movieIndex = -2;
    double m_movieScale = 1;
    QMetaObject::Connection m_movieFrames;
    QImage m_movieImage;
};
