#include "lessonnumber.h"

#include <limits>

namespace LessonNumber {

double real(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return 0;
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
    return ok ? quint32(v) : 0;
}

} // namespace LessonNumber
