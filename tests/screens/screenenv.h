#pragma once

#include "contentfixture.h"
#include "contentserver.h"
#include "screens/screenservices.h"
#include "store/qordatabase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <memory>

// What a screen suite runs against: private storage and cache in temporary folders, a content
// folder of the suite's own served by qor-content-server, the publisher configured on that server,
// and a real offline database file. Connection and free space are switches of the suite.
class ScreenEnv
{
public:
    ScreenEnv() = default;

    // Starts the server on the fixture's files; call after writing them.
    bool start(QString *error);
    // Configures the publisher: downloads on or off, a catalogue-code mode.
    void configure(bool downloads, const QString &codeMode = QStringLiteral("none"));

    ScreenServices services();
    QString url(const QString &address) const { return withHost(address, server->host()); }
    QString qorPath(const QString &name) const;
    bool stored(const QString &name) const; // qor/<name> exists
    // The rows of the offline table (waits for the database).
    QVariantList rows();
    bool insertRow(const QJsonObject &question, const QJsonArray &treePath);
    // Requests the server received for an action, in order.
    QList<QJsonObject> requests(const QString &action) const;
    // A query item of a logged request (null when absent), and the JSON array it carried as data.
    static QString queryItem(const QJsonObject &request, const QString &name);
    static QJsonArray queryData(const QJsonObject &request);

    IsolatedFolders folders;
    ContentFixture content;
    std::unique_ptr<ContentServer> server;
    std::unique_ptr<QORDatabase> db;
    QNetworkAccessManager network;
    bool online = true;
    qint64 freeSpace = 500000000;
    QString code;
};
