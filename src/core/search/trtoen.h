#pragma once

#include <QString>

// Turkish-aware search folding shared by every list's search field.

// Replaces ı ş ç ü ö ğ İ Ş Ç Ü Ö Ğ by their Latin base letters; every other character is kept.
QString trtoen(const QString &text);

// The key a text is compared by: trtoen, then the locale-independent simple lower-case mapping of
// each code point (so I becomes i, never ı).
QString searchKey(const QString &text);

// True when the folded candidate contains the folded typed text anywhere.
bool searchMatch(const QString &candidate, const QString &typed);
