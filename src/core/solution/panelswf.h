#pragma once

#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class LoaderQueue;
class Movie;
class QNetworkAccessManager;

// The movie layer of the movie viewer: loads the movie at an address, lets it play by itself and
// places it in a container over the bounds it is given (screen points): clipped to the bounds,
// on white, scaled to fit with its proportions and centred. The view (the movie layer in
// LumSWFView.qml) draws the container above everything else and takes no input.
class PanelSWF : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("movie/movie.h")
    Q_PROPERTY(Movie *movie READ movie NOTIFY loadedChanged)
    Q_PROPERTY(bool placed READ placed NOTIFY placementChanged)
    Q_PROPERTY(QRectF mask READ mask NOTIFY placementChanged)
    Q_PROPERTY(QSizeF containerSize READ containerSize NOTIFY placementChanged)
    Q_PROPERTY(qreal movieScale READ movieScale NOTIFY placementChanged)
    Q_PROPERTY(QPointF movieOffset READ movieOffset NOTIFY placementChanged)
    Q_PROPERTY(QSizeF frameSize READ frameSize NOTIFY loadedChanged)
    Q_PROPERTY(QMatrix4x4 containerMatrix READ containerMatrix NOTIFY placementChanged)
    // The same relative to the mask's top-left corner, for a view that clips at the mask.
    Q_PROPERTY(QMatrix4x4 maskedMatrix READ maskedMatrix NOTIFY placementChanged)
public:
    struct Fit
    {
        qreal scale = 1;
        QPointF offset;
    };
    // The movie's frame scaled by min(width ratio, height ratio) and centred in the bounds.
    static Fit fit(const QSizeF &frame, const QSizeF &bounds);

    PanelSWF(const QUrl &address, QNetworkAccessManager *network, std::function<void()> ready,
             std::function<void(const QString &)> failed, QObject *parent = nullptr);
    ~PanelSWF() override;

    void resize(const QRectF &bounds);
    // The container's transformation in screen coordinates (place, pan and zoom).
    void changeMatrix(const QTransform &matrix);
    void dispose();

    Movie *movie() const;
    bool isLoaded() const { return movie() != nullptr; }
    bool placed() const { return m_placed; }
    QRectF mask() const { return m_bounds.value_or(QRectF()); }
    QSizeF containerSize() const { return mask().size(); }
    qreal movieScale() const { return m_fit.scale; }
    QPointF movieOffset() const { return m_fit.offset; }
    QSizeF frameSize() const;
    QTransform containerTransform() const { return m_matrix; }
    QMatrix4x4 containerMatrix() const { return QMatrix4x4(m_matrix); }
    QMatrix4x4 maskedMatrix() const
    {
        return QMatrix4x4(m_matrix * QTransform::fromTranslate(-mask().x(), -mask().y()));
    }
    std::optional<QRectF> bounds() const { return m_bounds; }

Q_SIGNALS:
    void loadedChanged();
    void placementChanged();

private:
    void place();

    std::unique_ptr<LoaderQueue> m_queue;
    std::function<void()> m_ready;
    std::function<void(const QString &)> m_failed;
    std::optional<QRectF> m_bounds;
    QTransform m_matrix;
    Fit m_fit;
    bool m_placed = false;
    bool m_disposed = false;
};
