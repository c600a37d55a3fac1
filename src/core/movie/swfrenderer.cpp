/*
 * Paints a display list recursively. Objects are walked in depth order, each is drawn directly or
 * through an offscreen layer, and a sprite's content leads back to its own list one nesting level
 * deeper. The bounds functions walk the same tree to size layers and to skip shapes outside the
 * target. m_deviceRect and m_maskMode are shared by the whole recursion: code that draws into a
 * layer changes them for that time and then restores them, and m_deviceRect must be in the same
 * coordinates as the transform passed along.
 */
#include "swfrenderer.h"

#include "swfbitmap.h"
#include "swfbitmapfill.h"
#include "swfdisplaylist.h"
#include "swfedittext.h"
#include "swflimits.h"
#include "swfmorphshape.h"
#include "swfplayhead.h"
#include "swfshape.h"
#include "swftext.h"

#include <QPainter>
#include <cmath>
#include <vector>

namespace {
// Used when a finished layer is put onto what lies below it. The two Destination modes add no
// colour: 11 keeps the pixels below in proportion to the layer's alpha, 12 removes them in that
// proportion. Values without a case, such as 2, are painted normally.
QPainter::CompositionMode compositionFor(int blend)
{
    switch (blend) {
    case 3:
        return QPainter::CompositionMode_Multiply;
    case 4:
        return QPainter::CompositionMode_Screen;
    case 5:
        return QPainter::CompositionMode_Lighten;
    case 6:
        return QPainter::CompositionMode_Darken;
    case 7:
        return QPainter::CompositionMode_Difference;
    case 8:
        return QPainter::CompositionMode_Plus;
    case 11:
        return QPainter::CompositionMode_DestinationIn;
    case 12:
        return QPainter::CompositionMode_DestinationOut;
    case 13:
        return QPainter::CompositionMode_Overlay;
    case 14:
        return QPainter::CompositionMode_HardLight;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// One pass of a box blur along rows (horizontal) or columns, on premultiplied pixels.
void boxBlur(QImage &image, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    // Results are written back into the image, so each line is averaged from an unchanged copy.
    std::vector<QRgb> buffer(static_cast<size_t>(length));
    // A radius of 2 averages 5 pixels. The sums slide along the line, gaining one pixel and losing
    // one at each step, so the cost does not grow with the radius.
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto px = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb *>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i)
            buffer[size_t(i)] = px(i);
        int sa = 0, sr = 0, sg = 0, sb = 0;
        auto addAt = [&](int i, int sign) {
            // Pixels beyond the ends count as transparent, yet the divisor stays the full window,
            // so edges fade out. With radius 1, alphas 255, 0, 0 become 85, 85, 0.
            if (i < 0 || i >= length)
                return;
            const QRgb c = buffer[size_t(i)];
            sa += sign * qAlpha(c);
            sr += sign * qRed(c);
            sg += sign * qGreen(c);
            sb += sign * qBlue(c);
        };
        for (int i = -radius; i <= radius; ++i)
            addAt(i, 1);
        for (int i = 0; i < length; ++i) {
            // Premultiplied colours can be averaged channel by channel: no colour sum exceeds the
            // alpha sum, so the result is again a valid premultiplied pixel.
            px(i) = qRgba(sr / window, sg / window, sb / window, sa / window);
            addAt(i - radius, -1);
            addAt(i + radius + 1, 1);
        }
    }
}
} // namespace

SwfRenderer::SwfRenderer(const SwfDictionary &dictionary, qreal stageScale, bool antialiased)
    : m_dictionary(dictionary)
    , m_stageScale(stageScale)
    , m_antialiased(antialiased)
{}

void SwfRenderer::render(QPainter &painter, const SwfDisplayList &list, const QTransform &toDevice,
                         const QRect &deviceRect)
{
    m_deviceRect = deviceRect;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, m_antialiased);
    // Hard edges: a pixel whose centre lies exactly on an outline's left or top edge belongs to
    // the outline, as players fill; Qt's rule gives it to the neighbour, so nudge the geometry.
    const QTransform t =
        m_antialiased ? toDevice : toDevice * QTransform::fromTranslate(-1.0 / 256, -1.0 / 256);
    renderList(painter, list, t, SwfColorTransform(), 0, false);
    painter.restore();
}

QImage SwfRenderer::makeLayer(const QRect &area) const
{
    // A new QImage has undefined pixels, hence the fill. If it cannot be allocated it is null,
    // which callers have to test before painting on it.
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

void SwfRenderer::renderList(QPainter &p, const SwfDisplayList &list, const QTransform &t,
                             const SwfColorTransform &cx, int nesting, bool inLayer)
{
    // The top list is level 0 and each sprite adds one, so this ends the recursion when sprites
    // contain each other too deeply.
    if (nesting > SwfLimits::maxSpriteNesting)
        return;
    renderRange(p, list.objects().begin(), list.objects().end(), t, cx, nesting, inLayer);
}

void SwfRenderer::renderRange(QPainter &p, ObjectIterator begin, ObjectIterator end, const QTransform &t,
                              const SwfColorTransform &cx, int nesting, bool inLayer)
{
    for (auto it = begin; it != end; ++it) {
        const SwfDisplayObject &o = it->second;
        // Inside a mask, masks of its own add their coverage like any other object.
        if (o.clipDepth <= 0 || m_maskMode) {
            renderObject(p, o, t, cx, nesting, inLayer);
            continue;
        }
        // A mask: the objects above it up to its clip depth are drawn into a layer, which the
        // mask's coverage then cuts out. Masks within that range nest.
        auto rangeEnd = std::next(it);
        // The map is ordered by depth. With a mask at depth 3, clip depth 6 and objects at 4, 6
        // and 9, the range holds 4 and 6, while 9 is drawn unmasked afterwards.
        while (rangeEnd != end && rangeEnd->first <= o.clipDepth)
            ++rangeEnd;
        // Nothing outside the mask can show, so the mask's bounds limit the layer, whatever the
        // size of the masked objects. A mask without a character has empty bounds, which also
        // keeps renderContent from dereferencing it below.
        const QRect area = bounds(o, t, nesting).toAlignedRect().intersected(m_deviceRect);
        QImage content;
        if (!area.isEmpty() && std::next(it) != rangeEnd)
            content = makeLayer(area);
        if (!content.isNull()) {
            {
                QPainter lp(&content);
                lp.setRenderHint(QPainter::Antialiasing, m_antialiased);
                // The layer's pixel (0, 0) is the area's top left corner, so the transform and
                // m_deviceRect move together. If only one did, shapes would be culled against the
                // wrong rectangle.
                const QTransform shift = t * QTransform::fromTranslate(-area.x(), -area.y());
                const QRect saved = m_deviceRect;
                m_deviceRect = QRect(QPoint(0, 0), area.size());
                renderRange(lp, std::next(it), rangeEnd, shift, cx, nesting, true);
                QImage mask = makeLayer(m_deviceRect);
                if (!mask.isNull()) {
                    QPainter mp(&mask);
                    mp.setRenderHint(QPainter::Antialiasing, m_antialiased);
                    const bool savedMode = m_maskMode;
                    m_maskMode = true;
                    // Calling renderContent directly passes over the mask's own visible flag,
                    // blend mode and blur: a hidden mask still cuts. In mask mode colours do not
                    // matter either, so its colour transform is not applied.
                    renderContent(mp, o, o.matrix * shift, cx, nesting, true);
                    m_maskMode = savedMode;
                }
                m_deviceRect = saved;
                // Multiplies the content by the mask's alpha. The transform has to be reset first
                // because drawing the range left its own on this painter.
                lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                lp.resetTransform();
                lp.drawImage(0, 0, mask);
            }
            p.save();
            // The layer is already in device pixels, while the painter may still carry the
            // previous object's transform.
            p.resetTransform();
            p.drawImage(area.topLeft(), content);
            p.restore();
        }
        // The masked objects are done, or dropped if there was no layer, so the loop's increment
        // must land on rangeEnd. With an empty range this is the mask itself.
        it = std::prev(rangeEnd);
    }
}

void SwfRenderer::renderObject(QPainter &p, const SwfDisplayObject &o, const QTransform &t,
                               const SwfColorTransform &cx, int nesting, bool inLayer)
{
    if (!o.visible || !o.character)
        return;
    // QTransform products apply the left factor first: from the object's space to its parent's,
    // then on to the device.
    const QTransform ot = o.matrix * t;
    const SwfColorTransform ocx = cx.after(o.colorTransform);
    int blend = o.blendMode;
    if ((blend == 11 || blend == 12) && !inLayer)
        return; // alpha and erase act on a layer below them; without one there is nothing to act on
    // A mask needs coverage alone, so blending and blur are passed over there. Otherwise a layer
    // is made for blend modes 2 to 14 except 9 and 10, or for a blur of at least 1 on either axis.
    const bool needsLayer = !m_maskMode && ((blend >= 2 && blend <= 14 && blend != 9 && blend != 10) ||
                                            (o.hasBlur && (o.blurX >= 1 || o.blurY >= 1)));
    if (!needsLayer) {
        renderContent(p, o, ot, ocx, nesting, inLayer);
        return;
    }
    int rx = 0, ry = 0;
    if (o.hasBlur) {
        // The blur radius is in stage pixels and scales with the view.
        rx = int(std::lround(o.blurX * m_stageScale / 2));
        ry = int(std::lround(o.blurY * m_stageScale / 2));
    }
    // The pass count is held between 1 and 3, which also bounds the margin and the blurring time.
    const int passes = qBound(1, o.blurPasses, 3);
    // Each pass spreads the picture by one more radius. A blurX of 8 at stage scale 1.5 gives a
    // radius of 6, so three passes need 18 extra pixels on the left and right.
    const QRect area = bounds(o, t, nesting)
                           .toAlignedRect()
                           .adjusted(-rx * passes, -ry * passes, rx * passes, ry * passes)
                           .intersected(m_deviceRect);
    if (area.isEmpty())
        return;
    QImage layer = makeLayer(area);
    if (layer.isNull())
        return; // out of memory for the layer: the object is left out rather than the movie
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, m_antialiased);
        const QRect saved = m_deviceRect;
        m_deviceRect = QRect(QPoint(0, 0), area.size());
        // Blend mode 2 opens a layer on which alpha and erase objects inside it can act. Other
        // modes pass on the surrounding state, so their layer alone does not enable those objects.
        renderContent(lp, o, ot * QTransform::fromTranslate(-area.x(), -area.y()), ocx, nesting,
                      blend == 2 || inLayer);
        m_deviceRect = saved;
    }
    // The layer's painter has ended with the scope above, so its pixels can now be changed
    // directly. Rows then columns make a rectangular blur, and repeated passes soften it towards a
    // bell curve. An axis with radius 0 returns at once.
    if (o.hasBlur) {
        for (int i = 0; i < passes; ++i) {
            boxBlur(layer, rx, true);
            boxBlur(layer, ry, false);
        }
    }
    p.save();
    p.resetTransform();
    // The object is blended as one finished picture, so its overlapping parts do not blend with
    // each other.
    p.setCompositionMode(compositionFor(blend));
    p.drawImage(area.topLeft(), layer);
    p.restore();
}

void SwfRenderer::renderContent(QPainter &p, const SwfDisplayObject &o, const QTransform &ot,
                                const SwfColorTransform &ocx, int nesting, bool inLayer)
{
    // The casts are unchecked and rely on kind() matching the class. The character must not be
    // null; renderObject and the bounds test for masks see to that. A new kind needs a case in
    // bounds() too, or its layers come out empty.
    switch (o.character->kind()) {
    case SwfCharacter::Kind::Shape: {
        const auto *shape = static_cast<const SwfShape *>(o.character.get());
        renderShape(p, shape->layers(), shape->bounds(), ot, ocx);
        break;
    }
    case SwfCharacter::Kind::MorphShape: {
        const auto *morph = static_cast<const SwfMorphShape *>(o.character.get());
        renderShape(p, morph->layersAt(o.ratio), morph->boundsAt(o.ratio), ot, ocx);
        break;
    }
    case SwfCharacter::Kind::Text: {
        const auto *text = static_cast<const SwfText *>(o.character.get());
        // setTransform replaces the painter's transform instead of adding to it, which is right
        // because ot already leads all the way to the device. The text's own matrix applies before
        // the object's.
        p.setTransform(text->matrix() * ot);
        p.setPen(Qt::NoPen);
        for (const SwfText::Run &run : text->runs())
            p.fillPath(run.path, m_maskMode ? QColor(Qt::black) : ocx.apply(run.color));
        break;
    }
    case SwfCharacter::Kind::EditText:
        p.setTransform(ot);
        static_cast<const SwfEditText *>(o.character.get())->paint(p, ocx, m_maskMode);
        break;
    case SwfCharacter::Kind::Sprite:
        // An object without a sprite instance draws nothing.
        if (o.sprite)
            renderList(p, o.sprite->displayList(), ot, ocx, nesting + 1, inLayer);
        break;
    default:
        break;
    }
}

void SwfRenderer::renderShape(QPainter &p, const QVector<SwfShape::Layer> &layers, const QRectF &shapeBounds,
                              const QTransform &t, const SwfColorTransform &cx)
{
    p.setTransform(t);
    // Shapes wholly outside the target cost nothing.
    if (!strokedBounds(layers, shapeBounds, t).intersects(QRectF(m_deviceRect)))
        return;
    for (const SwfShape::Layer &layer : layers) {
        // Paths and styles are parallel lists: path i is painted with style i, and a path without
        // a style is skipped. Within a layer all fills come before all lines, so strokes lie on
        // top, and later layers cover earlier ones.
        for (int i = 0; i < layer.fillPaths.size(); ++i) {
            const QPainterPath &path = layer.fillPaths[i];
            if (path.isEmpty() || i >= layer.fills.size())
                continue;
            const SwfFillStyle &fill = layer.fills[i];
            if (m_maskMode) {
                // Any fill counts as full coverage in a mask, even a translucent colour, a
                // gradient or a bitmap.
                p.fillPath(path, Qt::black);
                continue;
            }
            if (fill.isBitmap()) {
                QTransform fillMatrix;
                const QImage image = fill.bitmapFor(m_dictionary, cx, t, &fillMatrix);
                if (image.isNull())
                    continue;
                p.setRenderHint(QPainter::SmoothPixmapTransform, fill.smooth);
                // A texture brush tiles by nature, so it serves repeating fills only. A bitmap
                // that must not repeat is drawn separately.
                if (fill.repeat) {
                    QBrush b(image);
                    b.setTransform(fillMatrix);
                    p.fillPath(path, b);
                } else {
                    drawClippedBitmap(p, path, image, fillMatrix, t);
                }
                // Switched off again so the smoothing does not carry over to later drawing with
                // this painter.
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                continue;
            }
            p.fillPath(path, fill.brush(m_dictionary, cx));
        }
        for (int i = 0; i < layer.linePaths.size(); ++i) {
            const QPainterPath &path = layer.linePaths[i];
            if (path.isEmpty() || i >= layer.lines.size())
                continue;
            const SwfLineStyle &line = layer.lines[i];
            SwfLineStyle::Stroke stroke = line.stroke(m_dictionary, cx, t, m_stageScale);
            // Only the brush changes, so the pen keeps its width and the mask covers the same
            // stroke area.
            if (m_maskMode)
                stroke.pen.setBrush(Qt::black);
            // Such a stroke has its path converted to device pixels beforehand, so the painter
            // must not transform it again. The shape's transform is then put back for the next
            // line.
            if (stroke.inDevice) {
                p.resetTransform();
                p.strokePath(line.devicePath(path, t, stroke.pen.widthF()), stroke.pen);
                p.setTransform(t);
            } else {
                p.strokePath(path, stroke.pen);
            }
        }
    }
}

// Mirrors the cases of renderContent, since a layer sized from too small a rectangle would cut the
// picture off. It does not look at the visible flag, which can only make the result larger.
QRectF SwfRenderer::bounds(const SwfDisplayObject &o, const QTransform &t, int nesting) const
{
    if (!o.character)
        return QRectF();
    const QTransform ot = o.matrix * t;
    switch (o.character->kind()) {
    case SwfCharacter::Kind::Shape: {
        const auto *shape = static_cast<const SwfShape *>(o.character.get());
        return strokedBounds(shape->layers(), shape->bounds(), ot);
    }
    case SwfCharacter::Kind::MorphShape: {
        const auto *morph = static_cast<const SwfMorphShape *>(o.character.get());
        return strokedBounds(morph->layersAt(o.ratio), morph->boundsAt(o.ratio), ot);
    }
    case SwfCharacter::Kind::Text: {
        const auto *text = static_cast<const SwfText *>(o.character.get());
        QRectF r;
        for (const auto &run : text->runs())
            r |= run.path.boundingRect();
        return (text->matrix() * ot).mapRect(r).adjusted(-2, -2, 2, 2);
    }
    case SwfCharacter::Kind::EditText:
        return ot.mapRect(static_cast<const SwfEditText *>(o.character.get())->bounds())
            .adjusted(-2, -2, 2, 2);
    case SwfCharacter::Kind::Sprite:
        // Without this limit deeply nested sprites would recurse here even though renderList
        // refuses to draw them.
        if (o.sprite && nesting <= SwfLimits::maxSpriteNesting)
            return listBounds(o.sprite->displayList(), ot, nesting + 1);
        return QRectF();
    default:
        return QRectF();
    }
}

QRectF SwfRenderer::strokedBounds(const QVector<SwfShape::Layer> &layers, const QRectF &shapeBounds,
                                  const QTransform &t) const
{
    // Strokes reach half their width beyond the outline, in shape units or, for those that keep
    // a width in pixels, in device pixels.
    qreal margin = 0, deviceMargin = 2;
    for (const auto &layer : layers) {
        for (const auto &line : layer.lines) {
            // The full width is taken, twice what a straight stroke needs. This margin is added
            // before mapping and scales with t, the device margin after it: bounds 0 to 100 with
            // width 20 at scale 0.05 map to -1 to 6, and a device margin of 2 makes that -3 to 8.
            margin = qMax(margin, qreal(line.width));
            deviceMargin = qMax(deviceMargin, line.deviceWidth(t, m_stageScale) + 2);
        }
    }
    return t.mapRect(shapeBounds.adjusted(-margin, -margin, margin, margin))
        .adjusted(-deviceMargin, -deviceMargin, deviceMargin, deviceMargin);
}

QRectF SwfRenderer::listBounds(const SwfDisplayList &list, const QTransform &t, int nesting) const
{
    QRectF r;
    // Uniting with a null rectangle changes nothing, so objects without a picture do not pull the
    // result towards the origin. Masked objects count in full, uncut by their mask.
    for (const auto &entry : list.objects())
        r |= bounds(entry.second, t, nesting);
    return r;
}
