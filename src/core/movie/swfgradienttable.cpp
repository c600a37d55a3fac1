/*
 * Bakes gradient stops into 256 colours in three passes whose order matters: a base from the
 * outermost stops, the blended segments, then the extra stops that share a ratio. Each pass
 * overwrites entries of the one before. Blending works per channel, optionally through a 2.2 power
 * curve, while alpha is blended directly.
 */
#include "swfgradienttable.h"

#include <cmath>

namespace {
qreal toLinear(qreal c)
{
    return std::pow(c, 2.2);
}

qreal fromLinear(qreal c)
{
    return std::pow(c, 1 / 2.2);
}

QColor mix(const QColor &a, const QColor &c, qreal t, bool linearRgb)
{
    auto m = [&](qreal x, qreal y) {
        return linearRgb ? fromLinear(toLinear(x) * (1 - t) + toLinear(y) * t) : x * (1 - t) + y * t;
    };
    return QColor::fromRgbF(float(m(a.redF(), c.redF())), float(m(a.greenF(), c.greenF())),
                            float(m(a.blueF(), c.blueF())), float(a.alphaF() * (1 - t) + c.alphaF() * t));
}
} // namespace

std::array<QColor, 256> SwfGradientTable::build(const Stops &stops, bool linearRgb)
{
    std::array<QColor, 256> table;
    if (stops.isEmpty())
        return table;
    QVector<int> at;
    at.reserve(stops.size());
    for (const auto &s : stops)
        at.append(qBound(0, int(std::lround(s.first * 255)), 255));
    const int n = int(stops.size());

    // The ends: the first stop at the lowest ratio, the last at the highest.
    int low = 0, high = 0;
    for (int j = 1; j < n; ++j) {
        if (at[j] < at[low])
            low = j;
        if (at[j] >= at[high])
            high = j;
    }
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = i <= at[low] ? stops[low].second : stops[high].second;

    for (int j = 1; j < n; ++j) {
        const int a = at[j - 1], b = at[j];
        // Stops on one entry have no span to blend, and the division below would be by zero.
        if (a == b)
            continue;
        // Ratios may fall: from 200 to 100 the loop counts down, and entry 150 gets (150 - 200) /
        // (100 - 200) = 0.5.
        const int step = b > a ? 1 : -1;
        for (int i = a; i != b + step; i += step)
            table[size_t(i)] = mix(stops[j - 1].second, stops[j].second, qreal(i - a) / (b - a), linearRgb);
    }
    // With stops A, B and C all at 100, entry 100 becomes A and 101 becomes B. C is not written
    // here, as it already coloured the segment that follows.
    for (int k = 0; k < n;) {
        int end = k;
        while (end + 1 < n && at[end + 1] == at[k])
            ++end;
        for (int j = k; j < end && at[k] + (j - k) <= 255; ++j)
            table[size_t(at[k]) + size_t(j - k)] = stops[j].second;
        k = end + 1;
    }
    return table;
}
