/*
 * Reads canvas numbers out of the text fields, parsing anew on each call, with a fallback where a
 * field cannot serve.
 */
#include "canvasinfo.h"

#include "lessonnumber.h"

#include <cmath>
#include <limits>

double CanvasInfo::width() const
{
    return m_fields.size() > 0 ? LessonNumber::real(m_fields.at(0))
                               : std::numeric_limits<double>::quiet_NaN();
}

double CanvasInfo::height() const
{
    return m_fields.size() > 1 ? LessonNumber::real(m_fields.at(1))
                               : std::numeric_limits<double>::quiet_NaN();
}

bool CanvasInfo::hasUsableSize() const
{
    // A missing side is NaN and fails isfinite; a side of exactly maxSide passes.
    const double w = width();
    const double h = height();
    return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 && w <= maxSide && h <= maxSide;
}

double CanvasInfo::movieScale() const
{
    const double s = LessonNumber::realOr(field(2), 1);
    return std::isfinite(s) ? s : 1;
}

QPointF CanvasInfo::movieOffset() const
{
    const QString x = field(3);
    const QString y = field(4);
    // One blank field drops both: "12" beside "" gives (0, 0).
    if (x.trimmed().isEmpty() || y.trimmed().isEmpty())
        return {};
    const double dx = LessonNumber::realOr(x, 0);
    const double dy = LessonNumber::realOr(y, 0);
    return {std::isfinite(dx) ? dx : 0, std::isfinite(dy) ? dy : 0};
}

int CanvasInfo::firstMovie(int movieCount) const
{
    bool ok = false;
    // With movieCount 3, "2" gives 2 and "3" gives 0; movieCount 0 also gives 0, though no entry
    // exists.
    const int i = field(5).trimmed().toInt(&ok);
    return ok && i >= 0 && i < movieCount ? i : 0;
}
