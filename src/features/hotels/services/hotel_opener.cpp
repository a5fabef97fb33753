/*
 * Opens a store for the user and decides where to go next. open loads the demo data if needed,
 * makes the store the chosen one, starts the cache reads and then checks access, first by
 * ownership and then by the member record. It answers with a route on success or a message on
 * failure. If the access cannot be found, the choice is cleared again. The store has to be chosen
 * before the access check, because the member provider is watched without a store id.
 */
#include "features/hotels/services/hotel_opener.h"

#include "core/modules/service_set.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/services/demo/demo_data_service.h"
#include "core/async/with_timeout.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/data/db/document_reference.h"
#include "core/data/db/query.h"
#include "core/data/db/snapshots.h"
#include "core/platform/key_value_store.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/hotels/providers/hotel_providers.h"
#include "features/permissions/providers/current_member_provider.h"
#include "features/permissions/services/permission_center.h"
#include "core/utils/error_text.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

#include <QCoroSignal>
#include <QDebug>

namespace {

// Starts a read whose result nobody uses; a failure is dropped.
template <typename Read>
QCoro::Task<> warm(Read read)
{
    // The callable is a by-value parameter and so lives in the coroutine frame until the read
    // ends. Callers drop the returned task, and the read carries on without it.
    try {
        co_await read();
    } catch (...) {
    }
}

// The first settled value of the member provider.
QCoro::Task<std::optional<StoreMember>> firstMember(ProviderHandle<CurrentMemberProvider> member)
{
    // Each change signal only leads to another look at the state, so several changes may pass
    // before a value has settled. The handle is tested again after each wait because it may have
    // become empty.
    while (member && (!member->hasValue() || member->isLoading()))
        co_await qCoro(member.get(), &ProviderBase::changed);
    if (!member)
        throw std::runtime_error("the member record went away");
    co_return std::optional<StoreMember>(member->value());
}

}

// Answers from the least costly source first: a demo counts as owned, a missing user owns nothing,
// and a store whose id is the user's own uid needs no read. Only other ids cost a database read.
QCoro::Task<bool> HotelOpener::ownsStore(const ServiceSet& services, QString storeId)
{
    if (services.get<FirebaseAuthNotifier>().state().isDemoMode)
        co_return true;
    const IdentityService* identity = services.get<FirebaseAuthNotifier>().identity();
    const IdentityService::MaybeUser user = identity ? identity->currentUser() : std::nullopt;
    if (!user || user->uid.isEmpty())
        co_return false;
    if (storeId == user->uid)
        co_return true;
    try {
        const DocumentSnapshot profile = co_await services.get<AppDatabase>().database().doc(QStringLiteral("users/") + storeId).get();
        // A store under another id is owned when its document names this user as ownerUid. A
        // missing document means not owned.
        co_return profile.exists() && profile.get(QStringLiteral("ownerUid")).toString() == user->uid;
    } catch (const std::exception& error) {
        qDebug().noquote() << "Store ownership lookup failed: " + errorText(std::current_exception());
        // A failed lookup counts as not owned, so open goes on to the member record instead of
        // giving up.
        co_return false;
    }
}

// The store is taken by value because it is used after the awaits, when the caller's object may be
// gone. The service set is only referenced and must outlive the coroutine.
QCoro::Task<HotelOpener::Outcome> HotelOpener::open(const ServiceSet& services, HotelInfo store)
{
    // Comes before the store is chosen, so a failed demo load returns its message and leaves the
    // previous choice as it was.
    if (services.get<FirebaseAuthNotifier>().state().isDemoMode && !services.get<DemoDataService>().isLoaded()) {
        std::exception_ptr failure;
        try {
            co_await services.get<DemoDataService>().loadDemoData();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            qDebug().noquote() << "Demo restaurant data failed to load: " + errorText(failure);
            co_return Outcome{{}, QStringLiteral("Could not load the demo: ") + errorText(failure)};
        }
    }

    // The provider, the store manager and the refreshed keys are changed together, here and where
    // the choice is undone. Changing only some of them would leave parts of the program on
    // different stores.
    CurrentHotelIdProvider::set(services.get<ProviderScope>(), store.id);
    services.get<ActiveStoreManager>().setChosenStoreId(store.id);
    services.get<ProviderScope>().refreshKeys();
    // Stored under the key that the logout removes. Without open preferences the store is still
    // opened, just not remembered.
    if (KeyValueStore* preferences = services.get<OfflineStorageService>().preferences(); preferences && preferences->isOpen())
        preferences->setString(QStringLiteral("last_hotel_id"), store.id);
    prewarmOfflineCache(services, store.id);

    const bool owner = co_await ownsStore(services, store.id);
    std::optional<StoreMember> member;
    // An owner needs no member record, so the wait is skipped and homeRoute gets a null member.
    if (!owner) {
        try {
            // The wait is limited by memberWait, since the record may never settle. Running out of
            // time throws, and the handler below leaves member empty.
            member = co_await withTimeout(firstMember(services.get<ProviderScope>().watch<CurrentMemberProvider>()), memberWait,
                                          services.get<Clock>());
        } catch (const std::exception& error) {
            qWarning().noquote() << "⚠️ _resolveMember failed: " + errorText(std::current_exception());
        }
        // A timeout and a failed read both end here. The choice is cleared, not put back to the
        // store chosen before, and the message stays for 4000 ms.
        if (!member) {
            CurrentHotelIdProvider::set(services.get<ProviderScope>(), QString());
            services.get<ActiveStoreManager>().setChosenStoreId(std::nullopt);
            services.get<ProviderScope>().refreshKeys();
            co_return Outcome{{}, QStringLiteral("Could not load your access for this restaurant. Please try again."), 4000};
        }
    }
    co_return Outcome{PermissionCenter::homeRoute(owner, member ? &*member : nullptr, nullptr), {}};
}

// Starts the reads without waiting for them, so opening the store is not held up and a failed read
// does not affect it. For a store "s1" the paths begin with "users/s1", the same document
// ownsStore reads.
void HotelOpener::prewarmOfflineCache(const ServiceSet& services, const QString& storeId)
{
    const Database database = services.get<AppDatabase>().database();
    const QString base = QStringLiteral("users/") + storeId;
    // Each lambda captures copies of the database and the base path, because the read may still be
    // running after this function has returned.
    warm([=] { return database.collection(base + "/products").limit(500).get(); });
    warm([=] { return database.collection(base + "/customers").limit(500).get(); });
    // The ordering by createdAt settles which 200 bills the limit keeps.
    warm([=] { return database.collection(base + "/bills").orderBy(QStringLiteral("createdAt"), true).limit(200).get(); });
    warm([=] { return database.collection(base + "/expenses").limit(100).get(); });
    warm([=] { return database.collection(base + "/tables").get(); });
    warm([=] { return database.collection(base + "/members").get(); });
    warm([=] { return database.collection(base + "/staff").get(); });
    warm([=] { return database.doc(base + "/counters/billing").get(); });
    warm([=] { return database.doc(base).get(); });
    // Logged once the reads have been started, so it says nothing about whether they succeeded.
    qDebug().noquote() << "📦 Offline cache pre-warm started for hotel " + storeId;
}
