#pragma once
#include "core/providers/provider.h"
#include "models/user_model.h"

#include <optional>

class Database;
class DocumentSnapshot;
class Clock;

// The active store's profile as the settings tabs edit it, or none: during a demo the demo
// owner's profile; signed out none; otherwise the live document of the chosen store (else the
// user's own), each snapshot resolved to the profile it stands for, one after another in order.
// The user's own document that is no store leads to the owner of a store on the user's list.
// A read that fails keeps the last profile.
class ActiveStoreProfileProvider : public StreamProvider<std::optional<UserModel>>
{
public:
    QVariant variantValue() const override;

    // The profile one snapshot of store `storeId` stands for, read as `uid`.
    static QCoro::Task<std::optional<UserModel>> resolve(Database database, QString uid, QString storeId,
                                                         DocumentSnapshot snapshot, const Clock& clock);

protected:
    SnapshotStream<std::optional<UserModel>> build(ProviderRef ref) override;
};
