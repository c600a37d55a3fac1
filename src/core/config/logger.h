#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <type_traits>

class QLoggingCategory;

// One debug line per event of interest: "[ClassName] part part ...", in the logging category of
// the room the calling file belongs to.
class Logger
{
public:
    using Sink = std::function<void(const QString &line)>;

    // Where a call stands. The compiler builtins (not std::source_location, which the project's
    // clang cannot use with this standard library) fill it in at the call.
    struct Place
    {
        const char *file;
        int line;
        const char *function;
    };

    // Who writes, and where: taken implicitly at the call, so every call site names its room
    // without saying so.
    class Subject
    {
    public:
        Subject(const QObject *object, const char *file = __builtin_FILE(), int line = __builtin_LINE(),
                const char *function = __builtin_FUNCTION());
        Subject(const char *className, const char *file = __builtin_FILE(), int line = __builtin_LINE(),
                const char *function = __builtin_FUNCTION());
        QString className() const;
        const QLoggingCategory &category() const { return *m_category; }
        const Place &where() const { return m_where; }

    private:
        const QObject *m_object = nullptr;
        const char *m_className = nullptr;
        Place m_where;
        const QLoggingCategory *m_category;
    };

    template <typename... Parts> static void log(const Subject &subject, const Parts &...parts)
    {
        // A category switched off costs no formatting.
        if (enabled(subject))
            write(subject, line(subject.className(), {text(parts)...}));
    }

    // Control characters in any part are written as escapes, so no text can start a line of its own.
    static QString line(const QString &className, const QStringList &parts);
    static QString escaped(const QString &text);
    // A body received from outside, for the log: at most maxBodyBytes of it, with its full length
    // when it was cut.
    static constexpr qsizetype maxBodyBytes = 4096;
    static QString body(const QByteArray &bytes);
    static QString className(const QObject *subject);
    static bool enabled(const Subject &subject);
    static void write(const Subject &subject, const QString &line);

    // Tests capture lines here (of the categories switched on); an empty sink restores the debug
    // console.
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
