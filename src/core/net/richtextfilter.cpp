/*
 * Parses the HTML into a text document, cleans the formats it finds there and exports the document
 * again. Frame, table cell and block formats are changed on the spot, while changes to text
 * fragments are collected first and applied after the walk. If neither way found anything, the
 * input string itself is returned.
 */
#include "net/richtextfilter.h"

#include "net/webaddress.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Reads HTML without fetching anything it names (style sheets are fetched while parsing).
class InertDocument : public QTextDocument
{
public:
    bool askedForOther = false; // a resource that is no web address was named

protected:
    // The base class may read a local file or a Qt resource here; the empty answer keeps the parse
    // from loading anything.
    QVariant loadResource(int, const QUrl &name) override
    {
        // A style sheet leaves no trace in the formats checked later, so this flag is what forces
        // the rewrite.
        if (!WebAddress::isWeb(name.toString()))
            askedForOther = true;
        return {};
    }
};

// Works on the caller's copy of a format; true means the caller must set it back. Background
// pictures go whatever their address, web ones included.
template <typename Format> bool dropBackground(Format &format)
{
    if (!format.hasProperty(QTextFormat::BackgroundImageUrl))
        return false;
    format.clearProperty(QTextFormat::BackgroundImageUrl);
    return true;
}

bool cleanFrames(QTextFrame *frame)
{
    bool changed = false;
    QTextFrameFormat format = frame->frameFormat();
    if (dropBackground(format)) {
        frame->setFrameFormat(format);
        changed = true;
    }
    // Cells have formats of their own, which the table's frame format does not show.
    if (auto *table = qobject_cast<QTextTable *>(frame)) {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                // A cell spanning several columns or rows comes up once for each place it covers;
                // later visits find its background already gone.
                QTextTableCell cell = table->cellAt(r, c);
                QTextCharFormat cellFormat = cell.format();
                if (dropBackground(cellFormat)) {
                    cell.setFormat(cellFormat);
                    changed = true;
                }
            }
        }
    }
    // The call stands before the "||" so that no child is skipped once changed is true.
    for (QTextFrame *child : frame->childFrames())
        changed = cleanFrames(child) || changed;
    return changed;
}

// A change to one fragment, in character positions of the document; format is unused when remove
// is set.
struct Edit
{
    int position;
    int length;
    bool remove;
    QTextCharFormat format;
};

} // namespace

namespace RichTextFilter {

QString webOnly(const QString &html)
{
    InertDocument doc;
    doc.setHtml(html);
    bool changed = cleanFrames(doc.rootFrame()) || doc.askedForOther;
    QList<Edit> edits;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        if (dropBackground(blockFormat)) {
            QTextCursor(block).setBlockFormat(blockFormat);
            changed = true;
        }
        // Editing here would disturb the fragments being walked, hence the list.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            // An image with a web address goes on to the checks below, so it can stay and still
            // lose its link.
            if (format.isImageFormat() && !WebAddress::isWeb(format.toImageFormat().name())) {
                edits.append({fragment.position(), fragment.length(), true, {}});
                continue;
            }
            bool edited = dropBackground(format);
            if (format.hasProperty(QTextFormat::AnchorHref) && !WebAddress::isWeb(format.anchorHref())) {
                format.setAnchor(false);
                format.clearProperty(QTextFormat::AnchorHref);
                edited = true;
            }
            if (edited)
                edits.append({fragment.position(), fragment.length(), false, format});
        }
    }
    // A text that needs no change is kept as written.
    if (!changed && edits.isEmpty())
        return html;
    // Back to front, so earlier positions stay valid.
    for (auto it = edits.crbegin(); it != edits.crend(); ++it) {
        // With one-character images at 3 and 10, removing the first one first would move the other
        // to 9.
        QTextCursor cursor(&doc);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        // setCharFormat replaces the whole format; a merge would keep the properties cleared
        // above.
        if (it->remove)
            cursor.removeSelectedText();
        else
            cursor.setCharFormat(it->format);
    }
    // The export names the reading document's default font on the body; the view's own font and
    // the text's own styles are what count.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>"));
    return doc.toHtml().replace(body, QStringLiteral("<body>"));
}

} // namespace RichTextFilter
