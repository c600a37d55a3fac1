/*
 * Decodes shape records into layers, each holding a table of fill and line styles with the paths
 * that use them. Full shapes and glyphs differ in their header but share one record loop, which
 * tracks the pen and the selected styles and passes edges to a path builder. A new style table
 * closes the current layer and opens the next. Reading can fail after layers were added, so the
 * result is usable only when true is returned.
 */
#include "swfshape.h"

#include "swfpathbuilder.h"
#include "swfreader.h"

namespace {
QVector<SwfFillStyle> readFills(SwfReader &r, int version)
{
    int count = r.u8();
    // A count byte of 255 announces a 16-bit count from version 2 on; version 1 takes it
    // literally. Testing ok() in the loop stops a large count when the data runs out.
    if (count == 0xff && version >= 2)
        count = r.u16();
    QVector<SwfFillStyle> fills;
    for (int i = 0; i < count && r.ok(); ++i)
        fills.append(SwfFillStyle::read(r, version));
    return fills;
}

QVector<SwfLineStyle> readLines(SwfReader &r, int version)
{
    int count = r.u8();
    if (count == 0xff && version >= 2)
        count = r.u16();
    QVector<SwfLineStyle> lines;
    for (int i = 0; i < count && r.ok(); ++i)
        lines.append(SwfLineStyle::read(r, version));
    return lines;
}
} // namespace

bool SwfShape::read(SwfReader &r, int shapeVersion, qint64 *edgeBudget)
{
    m_bounds = r.rect();
    if (shapeVersion >= 4) {
        r.rect(); // edge bounds
        r.bits(5);
        // Has to be known before readRecords, which derives the fill rule from it.
        m_winding = r.flag();
        r.bits(2);
        r.align();
    }
    Layer first;
    first.fills = readFills(r, shapeVersion);
    first.lines = readLines(r, shapeVersion);
    return r.ok() && readRecords(r, shapeVersion, first, edgeBudget);
}

bool SwfShape::readGlyph(SwfReader &r, qint64 *edgeBudget)
{
    Layer first;
    SwfFillStyle text;
    // Glyph data has no style table, so one default fill gives its outline a slot. Its bounds are
    // not stored either and are measured afterwards.
    first.fills.append(text);
    if (!readRecords(r, 1, first, edgeBudget))
        return false;
    m_bounds = outline().boundingRect();
    return true;
}

bool SwfShape::readRecords(SwfReader &r, int shapeVersion, Layer first, qint64 *edgeBudget)
{
    int fillBits = int(r.bits(4));
    int lineBits = int(r.bits(4));
    Layer layer = std::move(first);
    SwfPathBuilder builder;
    builder.reset(int(layer.fills.size()), int(layer.lines.size()));
    const Qt::FillRule rule = m_winding ? Qt::WindingFill : Qt::OddEvenFill;
    int fill0 = 0, fill1 = 0, line = 0;
    QPoint pen(0, 0);
    while (r.ok()) {
        if (!r.flag()) {
            const bool newStyles = r.flag();
            const bool lineChange = r.flag();
            const bool fill1Change = r.flag();
            const bool fill0Change = r.flag();
            const bool moveTo = r.flag();
            if (!newStyles && !lineChange && !fill1Change && !fill0Change && !moveTo)
                break; // end of shape
            if (moveTo) {
                const int n = int(r.bits(5));
                const int x = r.sbits(n);
                const int y = r.sbits(n);
                // The move is measured from the shape's origin, not from the previous pen
                // position.
                pen = QPoint(x, y);
            }
            // These indexes come before any new style table in the record, so they are read with
            // the old bit widths even when they select from the new table.
            if (fill0Change)
                fill0 = int(r.bits(fillBits));
            if (fill1Change)
                fill1 = int(r.bits(fillBits));
            if (lineChange)
                line = int(r.bits(lineBits));
            if (newStyles && shapeVersion >= 2) {
                // The finished paths must be in the layer before it is moved away and the builder
                // is reset to the new table sizes.
                builder.finish(layer, rule);
                m_layers.append(std::move(layer));
                layer = Layer();
                r.align();
                layer.fills = readFills(r, shapeVersion);
                layer.lines = readLines(r, shapeVersion);
                fillBits = int(r.bits(4));
                lineBits = int(r.bits(4));
                builder.reset(int(layer.fills.size()), int(layer.lines.size()));
                // A new style array starts with no style selected, unless the same record chose one.
                if (!fill0Change)
                    fill0 = 0;
                if (!fill1Change)
                    fill1 = 0;
                if (!lineChange)
                    line = 0;
            }
            continue;
        }
        // The budget belongs to the caller and can span several shapes; null means no limit. A
        // budget of 2 admits two edges and fails on the third.
        if (edgeBudget && --*edgeBudget < 0)
            return false;
        const SwfEdge e = readSwfEdge(r, pen);
        pen = e.to;
        builder.addEdge(e, fill0, fill1, line);
    }
    // Also reached when the data ends early: the partial layer is kept, but the return value
    // reports failure.
    builder.finish(layer, rule);
    m_layers.append(std::move(layer));
    r.align();
    return r.ok();
}

QPainterPath SwfShape::outline() const
{
    QPainterPath all;
    // Joins the fill paths of all layers; strokes are left out.
    for (const Layer &l : m_layers) {
        for (const QPainterPath &p : l.fillPaths) {
            if (!p.isEmpty()) {
                all.setFillRule(p.fillRule());
                all.addPath(p);
            }
        }
    }
    return all;
}
