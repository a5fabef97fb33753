#pragma once
#include "core/providers/provider.h"

// Whether the signed-in user owns the active store: always during a demo, the user's own store
// without a read, any other store by the "ownerUid" of its live store document (a missing
// document or key is not ownership). Never from the user's store list, which the user writes.
class CurrentStoreOwnerProvider : public StreamProvider<bool>
{
    SnapshotStream<bool> build(ProviderRef ref) override;
};
