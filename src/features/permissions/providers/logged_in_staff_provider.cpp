/*
 * Yields the staff member whose PIN session is open on this device. The stored session only picks
 * which live record to follow; from then on rights and the active flag come from that record. Demo
 * sign-ins bypass both the device store and the database.
 */
#include "features/permissions/providers/logged_in_staff_provider.h"

#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/platform/key_value_store.h"
#include "core/providers/stream_values.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "features/permissions/services/demo_staff_session.h"
#include "features/permissions/services/staff_session.h"
#include "features/permissions/services/store_access.h"

#include <QDebug>

namespace {

using Session = std::optional<StaffModel>;

// Errors are caught inside because the caller does not await the task and could not handle them.
// The store is held by reference, so it must outlive the removal.
QCoro::Task<> forgetSession(KeyValueStore& device)
{
    try {
        co_await device.remove(QString::fromLatin1(StaffSession::key));
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Could not remove the inactive staff session: ")
                                  + errorText(std::current_exception());
    }
}

}  // namespace

SnapshotStream<Session> LoggedInStaffProvider::build(ProviderRef ref)
{
    const int demoGeneration = ref.demoGeneration();
    // Read only so that a change of user rebuilds the provider.
    ref.userId();
    const QString storeId = ref.activeStoreId();
    const AppDatabase& database = ref.service<AppDatabase>();
    if (database.isDemo())
        return singleValueStream(ref.service<const DemoStaffSession>().staff(demoGeneration));
    if (storeId.isEmpty())
        return singleValueStream(Session());
    KeyValueStore* device = ref.service<OfflineStorageService>().preferences();
    const Session session = StaffSession::read(device, storeId);
    if (!session)
        return singleValueStream(Session());
    if (!session->isActive) {
        // Not awaited: build() returns the empty session at once, whether or not the removal
        // succeeds.
        forgetSession(*device);
        return singleValueStream(Session());
    }
    const Clock& clock = ref.service<Clock>();
    return mapStream<Session>(
        database.database().doc(StaffSession::recordPath(storeId, session->id)).snapshots(),
        [session, &clock](const DocumentSnapshot& live) -> Session {
            // The live record replaces the stored session entirely, and its PIN is stripped before
            // the value reaches any watcher.
            if (Session current = StoreAccess::recordIn(live, &StaffModel::fromFirestore, clock))
                return current->withoutPin();
            // With no live record, the stored session is copied and marked inactive; an empty
            // value here would read as nobody being signed in.
            StaffModel removed = *session;
            removed.isActive = false;
            return removed;
        });
}
