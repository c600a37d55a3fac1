#pragma once

#include <QString>
#include <QStringView>

// Number reading for lesson documents: blank text reads as 0, anything that is no decimal number
// as NaN. Colours read as 32-bit unsigned numbers (whole part, modulo 2^32), 0 when no number.
namespace LessonNumber {
double real(QStringView text);
double realOr(QStringView text, double fallback); // fallback for blank or unreadable text
quint32 color(QStringView text);
} // namespace LessonNumber
