/*
 * Chooses the address put into guest links from the state of the local cloud.
 */
#include "features/menu/models/guest_address.h"

#include "core/config/deployment_settings.h"
#include "core/modules/service_set.h"
#include "core/platform/cloud_network.h"

namespace GuestAddress {

std::optional<QString> ofNetwork(const ServiceSet& services)
{
    const CloudNetwork* network = services.find<CloudNetwork>();
    if (!network)
        return std::nullopt;
    return network->state().guestAddress;
}

QString base(const ServiceSet& services)
{
    const std::optional<QString> guests = ofNetwork(services);
    return guests && !guests->isEmpty() ? *guests : services.get<const DeploymentSettings>().webAppHost;
}

bool onlyThisMachine(const ServiceSet& services)
{
    const std::optional<QString> guests = ofNetwork(services);
    // With no local cloud this is false, with an empty address true, and with an address false;
    // base() falls back to the web app's host in the first two cases.
    return guests && guests->isEmpty();
}

}
