#include "download/sizetext.h"

#include <QLocale>
#include <cmath>

QString sizeText(qint64 bytes)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    if (bytes < 1000)
        return turkish.toString(qMax<qint64>(0, bytes)) + QStringLiteral(" B");
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    // Rounded first, so 999,96 KB reads "1,0 MB", not "1000,0 KB".
    while (unit < 3 && std::round(value * 10.0) / 10.0 >= 1000.0) {
        value /= 1000.0;
        ++unit;
    }
    QString number = turkish.toString(value, 'f', 1);
    // Thousands separators belong to bigger numbers than one unit holds.
    number.remove(turkish.groupSeparator());
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}
