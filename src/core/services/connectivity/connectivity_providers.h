#pragma once
#include "core/providers/provider.h"
#include "core/services/connectivity/connectivity_service.h"

// The statuses broadcast since it started listening: no value until the next report.
class ConnectivityProvider : public StreamProvider<ConnectivityStatus>
{
    SnapshotStream<ConnectivityStatus> build(ProviderRef ref) override
    {
        return ref.service<ConnectivityService>().statusStream();
    }
};

// Whether the device is online: true until a status arrives, false when the stream failed.
class IsOnlineProvider : public Provider<bool>
{
    bool build(ProviderRef ref) override
    {
        const ConnectivityProvider& connectivity = ref.watch<ConnectivityProvider>();
        if (connectivity.hasError())
            return false;
        return !connectivity.hasValue() || connectivity.value() == ConnectivityStatus::online;
    }
};
