#pragma once
#include "core/providers/provider.h"

// Whether the active store is on the signed-in user's store list, live: its entry there exists.
// Loading until the list has answered; its error when the list cannot be read. False without a
// user or a store, and during a demo.
class ActiveStoreListedProvider : public StreamProvider<bool>
{
    SnapshotStream<bool> build(ProviderRef ref) override;
};
