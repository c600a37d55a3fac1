#pragma once

#include <QString>
#include <QStringList>

class Composition;
class QQuickItem;

// Looking into the whole app's visual tree the way a person sees it: only visible items count,
// list rows and pop-ups in the overlay included.
namespace QuickTree {

// Texts of the visible items under root, in tree order.
QStringList texts(QQuickItem *root);
// The texts of the visible alert messages under root.
QStringList alertTexts(QQuickItem *root);
// The visible texts of buttons under root whose font is not bold (every control label is).
QStringList plainButtonLabels(QQuickItem *root);
// The first visible item under root with objectName name, or nullptr.
QQuickItem *find(QQuickItem *root, const QString &name);
// The first visible item under root whose text is text, or nullptr.
QQuickItem *withText(QQuickItem *root, const QString &text);
// The window's top item: the screens and the overlays (pop-ups, alerts) under it.
QQuickItem *top(Composition &app);
// A visible item by name anywhere in the app's window.
QQuickItem *named(Composition &app, const QString &name);
// The screen on top of the app's stack, or nullptr.
QQuickItem *current(Composition &app);
// Raises the clicked signal of the named item as its control would; false if there is none.
bool click(Composition &app, const QString &name);
// Waits (bounded) until the screen stack has finished its transition.
bool settled(Composition &app);

} // namespace QuickTree
