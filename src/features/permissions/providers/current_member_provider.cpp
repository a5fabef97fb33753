/*
 * Turns the user's member document in the active store into a live optional record. The build
 * settles the cases without a record first, then consults ActiveStoreListedProvider, and only then
 * opens the document stream, whose errors go to logDropped().
 */
#include "features/permissions/providers/current_member_provider.h"

#include "core/data/app_database.h"
#include "core/providers/stream_values.h"
#include "core/utils/error_text.h"
#include "features/permissions/providers/active_store_listed_provider.h"
#include "features/permissions/services/store_access.h"

#include <QDebug>

namespace {

using Member = std::optional<StoreMember>;

void logDropped(std::exception_ptr error)
{
    qDebug().noquote() << QStringLiteral("⚠️ currentMemberProvider error: ") + errorText(error);
}

}  // namespace

SnapshotStream<Member> CurrentMemberProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const QString uid = ref.userId();
    const QString storeId = ref.activeStoreId();
    const AppDatabase& database = ref.service<AppDatabase>();
    if (database.isDemo() || uid.isEmpty() || storeId.isEmpty())
        return singleValueStream(Member());
    // A store off the user's list, or a list that cannot be read, holds no member record for
    // them; a list still loading does not hold the record up.
    const ActiveStoreListedProvider& listed = ref.watch<ActiveStoreListedProvider>();
    // Only a list that has failed or has answered false blocks the read; one still loading lets it
    // through. Since the list is watched, a later answer of false builds this again and ends in
    // the empty value.
    const bool accessible = !listed.hasError() && (listed.isLoading() || !listed.hasValue() || listed.value());
    if (!accessible) {
        qDebug().noquote() << QStringLiteral("⚠️ currentMemberProvider: skipping member query for inaccessible store ") + storeId;
        return singleValueStream(Member());
    }
    // A store id equal to the user's id marks their own store, so no document is opened.
    if (storeId == uid)
        return singleValueStream(Member());
    // The callback holds this by reference, so the clock must outlive the stream.
    const Clock& clock = database.clock();
    return mapStream<Member>(
        database.database().doc(StoreAccess::memberPath(storeId, uid)).snapshots(),
        [&clock](const DocumentSnapshot& snapshot) -> Member {
            return StoreAccess::recordIn(snapshot, &StoreMember::fromMap, clock);
        },
        logDropped);
}
