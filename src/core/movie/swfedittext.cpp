/*
 * Reads a text field's definition and paints it through a QTextDocument built afresh on each call.
 * Reading depends on the order of the record: two flag bytes tell which optional fields follow,
 * and each one present has to be consumed even if its value is dropped, or the later ones would be
 * read from the wrong place. Painting works in pixels, at 20 twips each, and lets the painter
 * scale the result back up.
 */
#include "swfedittext.h"

#include "swfcolortransform.h"
#include "swffont.h"
#include "swfreader.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

bool SwfEditText::read(SwfReader &r, const SwfDictionary &dictionary)
{
    m_bounds = r.rect();
    const int f1 = r.u8();
    const int f2 = r.u8();
    const bool hasText = f1 & 0x80;
    m_wordWrap = f1 & 0x40;
    m_multiline = f1 & 0x20;
    m_password = f1 & 0x10;
    const bool hasColor = f1 & 0x04;
    const bool hasMaxLength = f1 & 0x02;
    const bool hasFont = f1 & 0x01;
    const bool hasFontClass = f2 & 0x80;
    const bool hasLayout = f2 & 0x20;
    m_border = f2 & 0x08;
    m_html = f2 & 0x02;
    if (hasFont) {
        const int id = r.u16();
        const auto it = dictionary.constFind(id);
        // The font has to be in the dictionary already. Otherwise the family stays empty and paint
        // falls back to sans-serif.
        if (it != dictionary.constEnd() && *it && (*it)->kind() == Kind::Font) {
            const auto *font = static_cast<const SwfFont *>(it->get());
            m_family = font->name();
            m_bold = font->isBold();
            m_italic = font->isItalic();
        }
    }
    // A class name replaces the family taken from the font id, but leaves bold and italic alone.
    if (hasFontClass)
        m_family = r.string();
    if (hasFont || hasFontClass)
        m_height = r.u16();
    if (hasColor)
        m_color = r.rgba();
    // The maximum length only matters for typing, so it is just stepped over.
    if (hasMaxLength)
        r.u16();
    if (hasLayout) {
        m_align = r.u8();
        m_leftMargin = r.u16();
        m_rightMargin = r.u16();
        m_indent = r.u16();
        m_leading = r.s16();
    }
    r.string(); // variable name
    if (hasText)
        m_text = r.string();
    return r.ok();
}

void SwfEditText::paint(QPainter &p, const SwfColorTransform &cx, bool coverageOnly) const
{
    p.save();
    if (m_border && !coverageOnly) {
        // A pen of width 0 is cosmetic: the frame stays one device pixel wide at any scale.
        p.setPen(QPen(cx.apply(Qt::black), 0));
        p.setBrush(cx.apply(Qt::white));
        p.drawRect(m_bounds);
    }
    p.setClipRect(m_bounds, Qt::IntersectClip);
    if (m_text.isEmpty() || m_height <= 0) {
        p.restore();
        return;
    }
    // Lay the text out in pixels and scale to twips: font sizes in whole pixels render better.
    QTextDocument doc;
    QFont font(m_family.isEmpty() ? QStringLiteral("sans-serif") : m_family);
    // A height of 240 twips gives a 12 pixel font. The lower bound of 1 is there because Qt does
    // not accept a pixel size of zero.
    font.setPixelSize(qMax(1, qRound(m_height / 20.0)));
    font.setBold(m_bold);
    font.setItalic(m_italic);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    const QColor color = coverageOnly ? QColor(Qt::black) : cx.apply(m_color);
    QString text = m_text;
    if (m_password)
        text = QString(text.size(), QLatin1Char('*'));
    const Qt::Alignment align = m_align == 1   ? Qt::AlignRight
                                : m_align == 2 ? Qt::AlignHCenter
                                : m_align == 3 ? Qt::AlignJustify
                                               : Qt::AlignLeft;
    QTextOption option(align);
    option.setWrapMode(m_wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    doc.setDefaultTextOption(option);
    if (m_html && !m_password) {
        // The style sheet has to be set before setHtml, as Qt applies it only to HTML set
        // afterwards. It gives a default that colours in the markup can override.
        doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(color.name()));
        doc.setHtml(text);
    } else {
        if (!m_multiline)
            text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        doc.setPlainText(text);
    }
    // The field keeps a gutter of two pixels on every side.
    const qreal gutter = 2;
    // A field 2000 twips wide with a left margin of 40 leaves 100 - 4 - 2 = 94 pixels for the
    // text.
    const qreal width = m_bounds.width() / 20.0 - 2 * gutter - (m_leftMargin + m_rightMargin) / 20.0;
    doc.setTextWidth(m_wordWrap ? qMax<qreal>(1, width) : -1);
    // Without wrapping the document has no width of its own to align in, so right, centred and
    // justified text is given the field's.
    if (!m_wordWrap && align != Qt::AlignLeft)
        doc.setTextWidth(qMax<qreal>(1, width));
    // The offset is in twips, so it has to come before the scale.
    p.translate(m_bounds.left() + (m_leftMargin + gutter * 20), m_bounds.top() + gutter * 20);
    p.scale(20, 20);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, color);
    // For coverage this also overrides colours set by the HTML, leaving the whole text opaque
    // black.
    if (coverageOnly || !m_html) {
        // Plain text takes the field's colour throughout.
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setForeground(color);
        all.mergeCharFormat(f);
    }
    doc.documentLayout()->draw(&p, context);
    p.restore();
}
