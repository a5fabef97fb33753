#include "network_connectivity.h"

#include <QCoroSignal>

NetworkConnectivity::NetworkConnectivity(QObject* parent) : Connectivity(parent) {}

void NetworkConnectivity::start()
{
    if (m_started)
        return;
    m_started = true;
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        m_information = QNetworkInformation::instance();
    if (m_information) {
        auto report = [this] { emit connectivityChanged(current()); };
        connect(m_information, &QNetworkInformation::reachabilityChanged, this, report);
        connect(m_information, &QNetworkInformation::transportMediumChanged, this, report);
    }
    emit started();
}

QCoro::Task<QList<ConnectivityResult>> NetworkConnectivity::checkConnectivity()
{
    if (!m_started)
        co_await qCoro(this, &NetworkConnectivity::started);
    co_return current();
}

QList<ConnectivityResult> NetworkConnectivity::current() const
{
    if (!m_information)
        return {ConnectivityResult::other};
    return resultsOf(m_information->reachability(), m_information->transportMedium());
}

QList<ConnectivityResult> NetworkConnectivity::resultsOf(QNetworkInformation::Reachability reachability,
                                                         QNetworkInformation::TransportMedium medium)
{
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    if (reachability == Reachability::Disconnected)
        return {ConnectivityResult::none};
    switch (medium) {
    case Medium::Ethernet:
        return {ConnectivityResult::ethernet};
    case Medium::WiFi:
        return {ConnectivityResult::wifi};
    case Medium::Cellular:
        return {ConnectivityResult::mobile};
    case Medium::Bluetooth:
        return {ConnectivityResult::bluetooth};
    case Medium::Unknown:
        break;
    }
    return {ConnectivityResult::other};
}
