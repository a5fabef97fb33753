#pragma once
#include <QString>
#include <optional>

class ServiceSet;

// Where phones reach the guest pages of this program's local cloud.
namespace GuestAddress {
// The guest front's address: empty while the local cloud is not open to the network, none
// without a local cloud (a hosted web app serves the guest pages).
std::optional<QString> ofNetwork(const ServiceSet& services);
// The guest front while it is open, else the web app's host (this machine's loopback address
// with the local cloud).
QString base(const ServiceSet& services);
// This program's local cloud is closed to the network: its guest links open on this machine
// alone, which the QR dialogs say.
bool onlyThisMachine(const ServiceSet& services);
}
