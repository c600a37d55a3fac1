#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "player/lessonpreview.h"

// The progress bar's preview picture: the lesson at the second time falls in, as its preview
// worker drew it. Until that second is drawn, the picture shown before stays, so that a pointer
// sweeping the bar sees no blank frames.
class LessonPreviewItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("player/lessonpreview.h")
    Q_PROPERTY(LessonPreview *preview READ preview WRITE setPreview NOTIFY previewChanged)
    Q_PROPERTY(qreal time READ time WRITE setTime NOTIFY timeChanged)
    // The second whose picture is shown, -1 before the first.
    Q_PROPERTY(int shownSecond READ shownSecond NOTIFY shownSecondChanged)
public:
    explicit LessonPreviewItem(QQuickItem *parent = nullptr);

    LessonPreview *preview() const { return m_preview; }
    void setPreview(LessonPreview *preview);
    qreal time() const { return m_time; }
    void setTime(qreal time);
    int shownSecond() const { return m_shown; }
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void previewChanged();
    void timeChanged();
    void shownSecondChanged();

private:
    void ask();
    void onReady(int second);

    QPointer<LessonPreview> m_preview;
    qreal m_time = 0;
    int m_wanted = -1;
    int m_shown = -1;
    QImage m_image;
};
