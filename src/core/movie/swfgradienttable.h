#pragma once

#include <QColor>
#include <QPair>
#include <QVector>
#include <array>

// The 256-colour table through which a movie's gradient is drawn, one entry per ratio step.
// Stops are taken in record order, ratios need not increase: each segment between neighbouring
// stops is painted over the entries between their ratios, a later segment over an earlier one.
// Of several consecutive stops at one ratio the last starts the next segment and the others
// each take one step of their own after that ratio, which keeps hard edges as authored. Entries
// below and above every segment take the colour of the first stop at the lowest ratio and of the
// last stop at the highest.
struct SwfGradientTable
{
    using Stops = QVector<QPair<qreal, QColor>>; // ratio 0..1, colour
    static std::array<QColor, 256> build(const Stops &stops, bool linearRgb);
};
