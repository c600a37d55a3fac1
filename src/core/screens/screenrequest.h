#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QORJSON;
class QORRequest;

// The one content-service request a screen keeps in flight. Starting a new one disposes the running
// one, whose reply is then never acted on; so does drop(). The callbacks run after the request has
// ended, so isRunning() is false inside them.
class ScreenRequest : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QJsonValue &reply)>;
    using Failed = std::function<void()>;

    explicit ScreenRequest(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~ScreenRequest() override;

    void start(const QORRequest &request, Done done, Failed failed);
    void drop();
    bool isRunning() const;

private:
    QNetworkAccessManager *m_network;
    QPointer<QORJSON> m_request;
};
