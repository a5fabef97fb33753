/*
 * Turns Qt's reachability and transport medium into a connectivity list, for checks on demand and
 * for change signals alike. Both go through current(), which reads the backend anew and has
 * resultsOf() choose the single entry. Checks made before start() suspend on m_start, which
 * start() finishes last.
 */
#include "network_connectivity.h"

#include <QPointer>

NetworkConnectivity::NetworkConnectivity(QObject* parent) : Connectivity(parent)
{
    // A check still waiting when this goes ends then, once its guards of this read empty.
    connect(this, &QObject::destroyed, [start = m_start]() mutable { start.finish(); });
}

void NetworkConnectivity::start()
{
    // A second call would connect the reports again and emit each change twice.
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
    // Finished last, and also without a backend: waiting checks resume with m_information already
    // settled, and would otherwise stay suspended.
    m_start.finish();
}

QCoro::Task<QList<ConnectivityResult>> NetworkConnectivity::checkConnectivity()
{
    if (!m_started) {
        const QPointer<NetworkConnectivity> self(this);
        co_await m_start.wait();
        if (!self) {
            const QList<ConnectivityResult> unknown{ConnectivityResult::other};
            co_return unknown;
        }
    }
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
    // Tested before the medium, so Disconnected with WiFi still gives none, while every other
    // reachability, even Unknown or Local, passes on: Local with Ethernet gives ethernet.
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
