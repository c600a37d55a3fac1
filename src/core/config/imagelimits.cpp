/*
 * Applies and checks the memory limit for one decoded picture.
 */
#include "config/imagelimits.h"

#include <QImageReader>

namespace ImageLimits {

void apply()
{
    QImageReader::setAllocationLimit(allocationLimitMb);
}

bool fits(const QSize &size)
{
    if (!size.isValid() || size.isEmpty())
        return false;
    // Widening the first factor makes the whole product 64-bit, so large dimensions do not
    // overflow int.
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    return bytes <= qint64(allocationLimitMb) * 1024 * 1024;
}

} // namespace ImageLimits
