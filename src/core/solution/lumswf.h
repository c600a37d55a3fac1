#pragma once

#include "solution/panelswf.h"
#include "solution/pictureviewer.h"

#include <QPointer>

class QNetworkAccessManager;

// The movie viewer: an empty picture area whose screen bounds the movie layer (PanelSWF) takes.
// The layer follows the area's pan and zoom and its moves in and out of full screen.
class LumSWF : public PictureViewer
{
    Q_OBJECT
    Q_PROPERTY(PanelSWF *layer READ layer CONSTANT)
public:
    LumSWF(const QUrl &address, QNetworkAccessManager *network, qreal contentScale,
           QObject *parent = nullptr);
    ~LumSWF() override;

    PanelSWF *layer() const { return m_layer; }

    // Places the movie layer at the picture area's current bounds: asks the view for them.
    Q_INVOKABLE void resizeSWFContainer() { Q_EMIT boundsRequested(); }
    // The view's answer, and its report of every size change: the area's bounds on the screen.
    Q_INVOKABLE void setAreaBounds(const QRectF &sceneBounds);
    QRectF areaBounds() const { return m_area; }
    void openingFinished() override { resizeSWFContainer(); }
    void dispose() override;

Q_SIGNALS:
    void boundsRequested();

protected:
    void afterTransformChange() override;
    void afterFullScreenChange() override { Q_EMIT boundsRequested(); }

private:
    QPointer<PanelSWF> m_layer;
    QRectF m_area;
};
