/*
 * Tells whether requests can go out by asking a replaceable probe at each call. init() stores the
 * given probe or one that reads Qt's reachability backend; status() consults the loopback test
 * only when the probe gives a clear no.
 */
#include "network.h"

#include "config/logger.h"
#include "config/server.h"

#include <QHostAddress>
#include <QUrl>

#include <QNetworkInformation>

Network *Network::instance()
{
    static Network *network = new Network;
    return network;
}

void Network::init(Probe probe)
{
    Network *self = instance();
    if (probe) {
        self->m_probe = std::move(probe);
        return;
    }
    const bool loaded =
        QNetworkInformation::loadDefaultBackend() ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    Logger::log(self, "initialize",
                loaded ? QNetworkInformation::instance()->backendName() : QStringLiteral("no backend"));
    self->m_probe = []() -> std::optional<bool> {
        const QNetworkInformation *info = QNetworkInformation::instance();
        if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
            return std::nullopt;
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return false;
        case QNetworkInformation::Reachability::Unknown:
            return std::nullopt;
        // Takes in local and site reachability as well as online.
        default:
            return true;
        }
    };
}

bool Network::status()
{
    const Network *self = instance();
    // A missing probe, or one that cannot tell, counts as reachable.
    if (!self->m_probe || self->m_probe().value_or(true))
        return true;
    return isLoopback(Server::BASE);
}

bool Network::isLoopback(const QString &address)
{
    const QString host = QUrl(address, QUrl::TolerantMode).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A name other than localhost gives a null address and so false; it is not looked up.
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}
