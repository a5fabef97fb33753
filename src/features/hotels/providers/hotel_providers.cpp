#include "features/hotels/providers/hotel_providers.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/data/db/document_reference.h"
#include "core/data/db/snapshots.h"
#include "core/data/offline_storage_service.h"
#include "core/platform/key_value_store.h"
#include "core/providers/provider_scope.h"
#include "core/providers/stream_values.h"
#include "core/utils/clock.h"
#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/hotels/services/hotel_service.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace {

constexpr auto demoStoreId = "demo_restaurant";

template <typename T>
using Channel = std::shared_ptr<StreamChannel<T>>;

// A stream that delivers nothing: its provider stays loading.
template <typename T>
SnapshotStream<T> silent()
{
    return SnapshotStream<T>([](const Channel<T>&) {});
}

void dropListFailure(std::exception_ptr) {}

QString textOrEmpty(const DocumentSnapshot& snapshot, const QString& key)
{
    if (!snapshot.exists())
        return {};
    const QVariant value = snapshot.get(key);
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

}

// ---- the signed-in uid --------------------------------------------------------------------

SnapshotStream<QString> AuthUidProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    IdentityService* identity = ref.service<FirebaseAuthNotifier>().identity();
    if (!identity)
        return singleValueStream(QString());
    return mapStream<QString>(identity->authStateChanges(),
                              [](const IdentityService::MaybeUser& user) { return user ? user->uid : QString(); });
}

// ---- the store list -----------------------------------------------------------------------

HotelInfo HotelsStreamProvider::demoEntry(const QString& shopName, Timestamp now)
{
    HotelInfo entry;
    entry.id = QString::fromLatin1(demoStoreId);
    entry.name = shopName.isEmpty() ? QStringLiteral("Quelmo Demo Kitchen") : shopName;
    entry.slug = QStringLiteral("demo-restaurant");
    entry.role = QStringLiteral("owner");
    entry.status = HotelStatus::active;
    entry.createdAt = now;
    return entry;
}

SnapshotStream<QList<HotelInfo>> HotelsStreamProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const AuthState& auth = ref.watch<AuthNotifierProvider>().value();
    if (auth.isDemoMode) {
        const QString shopName = auth.user ? auth.user->shopName : QString();
        return singleValueStream(QList<HotelInfo>{demoEntry(shopName, ref.service<Clock>().now())});
    }
    const AuthUidProvider& uid = ref.watch<AuthUidProvider>();
    if (!uid.hasValue())
        return silent<QList<HotelInfo>>();
    if (uid.value().isEmpty())
        return singleValueStream(QList<HotelInfo>());
    return mapStream<QList<HotelInfo>>(ref.service<const HotelService>().hotelsStream(), [](const QList<HotelInfo>& list) { return list; },
                                       dropListFailure);
}

void NewlyCreatedHotelsProvider::add(const HotelInfo& store)
{
    ProviderScope* owner = scope();
    if (const HotelsStreamProvider* streamed = owner ? owner->find<HotelsStreamProvider>() : nullptr;
        streamed && streamed->hasValue()) {
        for (const HotelInfo& listed : streamed->value())
            if (listed.id == store.id)
                return;
    }
    m_created.removeIf([&store](const HotelInfo& known) { return known.id == store.id; });
    m_created.append(store);
    setValue(m_created);
}

QList<HotelInfo> NewlyCreatedHotelsProvider::build(ProviderRef ref)
{
    const std::pair<int, QString> session{ref.demoGeneration(), ref.watch<AuthUidProvider>().value()};
    if (m_session != session) {
        m_session = session;
        m_created.clear();
    }
    const HotelsStreamProvider& streamed = ref.watch<HotelsStreamProvider>();
    if (!m_created.isEmpty() && streamed.hasValue() && !streamed.isLoading()) {
        const QList<HotelInfo>& listed = streamed.value();
        m_created.removeIf([&listed](const HotelInfo& created) {
            return std::any_of(listed.begin(), listed.end(), [&created](const HotelInfo& l) { return l.id == created.id; });
        });
    }
    return m_created;
}

void VisibleHotelsProvider::startBuild(ProviderRef ref, quint64 generation)
{
    const HotelsStreamProvider& streamed = ref.watch<HotelsStreamProvider>();
    const NewlyCreatedHotelsProvider& created = ref.watch<NewlyCreatedHotelsProvider>();
    if (isCurrent(generation)) {
        if (created.value().isEmpty() || streamed.hasError()) {
            if (streamed.hasValue() && !streamed.isLoading() && !streamed.hasError())
                publishValue(streamed.value());
            else
                setState(false, streamed.isLoading() || !streamed.hasError(), streamed.error(), true);
        } else {
            QList<HotelInfo> list = streamed.hasValue() && !streamed.isLoading() ? streamed.value() : QList<HotelInfo>();
            const QList<HotelInfo> base = list;
            for (const HotelInfo& store : created.value())
                if (std::none_of(base.begin(), base.end(), [&store](const HotelInfo& l) { return l.id == store.id; }))
                    list.append(store);
            publishValue(std::move(list));
        }
    }
    finishBuild(generation);
}

// ---- the chosen store's entry -------------------------------------------------------------

QVariant CurrentHotelProvider::variantValue() const
{
    return value() ? QVariant::fromValue(*value()) : QVariant();
}

std::optional<HotelInfo> CurrentHotelProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const QString chosen = ref.watch<CurrentHotelIdProvider>().value();
    const VisibleHotelsProvider& visible = ref.watch<VisibleHotelsProvider>();
    if (chosen.isEmpty())
        return std::nullopt;
    if (!visible.hasValue() || visible.isLoading() || visible.hasError())
        return std::nullopt;
    for (const HotelInfo& entry : visible.value()) {
        if (entry.id != chosen)
            continue;
        if (entry.isActive())
            return entry;
        break;
    }
    ProviderScope& scope = ref.service<ProviderScope>();
    ActiveStoreManager& activeStore = ref.service<ActiveStoreManager>();
    OfflineStorageService& storage = ref.service<OfflineStorageService>();
    QTimer::singleShot(0, &scope, [&scope, &activeStore, &storage, chosen] {
        CurrentHotelIdProvider* current = scope.find<CurrentHotelIdProvider>();
        if (current && current->value() != chosen)
            return;   // another store was chosen meanwhile
        CurrentHotelIdProvider::set(scope, QString());
        activeStore.setChosenStoreId(std::nullopt);
        scope.refreshKeys();
        if (KeyValueStore* preferences = storage.preferences())
            preferences->remove(QString::fromLatin1(CurrentHotelIdProvider::lastHotelKey));
    });
    return std::nullopt;
}

// ---- store creation -----------------------------------------------------------------------

QString RestaurantCreationProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.watch<AuthUidProvider>();
    return {};
}

QCoro::Task<HotelInfo> RestaurantCreationProvider::create(QString name)
{
    if (!value().isEmpty())
        throw std::runtime_error("A restaurant is already being created.");
    ProviderScope* owner = scope();
    if (!owner || !owner->services())
        throw std::logic_error("The provider scope has ended.");
    const HotelService& hotels = owner->services()->get<const HotelService>();
    const QPointer<ProviderScope> ownerGuard(owner);
    setValue(name);
    QPointer<RestaurantCreationProvider> self(this);
    std::optional<HotelInfo> created;
    std::exception_ptr failure;
    try {
        created = co_await hotels.createHotel(name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (created && self && ownerGuard) {
        if (NewlyCreatedHotelsProvider* newly = ownerGuard->find<NewlyCreatedHotelsProvider>())
            newly->add(*created);
    }
    if (self)
        self->setValue(QString());
    if (failure)
        std::rethrow_exception(failure);
    co_return HotelInfo(*created);
}

// ---- the logo -----------------------------------------------------------------------------

SnapshotStream<QString> SelectedShopLogoProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const std::optional<UserModel>& profile = ref.watch<CurrentUserProvider>().value();
    QString storeId = ref.watch<CurrentHotelIdProvider>().value();
    if (storeId.isEmpty() && profile)
        storeId = profile->id;
    if (storeId.isEmpty())
        return singleValueStream(QString());
    const DocumentReference document = ref.service<AppDatabase>().database().doc(QStringLiteral("users/") + storeId);
    return SnapshotStream<QString>([document](const Channel<QString>& channel) {
        std::weak_ptr<StreamChannel<QString>> weak = channel;
        StreamSubscription inner = document.snapshots().listen(
            nullptr,
            [weak](const DocumentSnapshot& snapshot) {
                if (auto alive = weak.lock())
                    alive->add(textOrEmpty(snapshot, QStringLiteral("shopLogoPath")));
            },
            [weak](std::exception_ptr error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    qDebug().noquote() << "Unable to load selected restaurant logo: " + QString::fromUtf8(e.what());
                } catch (...) {
                }
                if (auto alive = weak.lock())
                    alive->addError(error);
            });
        channel->setOnCancel([inner]() mutable { inner.cancel(); });
    });
}

QString SelectedShopLogoPathProvider::build(ProviderRef ref)
{
    const SelectedShopLogoProvider& streamed = ref.watch<SelectedShopLogoProvider>();
    const std::optional<UserModel>& profile = ref.watch<CurrentUserProvider>().value();
    const QString chosen = ref.watch<CurrentHotelIdProvider>().value();
    if (streamed.hasValue() && !streamed.isLoading() && !streamed.hasError())
        return streamed.value();
    if (profile && (chosen.isEmpty() || chosen == profile->id))
        return profile->shopLogoPath.value_or(QString());
    return {};
}
