/*
 * Measures the item tree of a window once and then reports layout problems as lines of text. The
 * constructor walks each layer with collect(), which fills m_targets, m_texts and m_covers, and
 * then drops the entries that covered() matches. textProblems(), overlapProblems() and
 * touchProblems() judge what is left and return an empty list when they find nothing. The
 * rectangles are scene coordinates from the time of construction, while clipping, colours and
 * opacity are read from the items later, so the window must keep its items and its state until the
 * checks are done.
 */
#include "layoutcheck.h"

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace {

// Slack in scene units, so that fractional positions don't count as faults.
constexpr qreal kTolerance = 1.0;

bool isFlickable(const QQuickItem *item)
{
    // Types are told by class name throughout, which takes in derived types such as ListView and
    // needs none of Qt's private headers.
    return item->inherits("QQuickFlickable");
}

bool isPopupItem(const QQuickItem *item)
{
    return item->inherits("QQuickPopupItem");
}

bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

bool isEditable(const QQuickItem *item)
{
    return (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
           !item->property("readOnly").toBool();
}

bool isInteractive(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") ||
           item->inherits("QQuickSlider") || item->inherits("QQuickSpinBox") || isEditable(item);
}

qreal number(const QQuickItem *item, const char *name)
{
    return item->property(name).toReal();
}

// Where a text item paints its text, in its own coordinates: its padding, its alignment and the
// size of the laid-out text (elided text counts as it shows).
QRectF paintedText(const QQuickItem *item)
{
    const qreal left = number(item, "leftPadding"), right = number(item, "rightPadding");
    const qreal top = number(item, "topPadding"), bottom = number(item, "bottomPadding");
    const qreal w = number(item, "contentWidth"), h = number(item, "contentHeight");
    // The room left between the paddings. With a width of 200, paddings of 10 and centred text 100
    // wide, freeW is 180 and x becomes 10 + 80 / 2 = 50. Text wider than the room gets a smaller
    // or negative x and so sticks out on both sides, which the control check can then see.
    const qreal freeW = item->width() - left - right, freeH = item->height() - top - bottom;
    // The effective alignment takes mirrored layouts into account; types without that property
    // fall back to the plain one.
    const int h_align = item->property("effectiveHorizontalAlignment").isValid()
                            ? item->property("effectiveHorizontalAlignment").toInt()
                            : item->property("horizontalAlignment").toInt();
    const int v_align = item->property("verticalAlignment").toInt();
    qreal x = left, y = top;
    if (h_align & Qt::AlignRight)
        x += freeW - w;
    else if (h_align & Qt::AlignHCenter)
        x += (freeW - w) / 2;
    if (v_align & Qt::AlignBottom)
        y += freeH - h;
    else if (v_align & Qt::AlignVCenter)
        y += (freeH - h) / 2;
    return QRectF(x, y, w, h);
}

QRectF sceneRect(const QQuickItem *item)
{
    // For a rotated item this is the upright box around it.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool contains(const QRectF &outer, const QRectF &inner)
{
    return inner.left() >= outer.left() - kTolerance && inner.top() >= outer.top() - kTolerance &&
           inner.right() <= outer.right() + kTolerance && inner.bottom() <= outer.bottom() + kTolerance;
}

bool overlaps(const QRectF &a, const QRectF &b, qreal margin)
{
    // The shared area must exceed the margin in both directions, so neighbours that touch or share
    // a thin strip don't overlap.
    const QRectF i = a.intersected(b);
    return i.width() > margin && i.height() > margin;
}

bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    // The walk starts at the item itself, so an item is its own ancestor; the callers rely on this
    // to skip an item paired with itself.
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

QString rectText(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(r.x(), 0, 'f', 0)
        .arg(r.y(), 0, 'f', 0)
        .arg(r.width(), 0, 'f', 0)
        .arg(r.height(), 0, 'f', 0);
}

// Where an item that paints something lies, for telling what a layer covers.
bool paints(const QQuickItem *item)
{
    if (item->inherits("QQuickRectangle")) {
        const QColor c = item->property("color").value<QColor>();
        return c.alpha() > 0 || item->property("border").value<QObject *>() != nullptr;
    }
    return item->inherits("QQuickImage") || item->inherits("QQuickShape") ||
           item->inherits("QQuickShaderEffect") ||
           (isTextItem(item) && !item->property("text").toString().isEmpty()) ||
           item->flags().testFlag(QQuickItem::ItemHasContents);
}

QRectF paintedArea(const QQuickItem *item, qreal opacity)
{
    // Opacity multiplies down the tree: 0.5 inside 0.5 shows at 0.25. Below 0.01 the whole branch
    // counts as not there.
    opacity *= item->opacity();
    if (!item->isVisible() || opacity < 0.01)
        return {};
    QRectF area = paints(item) ? sceneRect(item) : QRectF();
    for (const QQuickItem *c : item->childItems())
        area = area.united(paintedArea(c, opacity));
    return area;
}

} // namespace

LayoutCheck::LayoutCheck(QQuickWindow *window, const QMarginsF &safeInsets)
    : m_window(window)
{
    m_safe = QRectF(0, 0, window->width(), window->height()).marginsRemoved(safeInsets);
    // Layers: what the app window holds (screens, scan view, overlays) and each pop-up.
    for (QQuickItem *top : window->contentItem()->childItems()) {
        for (QQuickItem *layer : top->childItems()) {
            m_layers << layer;
            collect(layer, layer, nullptr, 1.0);
        }
    }
    // What an opaque item drawn above hides is neither seen nor touched.
    m_targets.removeIf([this](const Target &t) { return covered(t.handler, t.layer, t.rect, t.order); });
    m_texts.removeIf([this](const TextBox &t) { return covered(t.item, t.layer, t.rect, t.order); });
}

void LayoutCheck::collect(QQuickItem *item, QQuickItem *layer, QQuickItem *control, qreal opacity)
{
    opacity *= item->opacity();
    if (!item->isVisible() || opacity < 0.01)
        return;
    // Numbers follow the drawing order: a parent before its children, and siblings as sorted
    // below. covered() compares them to tell what lies above.
    const int order = ++m_order;
    if (item->inherits("QQuickRectangle") && opacity > 0.99 &&
        item->property("color").value<QColor>().alpha() == 255)
        m_covers << Cover{item, layer, sceneRect(item), order};
    // Qt's own file dialog (the desktop's stand-in for the camera) is not the app's layout.
    if (item->parent() && item->parent()->inherits("QQuickFileDialogImpl"))
        return;
    if (isPopupItem(item))
        control = item;
    // The innermost control on the way down is the one a text has to fit into. A stack view
    // doesn't count, so its pages keep the control from further out, if there is one.
    if (item->inherits("QQuickControl") && !item->inherits("QQuickStackView"))
        control = item;

    const QRectF rect = sceneRect(item);
    // Touch areas of half the window or more are not taken as controls. In a window of 400 x 800
    // the limit is 160000, so an area of 400 x 400 is left out.
    const qreal windowArea = qreal(m_window->width()) * m_window->height();
    if (isInteractive(item)) {
        m_targets << Target{item, item, layer, rect, order};
        // An editable text becomes its own control here, so what is typed must stay within the
        // field.
        control = item;
    } else if (item->inherits("QQuickMouseArea") && item->isEnabled() &&
               rect.width() * rect.height() < windowArea / 2) {
        // A touch area that fills its parent makes the parent the control.
        QQuickItem *owner = item;
        // Each rectangle containing the other means they are equal within the tolerance. The
        // parent then stands for the control in reports, while the touch area stays the handler
        // whose clipping is looked at.
        if (QQuickItem *p = item->parentItem();
            p && contains(rect, sceneRect(p)) && contains(sceneRect(p), rect))
            owner = p;
        m_targets << Target{owner, item, layer, rect, order};
    }

    if (isTextItem(item)) {
        const QString text = item->property("text").toString();
        // The painted text is kept rather than the item's box, so a wide label with a short text
        // doesn't seem to run into its neighbours.
        const QRectF painted = item->mapRectToScene(paintedText(item));
        if (!text.trimmed().isEmpty())
            m_texts << TextBox{item, control, layer, painted, text, order};
    }
    // Children in the order they are drawn.
    QList<QQuickItem *> children = item->childItems();
    // A stable sort keeps siblings of equal z in child order, which is how Qt Quick stacks them.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (QQuickItem *child : std::as_const(children))
        collect(child, layer, control, opacity);
}

bool LayoutCheck::covered(const QQuickItem *item, const QQuickItem *layer, const QRectF &rect,
                          int order) const
{
    // A single rectangle of the same layer has to hold the whole area. Something hidden only in
    // part, or by two rectangles side by side, stays in the lists.
    for (const Cover &c : m_covers)
        if (c.layer == layer && c.order > order && !isAncestor(c.item, item) && contains(c.rect, rect))
            return true;
    return false;
}

QString LayoutCheck::describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(none)");
    QString name = item->objectName();
    if (name.isEmpty()) {
        name = QString::fromLatin1(item->metaObject()->className());
        // Types made in QML have class names like "MyButton_QMLTYPE_12"; the part before the first
        // underscore is the readable one.
        name = name.section(QLatin1Char('_'), 0, 0);
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            name += QStringLiteral(" \"") + text.left(30) + QLatin1Char('"');
        // Say where it is: the nearest named ancestor.
        for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem())
            if (!p->objectName().isEmpty()) {
                name += QStringLiteral(" in ") + p->objectName();
                break;
            }
    }
    return name;
}

// The part of the scene an item shows: clipped by its ancestors that clip. Scrolling lists may
// show a row in part; that is not a fault of the row.
static QRectF visiblePart(const QQuickItem *item, const QRectF &rect, bool *scrolled)
{
    QRectF r = rect;
    *scrolled = false;
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->clip())
            continue;
        const QRectF clipRect = sceneRect(p);
        // Judged against what the inner ancestors left over. A row from 580 to 640 in a list that
        // ends at 600 sets the flag and keeps 580 to 600.
        if (!contains(clipRect, r) && isFlickable(p))
            *scrolled = true;
        r = r.intersected(clipRect);
    }
    return r;
}

bool LayoutCheck::isTopLayer(const QQuickItem *layer) const
{
    const qsizetype i = m_layers.indexOf(const_cast<QQuickItem *>(layer));
    // Later layers count only if they paint something, so an empty or hidden overlay doesn't stop
    // the pixel check.
    for (qsizetype j = i + 1; j < m_layers.size(); ++j)
        if (!paintedArea(m_layers[j], 1.0).isEmpty())
            return false;
    return true;
}

QStringList LayoutCheck::textProblems(const QImage &shot) const
{
    QStringList out;
    // The picture must show the window in the state that was measured, as the rectangles are
    // looked up in it.
    const qreal dpr = shot.devicePixelRatio();
    for (const TextBox &t : m_texts) {
        bool scrolled = false;
        const QRectF shown = visiblePart(t.item, t.rect, &scrolled);
        // A text scrolled out or cut by a scrolling list is skipped for all the checks below.
        if (shown.isEmpty() || scrolled)
            continue;
        const QString who = describe(t.item) + QStringLiteral(" \"") + t.text.left(40) + QLatin1Char('"');
        // Only a cut deeper than the tolerance is reported.
        if (shown != t.rect && !contains(shown, t.rect))
            out << who + QStringLiteral(" is clipped: ") + rectText(t.rect) + QStringLiteral(" shows ") +
                       rectText(shown);
        if (!contains(m_safe, t.rect))
            out << who + QStringLiteral(" leaves the safe area: ") + rectText(t.rect) +
                       QStringLiteral(" of ") + rectText(m_safe);
        if (t.control && !contains(sceneRect(t.control), t.rect))
            out << who + QStringLiteral(" overflows its control ") + describe(t.control) + QLatin1Char(' ') +
                       rectText(t.rect) + QStringLiteral(" in ") + rectText(sceneRect(t.control));
        if (t.item->inherits("QQuickText") && t.item->property("truncated").toBool() &&
            t.item->property("elide").toInt() == 0)
            out << who + QStringLiteral(" is cut off");

        // Drawn: its colour shows in its rectangle, unless something above may cover or tint it.
        qreal opacity = 1;
        // The item's own opacity and that of each ancestor are multiplied, since a faded text no
        // longer shows its pure colour.
        for (const QQuickItem *p = t.item; p; p = p->parentItem())
            opacity *= p->opacity();
        if (opacity < 0.99 || !isTopLayer(t.layer))
            continue;
        const QColor colour = t.item->property("color").value<QColor>();
        if (!colour.isValid() || colour.alpha() < 250)
            continue;
        // From scene units to pixels: at a ratio of 2, a text at (10,20) of 50 x 15 is looked for
        // at (20,40) in 100 x 30. The cut with the picture keeps pixelColor() inside its bounds.
        const QRect px = QRectF(shown.x() * dpr, shown.y() * dpr, shown.width() * dpr, shown.height() * dpr)
                             .toAlignedRect()
                             .intersected(shot.rect());
        int ink = 0;
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The comparison is made before the addition, so a matching pixel adds 1. The
                // three channel differences may sum to 60: for black text (20,20,20) still matches
                // and (21,20,20) does not.
                ink += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                           std::abs(c.blue() - colour.blue()) <=
                       60;
            }
        if (ink < 3)
            out << who + QStringLiteral(" is not seen on the screen in ") + rectText(shown);
    }
    return out;
}

QStringList LayoutCheck::overlapProblems() const
{
    QStringList out;
    const auto shownRect = [](const QQuickItem *item, const QRectF &rect, bool *scrolled) {
        return visiblePart(item, rect, scrolled);
    };
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        const Target &a = m_targets[i];
        bool sa = false;
        // Only the visible parts are compared, so a button scrolled out of its list can't collide
        // with one below the list. The flag is needed for the call but not used, because a
        // half-visible row can still be touched.
        const QRectF ra = shownRect(a.handler, a.rect, &sa);
        if (ra.isEmpty())
            continue;
        for (qsizetype j = i + 1; j < m_targets.size(); ++j) {
            const Target &b = m_targets[j];
            // Controls in different layers may lie above each other. Nested ones are left out too,
            // as are two touch areas that stand for the same item. As j starts behind i, a pair is
            // reported once.
            if (b.layer != a.layer || isAncestor(a.item, b.item) || isAncestor(b.item, a.item))
                continue;
            bool sb = false;
            const QRectF rb = shownRect(b.handler, b.rect, &sb);
            if (overlaps(ra, rb, kTolerance))
                out << describe(a.item) + QLatin1Char(' ') + rectText(ra) + QStringLiteral(" overlaps ") +
                           describe(b.item) + QLatin1Char(' ') + rectText(rb);
        }
    }
    // A text that runs into a control it does not belong to.
    for (const TextBox &t : m_texts) {
        bool st = false;
        const QRectF rt = shownRect(t.item, t.rect, &st);
        if (rt.isEmpty())
            continue;
        for (const Target &b : m_targets) {
            if (b.layer != t.layer || isAncestor(b.item, t.item) || isAncestor(t.item, b.item) ||
                b.item == t.control)
                continue;
            // Controls inside the text's own control are not compared with it, such as a button in
            // the same pop-up when no nearer control holds the text.
            if (t.control && isAncestor(t.control, b.item))
                continue;
            bool sb = false;
            const QRectF rb = shownRect(b.handler, b.rect, &sb);
            // A label laid wholly on a control (the time on the progress bar) is meant so.
            if (overlaps(rt, rb, 2) && !contains(rb, rt))
                out << QStringLiteral("text \"") + t.text.left(40) + QStringLiteral("\" ") + rectText(rt) +
                           QStringLiteral(" runs into ") + describe(b.item) + QLatin1Char(' ') +
                           rectText(b.rect);
        }
    }
    return out;
}

QStringList LayoutCheck::touchProblems() const
{
    QStringList out;
    for (const Target &t : m_targets) {
        // The full rectangle of the touch handler is measured, not the visible part, so a button
        // half scrolled away isn't reported as small. The 0.5 forgives rounding: a side half a
        // unit short of MIN_TOUCH passes.
        if (t.rect.width() + 0.5 < MIN_TOUCH || t.rect.height() + 0.5 < MIN_TOUCH)
            out << describe(t.item) + QStringLiteral(" takes touches in ") + rectText(t.rect) +
                       QStringLiteral(", less than 48 x 48");
    }
    return out;
}
