/*
 * Collects an address, parameters, data and headers through chainable setters, then renders them
 * either as the URL to load or as a line for the log. Both forms share query(), which differs only
 * in masking private values. A local file bypasses the query entirely.
 */
#include "qorrequest.h"

QORRequest::QORRequest(const QString &address)
    : m_address(address)
{}

QORRequest::QORRequest(const QUrl &url)
    : m_address(url.toString(QUrl::FullyEncoded))
{
    // Kept as a QUrl so that url() returns the file's address without reparsing it. An address
    // given as text never sets this, even if it names a file.
    if (url.isLocalFile())
        m_localUrl = url;
}

QORRequest &QORRequest::addParameter(const QString &name, const QString &value, bool isPrivate)
{
    m_parameters.append({name, value, isPrivate});
    return *this;
}

QORRequest &QORRequest::setData(const QByteArray &data)
{
    m_data = data;
    return *this;
}

QORRequest &QORRequest::addHeader(const QByteArray &name, const QByteArray &value)
{
    m_headers.append({name, value});
    return *this;
}

QList<QPair<QString, QString>> QORRequest::parameters() const
{
    QList<QPair<QString, QString>> out;
    for (const Parameter &p : m_parameters)
        out.append({p.name, p.value});
    return out;
}

QByteArray QORRequest::encode(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

QString QORRequest::query(bool masked) const
{
    QString q;
    for (const Parameter &p : m_parameters) {
        QString value = p.value;
        // A value of 10 characters shows 2 and becomes "ab…(10)"; below 4 characters none show,
        // and from 16 on it is 4.
        if (masked && p.isPrivate)
            // A few leading characters, never the whole of a short value.
            value = value.left(qMin<qsizetype>(4, value.size() / 4)) + QStringLiteral("…(") +
                    QString::number(value.size()) + QLatin1Char(')');
        // Each item starts with "&", and url() relies on this when it joins the query to the
        // address. A masked value stays unencoded to keep the log readable.
        q += QLatin1Char('&') + QString::fromLatin1(encode(p.name)) + QLatin1Char('=') +
             (masked && p.isPrivate ? value : QString::fromLatin1(encode(value)));
    }
    // The data is encoded as a whole, so "a=b" travels as "a%3Db" and its separators don't split
    // it into parameters.
    if (!m_data.isEmpty())
        q += QLatin1Char('&') + QString::fromLatin1(encode(QString::fromUtf8(m_data)));
    return q;
}

QUrl QORRequest::url() const
{
    if (!m_localUrl.isEmpty())
        return m_localUrl;
    QString full = m_address;
    const QString q = query(false);
    if (!q.isEmpty()) {
        // Without a "?" in the address, the leading "&" is swapped for one; otherwise the items
        // follow those already there.
        if (!full.contains(QLatin1Char('?')))
            full += QLatin1Char('?') + q.mid(1);
        else
            full += q;
    }
    return QUrl(full, QUrl::TolerantMode);
}

QString QORRequest::description() const
{
    if (!m_localUrl.isEmpty())
        return m_localUrl.toString();
    QString d = QStringLiteral("GET ") + m_address + query(true);
    for (const auto &h : m_headers)
        d += QLatin1Char(' ') + QString::fromLatin1(h.first) + QStringLiteral(": ") +
             QString::fromLatin1(h.second);
    return d;
}
