#include "logger.h"

#include <QDebug>
#include <QMetaObject>

namespace {
Logger::Sink &sink()
{
    static Logger::Sink s;
    return s;
}
} // namespace

QString Logger::line(const QString &className, const QStringList &parts)
{
    QString out = QLatin1Char('[') + className + QLatin1Char(']');
    if (!parts.isEmpty())
        out += QLatin1Char(' ') + parts.join(QLatin1Char(' '));
    return out;
}

QString Logger::className(const QObject *subject)
{
    if (!subject)
        return QString();
    QString name = QString::fromLatin1(subject->metaObject()->className());
    const qsizetype cut = name.lastIndexOf(QLatin1String("::"));
    return cut < 0 ? name : name.mid(cut + 2);
}

void Logger::write(const QString &line)
{
    if (sink())
        sink()(line);
    else
        qDebug().noquote() << line;
}

void Logger::setSink(Sink s)
{
    sink() = std::move(s);
}
