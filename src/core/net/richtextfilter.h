#pragma once

#include <QString>

// Rich text from outside, rewritten so that it names no images, backgrounds or links other than
// web addresses: such images are dropped, such links become plain text. Nothing is loaded while
// the text is read. A text that names nothing else is returned as it stands.
namespace RichTextFilter {
QString webOnly(const QString &html);
}
