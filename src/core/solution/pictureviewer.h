#pragma once

#include "solution/solutionviewer.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QTransform>
#include <QUrl>

// What the movie viewer and the image viewer share: the solution's address, the picture area's
// pan and zoom, full screen behind the "TAM EKRAN" / "KAPAT" button, the reset on turns, and the
// readiness of what the area shows. The view (LumSWFView.qml, LumImageLoaderView.qml) lays out
// the column, feeds the gesture steps and carries out the pop-up requests.
//
// What cannot be loaded raises failed() (and never ready()); so does a load that has not ended
// after LOAD_LIMIT_MS.
class PictureViewer : public SolutionViewer
{
    Q_OBJECT
    Q_PROPERTY(QUrl address READ address CONSTANT)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY fullScreenChanged)
    Q_PROPERTY(QMatrix4x4 matrix READ matrix NOTIFY transformChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY readyChanged)
    Q_PROPERTY(bool hasFailed READ hasFailed NOTIFY failedChanged)
public:
    static constexpr int LOAD_LIMIT_MS = 30000;

    // contentScale: device pixels per point (its whole part divides the gesture's pixels).
    PictureViewer(const QUrl &address, qreal contentScale, QObject *parent = nullptr);
    ~PictureViewer() override;

    QUrl address() const { return m_address; }
    bool fullScreen() const override { return m_fullScreen; }
    void leaveFullScreen() override { setFullScreen(false); }
    void setFullScreen(bool on);
    Q_INVOKABLE void toggleFullScreen() { setFullScreen(!m_fullScreen); }
    QString buttonLabel() const;
    QTransform transform() const { return m_transform; }
    QMatrix4x4 matrix() const { return QMatrix4x4(m_transform); }
    bool isReady() const { return m_ready; }
    bool hasFailed() const { return m_failed; }

    // One step of the transform gesture: offset in device pixels, the scale and rotation changes,
    // and the gesture's location in device pixels of the picture area's parent.
    Q_INVOKABLE void gestureStep(qreal dx, qreal dy, qreal scale, qreal rotation, const QPointF &location);
    Q_INVOKABLE void resetTransform();
    // Every turn of the device: leaves full screen, or else resets pan and zoom.
    Q_INVOKABLE void changeOrientation() override;
    void dispose() override;

Q_SIGNALS:
    void fullScreenChanged();
    void transformChanged();
    void readyChanged();
    void failedChanged();
    void failed();
    // The view shows the viewer over the whole screen as a modal pop-up, or puts it back.
    void showPopUpRequested();
    void hidePopUpRequested();

protected:
    void setReady();
    void setFailed(const QString &why);
    virtual void afterTransformChange() {}
    virtual void afterFullScreenChange() {}
    void startLoadLimit() { m_loadLimit.start(); }

    bool m_disposed = false;

private:
    QUrl m_address;
    qreal m_contentScale;
    bool m_fullScreen = false;
    bool m_ready = false;
    bool m_failed = false;
    QTransform m_transform;
    QTimer m_loadLimit;
};
