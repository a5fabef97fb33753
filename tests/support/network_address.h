#pragma once
#include <QAbstractSocket>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QString>

// An address of this machine other machines could reach; empty when it has none.
inline QString networkAddressOfThisMachine()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && !address.isLinkLocal() && address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return {};
}
