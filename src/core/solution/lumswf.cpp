/*
 * Keeps a movie layer aligned with the picture area: new bounds resize it, then the area's
 * transform is applied again as its matrix. The layer's two callbacks set the viewer ready or
 * failed.
 */
#include "solution/lumswf.h"

LumSWF::LumSWF(const QUrl &address, QNetworkAccessManager *network, qreal contentScale, QObject *parent)
    : PictureViewer(address, contentScale, parent)
{
    m_layer = new PanelSWF(
        address, network, [this] { setReady(); }, [this](const QString &why) { setFailed(why); }, this);
    startLoadLimit();
}

LumSWF::~LumSWF() = default;

void LumSWF::setAreaBounds(const QRectF &sceneBounds)
{
    if (m_disposed || !m_layer)
        return;
    m_area = sceneBounds;
    m_layer->resize(sceneBounds);
    afterTransformChange();
}

// Qt applies the left factor first: with the area at (100, 50) and a transform that doubles, the
// point (10, 10) goes to (20, 20) and then to (120, 70).
void LumSWF::afterTransformChange()
{
    if (m_disposed || !m_layer || m_area.isNull())
        return;
    // The area's pan and zoom act in its parent, which sits at the area's place on the screen.
    m_layer->changeMatrix(transform() * QTransform::fromTranslate(m_area.x(), m_area.y()));
}

void LumSWF::dispose()
{
    PictureViewer::dispose();
    if (m_layer) {
        m_layer->dispose();
        m_layer->deleteLater();
        m_layer = nullptr;
    }
}
