#include "lessonnumber.h"

#include <cmath>
#include <limits>

namespace LessonNumber {

namespace {

// Plain decimals ("-12.5", "250.75") without going through the locale machinery: up to 15
// significant digits and 22 decimals, the mantissa and the power of ten are exact doubles, so
// one division gives the correctly rounded value, as the full conversion would.
bool plainDecimal(QStringView t, double *out)
{
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    quint64 mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    bool any = false;
    for (; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            any = true;
            if (mantissa == 0 && c == u'0') {
                if (point)
                    ++decimals;
                continue;
            }
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + (c - u'0');
            if (point)
                ++decimals;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!any || decimals > 22)
        return false;
    const double v = double(mantissa) / kPow10[decimals];
    *out = negative ? -v : v;
    return true;
}

} // namespace

double real(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return 0;
    double fast = 0;
    if (plainDecimal(t, &fast))
        return fast;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

double realOr(QStringView text, double fallback)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : fallback;
}

quint32 color(QStringView text)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok, 10);
    if (ok)
        return quint32(v);
    // Any other number ("255.0", "1e3", "-1") converts as to a 32-bit unsigned: whole part,
    // modulo 2^32. Only what reads as no number is black.
    const double d = real(text);
    if (!std::isfinite(d))
        return 0;
    const double whole = std::fmod(std::trunc(d), 4294967296.0);
    return quint32(qint64(whole < 0 ? whole + 4294967296.0 : whole));
}

} // namespace LessonNumber
