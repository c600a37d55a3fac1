#pragma once

#include <QString>

// The one gate for file names taken from web addresses: the text after the last "/" of the
// address, kept as it stands (a query part belongs to the name), or a null QString when that text
// could name anything but a plain file in its folder: empty, ".", "..", or holding "\" or NUL.
QString storedFileName(const QString &address);
