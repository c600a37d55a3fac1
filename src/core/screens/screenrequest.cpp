/*
 * Wraps each request in a QORJSON owned by this object; when it ends, the handlers first forget
 * and dispose it and only then call back, so a callback can start the next request right away.
 */
#include "screens/screenrequest.h"

#include "net/qorjson.h"

ScreenRequest::ScreenRequest(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{}

ScreenRequest::~ScreenRequest()
{
    drop();
}

void ScreenRequest::start(const QORRequest &request, Done done, Failed failed)
{
    drop();
    auto *json = new QORJSON(m_network, request, false, this);
    m_request = json;
    connect(json, &QORJSON::completed, this, [this, json, done = std::move(done)](const QJsonValue &value) {
        if (m_request == json)
            m_request = nullptr;
        json->dispose();
        if (done)
            done(value);
    });
    connect(json, &QORJSON::failed, this, [this, json, failed = std::move(failed)]() {
        if (m_request == json)
            m_request = nullptr;
        json->dispose();
        if (failed)
            failed();
    });
    json->start();
}

void ScreenRequest::drop()
{
    // The pointer is cleared and the signals are cut before dispose(), so nothing emitted while it
    // ends reaches the callbacks.
    if (QORJSON *json = m_request) {
        m_request = nullptr;
        json->disconnect(this);
        json->dispose();
    }
}

bool ScreenRequest::isRunning() const
{
    return m_request && m_request->status() == 1;
}
