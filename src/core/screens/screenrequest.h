#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class QNetworkAccessManager;
class QORJSON;

// The one content-service request a screen keeps in flight. Starting a new one disposes the running
// one, whose reply is then never acted on; so does drop().
class ScreenRequest : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QJsonValue &reply)>;
    using Failed = std::function<void()>;

    explicit ScreenRequest(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~ScreenRequest() override;

    // address: a service address of Server; params: the request's own query parameters; json: an
    // optional JSON text sent as the request's data with the header Content-type: application/json.
    void start(const QString &address, const QVariantMap &params, Done done, Failed failed,
               const QByteArray &json = {});
    void drop();
    bool isRunning() const;

private:
    QNetworkAccessManager *m_network;
    QPointer<QORJSON> m_request;
};
