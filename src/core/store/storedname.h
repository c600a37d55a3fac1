#pragma once

#include <QString>

// The one gate for file names taken from web addresses: the text after the last "/" of the
// address, kept as it stands (a query part belongs to the name), or a null QString when that text
// could name anything but a plain file directly in its folder: empty, ".", "..", holding "\" or
// NUL, or starting with a prefix Qt's file layer reads as a place of its own (":" for the
// resources, "c:" for a drive, "content:" or "assets:" on Android).
QString storedFileName(const QString &address);
