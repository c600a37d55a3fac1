#pragma once

#include <QString>
#include <QStringView>

// Number reading for lesson documents: blank text reads as 0, anything that is no decimal number
// as NaN. Unsigned colours read as decimal digits, 0 when unreadable.
namespace LessonNumber {
double real(QStringView text);
double realOr(QStringView text, double fallback); // fallback for blank or unreadable text
quint32 color(QStringView text);
} // namespace LessonNumber
