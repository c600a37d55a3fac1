/*
 * Builds log lines and delivers them. A Subject made at the call picks its category from the
 * calling file's path; if that category is enabled, line() joins the escaped class name and parts,
 * and write() sends the result to the installed sink or else to Qt's message logger.
 */
#include "logger.h"

#include "logcategories.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QMetaObject>

#include <algorithm>

namespace {
Logger::Sink &sink()
{
    // Being local, the sink is constructed on first use, so logging works even during static
    // initialisation.
    static Logger::Sink s;
    return s;
}
} // namespace

QString Logger::line(const QString &className, const QStringList &parts)
{
    QString out = QLatin1Char('[') + escaped(className) + QLatin1Char(']');
    for (const QString &part : parts)
        out += QLatin1Char(' ') + escaped(part);
    return out;
}

QString Logger::escaped(const QString &text)
{
    const auto special = [](char16_t u) {
        // Covers the control ranges, DEL, and the Unicode line and paragraph separators, which
        // some viewers show as line breaks.
        return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
    };
    // Text without special characters is returned as it is, with no new string built.
    if (std::none_of(text.begin(), text.end(), [&](QChar c) { return special(c.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!special(u))
            out += c;
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString Logger::body(const QByteArray &bytes)
{
    if (bytes.size() <= maxBodyBytes)
        return QString::fromUtf8(bytes);
    // The cut counts bytes and may split a UTF-8 character, which then decodes to a replacement
    // character at the end; the number given is the full size.
    return QString::fromUtf8(bytes.left(maxBodyBytes)) +
           QStringLiteral(" [... %1 bytes in all]").arg(bytes.size());
}

QString Logger::className(const QObject *subject)
{
    if (!subject)
        return QString();
    QString name = QString::fromLatin1(subject->metaObject()->className());
    const qsizetype cut = name.lastIndexOf(QLatin1String("::"));
    // "Ns::Foo" is cut at 2, and skipping the two colons leaves "Foo".
    return cut < 0 ? name : name.mid(cut + 2);
}

// Only pointers are kept, so the object must outlive the Subject.
Logger::Subject::Subject(const QObject *object, const char *file, int line, const char *function)
    : m_object(object)
    , m_where{file, line, function}
    , m_category(&LogCategories::forFile(file))
{}

Logger::Subject::Subject(const char *className, const char *file, int line, const char *function)
    : m_className(className)
    , m_where{file, line, function}
    , m_category(&LogCategories::forFile(file))
{}

QString Logger::Subject::className() const
{
    return m_className ? QString::fromUtf8(m_className) : Logger::className(m_object);
}

bool Logger::enabled(const Subject &subject)
{
    return subject.category().isDebugEnabled();
}

void Logger::write(const Subject &subject, const QString &line)
{
    // A sink replaces the console and gets the bare line, without category or place.
    if (sink()) {
        sink()(line);
        return;
    }
    const Place &at = subject.where();
    // Without noquote(), QDebug would put the string in quotes and escape it a second time.
    QMessageLogger(at.file, at.line, at.function, subject.category().categoryName()).debug().noquote()
        << line;
}

void Logger::setSink(Sink s)
{
    sink() = std::move(s);
}
