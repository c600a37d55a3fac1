/*
 * Walks the visual tree depth first through childItems(), either gathering texts or returning the
 * first item that matches. Each walk turns back at a null or invisible item, so everything below a
 * hidden parent is left out as well. The functions that take a Composition start from its window:
 * named() searches below the content item and click() builds on it, while current() and settled()
 * read properties of the object called "stack".
 */
#include "quicktree.h"

#include "composition.h"

#include <QFont>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace QuickTree {

QStringList texts(QQuickItem *root)
{
    QStringList out;
    if (!root || !root->isVisible())
        return out;
    // An item without a text property yields an invalid QVariant, which the type check drops along
    // with a text property that holds something other than a string.
    const QVariant text = root->property("text");
    if (text.metaType() == QMetaType::fromType<QString>() && !text.toString().isEmpty())
        out.append(text.toString());
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        out += texts(child);
    return out;
}

QStringList alertTexts(QQuickItem *root)
{
    QStringList out;
    if (!root || !root->isVisible())
        return out;
    // Unlike texts(), this keeps an empty message, as an empty string in the list.
    if (root->objectName() == QLatin1String("alertMessage"))
        out << root->property("text").toString();
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        out += alertTexts(child);
    return out;
}

namespace {

// The texts under a button that are drawn in a font that is not bold.
void plainLabels(QQuickItem *item, QStringList *out)
{
    if (!item || !item->isVisible())
        return;
    const QVariant text = item->property("text");
    const QVariant font = item->property("font");
    // An icon is a glyph of the icon font's private-use area, no label.
    const QString shown = text.toString();
    // The first character decides for the whole text; front() needs a non-empty string, hence the
    // order of the two tests.
    const bool icon = !shown.isEmpty() && shown.front().category() == QChar::Other_PrivateUse;
    // DemiBold is 600, so a Medium label (500) is reported and a Bold one (700) is not.
    if (text.metaType() == QMetaType::fromType<QString>() && !shown.isEmpty() && !icon &&
        font.metaType() == QMetaType::fromType<QFont>() && font.value<QFont>().weight() < QFont::DemiBold)
        out->append(shown);
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        plainLabels(child, out);
}

} // namespace

QStringList plainButtonLabels(QQuickItem *root)
{
    QStringList out;
    if (!root || !root->isVisible())
        return out;
    // A list row's delegate is a button by inheritance too. It is passed over here, but the walk
    // goes on into its children, so a button inside a row is still checked.
    if (root->inherits("QQuickAbstractButton") && !root->inherits("QQuickItemDelegate")) {
        // The label the student sees: the content item (the button's own text is only its data).
        plainLabels(root->property("contentItem").value<QQuickItem *>(), &out);
        return out;
    }
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        out += plainButtonLabels(child);
    return out;
}

QQuickItem *find(QQuickItem *root, const QString &name)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *withText(QQuickItem *root, const QString &text)
{
    if (!root || !root->isVisible())
        return nullptr;
    const QVariant own = root->property("text");
    if (own.metaType() == QMetaType::fromType<QString>() && own.toString() == text)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = withText(child, text))
            return found;
    }
    return nullptr;
}

QQuickItem *top(Composition &app)
{
    QQuickItem *root = app.window()->contentItem();
    while (root && root->parentItem())
        root = root->parentItem();
    return root;
}

QQuickItem *named(Composition &app, const QString &name)
{
    return find(app.window()->contentItem(), name);
}

QQuickItem *current(Composition &app)
{
    // findChild() follows QObject ownership, not the visual tree, so the stack is found whether or
    // not it is visible.
    auto *stack = app.window()->findChild<QQuickItem *>(QStringLiteral("stack"));
    return stack ? qvariant_cast<QQuickItem *>(stack->property("currentItem")) : nullptr;
}

bool click(Composition &app, const QString &name)
{
    QQuickItem *item = named(app, name);
    // The signal is raised directly, with no pointer event: what covers the item or whether it is
    // enabled plays no part. An item without a clicked() that takes no arguments gives false.
    return item && QMetaObject::invokeMethod(item, "clicked");
}

bool settled(Composition &app)
{
    auto *stack = app.window()->findChild<QQuickItem *>(QStringLiteral("stack"));
    // An idle stack returns at once; a missing one uses up the 10 s and gives false.
    return QTest::qWaitFor([&] { return stack && !stack->property("busy").toBool(); }, 10000);
}

} // namespace QuickTree
