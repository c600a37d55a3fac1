#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

class ScreenRequest;

// The lookup of a scanned or typed code (qr_read) that the source list and the QR screen share: the
// loading indicator while it runs, the alert of a failed or unreadable reply or of the service's
// error, and otherwise one of the three outcomes. It runs on the screen's own request, so a later
// request of the screen drops it.
class CodeLookup : public QObject
{
    Q_OBJECT
public:
    explicit CodeLookup(ScreenRequest *request, QObject *parent = nullptr);

    void lookup(const QString &code);

Q_SIGNALS:
    void loadingRequested(bool shown);
    void alertRequested(const QString &message);
    // The request is over (the screen's busy state may have changed).
    void settled();
    void browserLink(const QUrl &link);
    // A catalogue node (the reply's qr_object) to list; the reply itself rides along.
    void catalogueNode(const QJsonObject &node, const QJsonObject &reply);
    // A leaf source: the reply itself.
    void leaf(const QJsonObject &source);

private:
    void replied(const QJsonValue &reply);

    ScreenRequest *m_request;
};
