/*
 * Turns a time on the bar into a picture: a new time or preview goes through ask(), which records
 * the wanted second and requests it, and the preview's ready signal brings onReady(), which takes
 * the image and repaints. Requests and answers are matched by second alone, so m_wanted decides
 * which answer counts.
 */
#include "lessonpreviewitem.h"

#include <QPainter>

LessonPreviewItem::LessonPreviewItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setOpaquePainting(true);
    setAntialiasing(true);
}

void LessonPreviewItem::setPreview(LessonPreview *preview)
{
    if (m_preview == preview)
        return;
    if (m_preview)
        m_preview->disconnect(this);
    m_preview = preview;
    m_image = QImage();
    m_wanted = -1;
    if (m_shown != -1) {
        m_shown = -1;
        Q_EMIT shownSecondChanged();
    }
    if (m_preview) {
        connect(m_preview, &LessonPreview::ready, this, &LessonPreviewItem::onReady);
        ask();
    }
    update();
    Q_EMIT previewChanged();
}

void LessonPreviewItem::setTime(qreal time)
{
    if (m_time == time)
        return;
    m_time = time;
    ask();
    Q_EMIT timeChanged();
}

void LessonPreviewItem::ask()
{
    if (!m_preview)
        return;
    const int second = m_preview->secondOf(m_time);
    if (second == m_wanted && second == m_shown)
        return;
    m_wanted = second;
    m_preview->request(m_time);
}

// After a sweep from second 3 to second 7, m_wanted is 7, so a late ready(3) is dropped here.
void LessonPreviewItem::onReady(int second)
{
    if (!m_preview || second != m_wanted || second == m_shown)
        return;
    const QImage image = m_preview->image(second);
    if (image.isNull())
        return;
    m_image = image;
    m_shown = second;
    update();
    Q_EMIT shownSecondChanged();
}

void LessonPreviewItem::paint(QPainter *painter)
{
    const QRectF all = boundingRect();
    // Opaque painting obliges each paint to cover the whole item, picture or not.
    painter->fillRect(all, Qt::white);
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(all, m_image);
}
