#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <type_traits>

// One debug line per event of interest: "[ClassName] part part ...".
class Logger
{
public:
    using Sink = std::function<void(const QString &line)>;

    template <typename... Parts> static void log(const QObject *subject, const Parts &...parts)
    {
        write(line(className(subject), {text(parts)...}));
    }

    template <typename... Parts> static void log(const char *className, const Parts &...parts)
    {
        write(line(QString::fromUtf8(className), {text(parts)...}));
    }

    // Control characters in any part are written as escapes, so no text can start a line of its own.
    static QString line(const QString &className, const QStringList &parts);
    static QString escaped(const QString &text);
    // A body received from outside, for the log: at most maxBodyBytes of it, with its full length
    // when it was cut.
    static constexpr qsizetype maxBodyBytes = 4096;
    static QString body(const QByteArray &bytes);
    static QString className(const QObject *subject);
    static void write(const QString &line);

    // Tests capture lines here; an empty sink restores the debug console.
    static void setSink(Sink sink);

    static QString text(const QString &s) { return s; }
    static QString text(QStringView s) { return s.toString(); }
    static QString text(const char *s) { return QString::fromUtf8(s); }
    static QString text(const QByteArray &s) { return QString::fromUtf8(s); }
    static QString text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString text(const QVariant &v) { return v.toString(); }
    template <typename T>
    requires std::is_arithmetic_v<T>
    static QString text(T n) { return QString::number(n); }
};
