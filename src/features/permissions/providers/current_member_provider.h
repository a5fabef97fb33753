#pragma once
#include "core/providers/provider.h"
#include "domain/permissions/store_member.h"

#include <optional>

// The signed-in user's member record in the active store, live. None during a demo, without a
// user or a store, for a store off the user's store list or when that list cannot be read (said
// on the console), and in the user's own store (its owner has no record); none also while the
// record does not exist. Failures of the stream, an unreadable record among them, are written
// to the console and dropped: the provider keeps its last value, or stays loading.
class CurrentMemberProvider : public StreamProvider<std::optional<StoreMember>>
{
    SnapshotStream<std::optional<StoreMember>> build(ProviderRef ref) override;
};
