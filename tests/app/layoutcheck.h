#pragma once

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

// What a student sees of one screen, read from the visual tree and from its screenshot:
//  - every text lies inside the window's safe area and inside the control that holds it, and is
//    drawn (its colour shows in its rectangle of the screenshot, where nothing covers it);
//  - no two controls of one layer overlap, nor a text another control;
//  - every control a finger needs is at least MIN_TOUCH points on each side.
// Problems come back as lines that name the items, for the suite to print.
class LayoutCheck
{
public:
    static constexpr qreal MIN_TOUCH = 48;

    struct Target
    {
        QQuickItem *item = nullptr;    // the control (a MouseArea's parent where it fills it)
        QQuickItem *handler = nullptr; // what takes the touch
        QQuickItem *layer = nullptr;
        QRectF rect;   // scene rectangle of what takes the touch
        int order = 0; // in drawing order
    };
    struct TextBox
    {
        QQuickItem *item = nullptr;
        QQuickItem *control = nullptr; // nearest control above it, or none
        QQuickItem *layer = nullptr;
        QRectF rect; // scene rectangle of the painted text
        QString text;
        int order = 0;
    };
    struct Cover
    {
        QQuickItem *item = nullptr;
        QQuickItem *layer = nullptr;
        QRectF rect;
        int order = 0;
    };

    // safeArea: the window's rectangle less the cut-out's insets, in points.
    LayoutCheck(QQuickWindow *window, const QMarginsF &safeInsets);

    QStringList textProblems(const QImage &shot) const;
    QStringList overlapProblems() const;
    QStringList touchProblems() const;

    const QList<Target> &targets() const { return m_targets; }
    const QList<TextBox> &texts() const { return m_texts; }

    // A short name of an item for the report: its objectName, else its type and text.
    static QString describe(const QQuickItem *item);

private:
    void collect(QQuickItem *item, QQuickItem *layer, QQuickItem *control, qreal opacity);
    // Hidden under an opaque item drawn later in its layer (a menu laid over a bar).
    bool covered(const QQuickItem *item, const QQuickItem *layer, const QRectF &rect, int order) const;
    bool isTopLayer(const QQuickItem *layer) const;

    QQuickWindow *m_window;
    QRectF m_safe;
    QList<Target> m_targets;
    QList<TextBox> m_texts;
    QList<QQuickItem *> m_layers; // in drawing order
    QList<Cover> m_covers;
    int m_order = 0;
};
