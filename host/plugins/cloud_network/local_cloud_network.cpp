#include "local_cloud_network.h"
#include "network_http_client.h"

#include "server/local_cloud.h"

#include <QNetworkInterface>
#include <stdexcept>

LocalCloudNetwork::LocalCloudNetwork(LocalCloud* cloud, std::optional<JoinedCloud> joined, QString dataFolder,
                                     QObject* parent)
    : CloudNetwork(parent), m_cloud(cloud), m_joined(std::move(joined)), m_dataFolder(std::move(dataFolder))
{
}

QStringList LocalCloudNetwork::networkAddresses()
{
    QStringList ipv4;
    QStringList ipv6;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal() || address.isMulticast())
            continue;
        (address.protocol() == QAbstractSocket::IPv4Protocol ? ipv4 : ipv6).append(address.toString());
    }
    return ipv4 + ipv6;
}

CloudNetwork::State LocalCloudNetwork::state() const
{
    State state;
    if (m_joined) {
        state.joined = true;
        state.joinedTo = m_joined->origin.toString();
        // Guests open the served machine's pages, wherever this till stands.
        state.guestAddress = m_joined->guestOrigin;
        return state;
    }
    state.addresses = networkAddresses();
    if (m_cloud && m_cloud->networkFace()) {
        const LocalCloud::NetworkFace& face = *m_cloud->networkFace();
        state.open = true;
        state.address = face.address;
        state.pairingCode = face.pairingCode();
        state.guestAddress = face.guestOrigin();
    }
    return state;
}

void LocalCloudNetwork::open(const QString& address)
{
    if (!m_cloud || !m_cloud->isRunning())
        throw std::runtime_error("This program runs no store of its own to open: it works on another machine's.");
    m_cloud->openToNetwork(address);
    emit changed();
}

void LocalCloudNetwork::close()
{
    if (m_cloud)
        m_cloud->closeToNetwork();
    emit changed();
}

QCoro::Task<> LocalCloudNetwork::join(QString code)
{
    // A client of its own: a code that fails leaves no pin behind in the program's.
    NetworkHttpClient probe;
    const JoinedCloud joined = co_await JoinedCloud::join(std::move(code), probe);
    joined.keepIn(m_dataFolder);
    emit changed();
}

void LocalCloudNetwork::leave()
{
    JoinedCloud::leave(m_dataFolder);
    emit changed();
}
