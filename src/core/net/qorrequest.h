#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// What QORJSON sends: an address (a service address of Server, or a local file), the request's
// own query parameters, optional data and headers. Always a GET.
class QORRequest
{
public:
    QORRequest() = default;
    explicit QORRequest(const QString &address);
    explicit QORRequest(const QUrl &url);

    // Parameters marked private (push token, device id, e-mail, comment) are masked in the log.
    QORRequest &addParameter(const QString &name, const QString &value, bool isPrivate = false);
    // Data travels in the query as one item of its own, like a form body on a GET.
    QORRequest &setData(const QByteArray &data);
    QORRequest &addHeader(const QByteArray &name, const QByteArray &value);

    QString address() const { return m_address; }
    QList<QPair<QString, QString>> parameters() const;
    QByteArray data() const { return m_data; }
    QList<QPair<QByteArray, QByteArray>> headers() const { return m_headers; }

    // The address with the parameters added: each name and value in UTF-8, percent-encoded
    // except for the unreserved characters, so "+", "&", "=" and Turkish letters all survive a
    // standard query decoder.
    QUrl url() const;

    // The request for the log, with private values masked.
    QString description() const;

    static QByteArray encode(const QString &text);

private:
    struct Parameter
    {
        QString name;
        QString value;
        bool isPrivate;
    };
    QString query(bool masked) const;

    QString m_address;
    QUrl m_localUrl;
    QList<Parameter> m_parameters;
    QByteArray m_data;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};
