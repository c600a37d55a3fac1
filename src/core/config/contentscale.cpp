/*
 * Keeps one scale factor for the whole process, 1 until set, and derives factors and their text.
 */
#include "contentscale.h"

#include <array>
#include <cmath>

namespace {
double s_factor = 1.0;
}

double ContentScale::factor()
{
    return s_factor;
}

void ContentScale::setFactor(double factor)
{
    // Zero, negative, infinite or NaN values are ignored and the previous factor stays.
    if (std::isfinite(factor) && factor > 0)
        s_factor = factor;
}

QString ContentScale::text()
{
    return textFor(s_factor);
}

QString ContentScale::textFor(double factor)
{
    // Below this bound a whole double converts to qint64 exactly.
    if (factor == std::floor(factor) && std::fabs(factor) < 1e15)
        return QString::number(qint64(factor));
    return QString::number(factor, 'g', 15);
}

double ContentScale::forDevicePixelRatio(double ratio)
{
    static constexpr std::array<double, 5> steps{1.0, 1.5, 2.0, 3.0, 4.0};
    if (!std::isfinite(ratio) || ratio <= 0)
        return 1.0;
    double best = steps.front();
    for (double s : steps) {
        // The strict comparison gives a tie to the smaller step: 2.5 becomes 2.
        if (std::fabs(s - ratio) < std::fabs(best - ratio))
            best = s;
    }
    return best;
}
