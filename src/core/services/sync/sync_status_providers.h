#pragma once
#include "core/providers/provider.h"
#include "core/services/connectivity/connectivity_providers.h"
#include "core/services/sync/sync_status_service.h"

// The sync status as the lists report it. It listens afresh whenever the connectivity changes,
// so a display shows the figures that follow the change.
class GlobalSyncStatusProvider : public StreamProvider<GlobalSyncStatus>
{
    SnapshotStream<GlobalSyncStatus> build(ProviderRef ref) override
    {
        ref.watch<ConnectivityProvider>();
        return ref.service<SyncStatusService>().statusStream();
    }
};

// How many documents shown carry unconfirmed writes; 0 until a status arrives and on error.
class UnsyncedCountProvider : public Provider<int>
{
    int build(ProviderRef ref) override
    {
        const GlobalSyncStatusProvider& status = ref.watch<GlobalSyncStatusProvider>();
        if (status.hasError() || !status.hasValue())
            return 0;
        return status.value().totalUnsynced();
    }
};
