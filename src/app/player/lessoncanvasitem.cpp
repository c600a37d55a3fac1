#include "lessoncanvasitem.h"

#include "movie/movie.h"

#include <QPainter>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

LessonCanvasItem::LessonCanvasItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // The canvas takes no touches: gestures go to the background area beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    setOpaquePainting(true);
    connect(this, &QQuickItem::scaleChanged, this, &LessonCanvasItem::updateFiltering);
}

LessonCanvasItem::~LessonCanvasItem() = default;

void LessonCanvasItem::setCanvas(CanvasWorker *canvas)
{
    if (m_canvas == canvas)
        return;
    if (m_canvas)
        m_canvas->disconnect(this);
    m_canvas = canvas;
    m_pictureSize = QSize();
    m_pictureScale = 0;
    m_movieIndex = -2;
    m_movieImage = QImage();
    QObject::disconnect(m_movieFrames);
    m_movie = nullptr;
    if (m_canvas) {
        connect(m_canvas, &CanvasWorker::pictureReady, this, &LessonCanvasItem::onPicture);
        connect(m_canvas, &QObject::destroyed, this, [this] { updateAll(); });
        setSize(QSizeF(m_canvas->rWidth(), m_canvas->rHeight()));
        onPicture();
    }
    updateAll();
    Q_EMIT canvasChanged();
}

void LessonCanvasItem::onPicture()
{
    if (!m_canvas)
        return;
    const QRect changed = m_canvas->takeChanges();
    const QSize size = m_canvas->pictureSize();
    const double scale = m_canvas->pictureScale();
    bool all = false;
    if (size != m_pictureSize || scale != m_pictureScale) {
        // A new render scale: the texture follows the picture, which the item scales.
        m_pictureSize = size;
        m_pictureScale = scale;
        if (!size.isEmpty())
            setTextureSize(size);
        updateFiltering();
        all = true;
    }
    if (m_canvas->pictureMovie() != m_movieIndex || m_canvas->pictureMovieScale() != m_movieScale) {
        followMovie();
        all = true;
    } else if (all) {
        paintMovie();
    }
    if (all) {
        updateAll();
    } else if (!changed.isEmpty() && scale > 0) {
        // Device pixels of the picture to canvas units, rounded outwards.
        update(QRectF(changed.x() / scale, changed.y() / scale, changed.width() / scale,
                      changed.height() / scale)
                   .toAlignedRect()
                   .adjusted(-1, -1, 1, 1));
    }
}

void LessonCanvasItem::followMovie()
{
    m_movieIndex = m_canvas->pictureMovie();
    m_movieScale = m_canvas->pictureMovieScale();
    Movie *movie = m_canvas->movie(m_movieIndex);
    if (movie != m_movie) {
        QObject::disconnect(m_movieFrames);
        m_movie = movie;
        if (movie)
            m_movieFrames = connect(movie, &Movie::frameChanged, this, [this] {
                paintMovie();
                updateAll();
            });
    }
    paintMovie();
}

void LessonCanvasItem::paintMovie()
{
    if (!m_movie || !m_canvas || m_pictureSize.isEmpty() || !(m_pictureScale > 0)) {
        m_movieImage = QImage();
        return;
    }
    if (m_movieImage.size() != m_pictureSize)
        m_movieImage = QImage(m_pictureSize, QImage::Format_ARGB32_Premultiplied);
    m_movieImage.fill(Qt::transparent);
    QPainter p(&m_movieImage);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(m_pictureScale, m_pictureScale);
    p.translate(m_canvas->movieOffset());
    p.scale(m_movieScale, m_movieScale);
    m_movie->paint(&p);
}

void LessonCanvasItem::paint(QPainter *painter)
{
    const QRectF all = boundingRect();
    painter->fillRect(all, Qt::white);
    if (!m_canvas || m_pictureSize.isEmpty() || !(m_pictureScale > 0))
        return;
    const QRectF target(0, 0, m_pictureSize.width() / m_pictureScale,
                        m_pictureSize.height() / m_pictureScale);
    if (!m_movieImage.isNull())
        painter->drawImage(target, m_movieImage);
    m_canvas->paintPicture(*painter, target, QRect(QPoint(), m_pictureSize));
}

void LessonCanvasItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Taken off the scene and put back (full screen moves the panel into a pop-up), the item gets
    // a new texture: all of it must be painted again, from the picture already there.
    if (change == ItemSceneChange || (change == ItemVisibleHasChanged && value.boolValue))
        updateAll();
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        updateFiltering();
}

void LessonCanvasItem::updateFiltering()
{
    // Shown at half its picture or more, the linear filter keeps every texel; below that it would
    // drop pixels of thin strokes, and only then are mipmaps worth their cost: one mipmap build
    // per upload, and on a software GL a first frame that stalls while its sampler is compiled.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const bool small = m_pictureScale > 0 && scale() * ratio / m_pictureScale < 0.5;
    if (small == mipmap())
        return;
    setMipmap(small);
    updateAll();
}

void LessonCanvasItem::updateAll()
{
    // A plain update() merged with a later partial one would paint only the partial rect.
    update(boundingRect().toAlignedRect());
}
