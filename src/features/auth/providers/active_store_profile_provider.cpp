#include "features/auth/providers/active_store_profile_provider.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/data/db/database.h"
#include "core/data/db/query.h"
#include "core/providers/stream_values.h"
#include "core/utils/error_text.h"
#include "features/auth/providers/auth_providers.h"

#include <QDebug>

namespace {

using Profile = std::optional<UserModel>;

Profile profileOf(const DocumentSnapshot& snapshot, const Clock& clock)
{
    if (!snapshot.exists())
        return std::nullopt;
    ReadResult<UserModel> read = UserModel::fromFirestore(snapshot.id(), *snapshot.data(), clock);
    if (!read)
        return std::nullopt;
    return read.take();
}

QCoro::Task<Profile> noProfile()
{
    co_return std::nullopt;
}

QString ownerUidOf(const DocumentSnapshot& snapshot)
{
    return snapshot.data().value_or(QVariantMap()).value(QStringLiteral("ownerUid")).toString().trimmed();
}

QCoro::Task<Profile> readProfile(Database database, QString id, const Clock& clock)
{
    const DocumentSnapshot snapshot = co_await database.doc(QStringLiteral("users/") + id).get();
    co_return profileOf(snapshot, clock);
}

// The owner of one listed store: by its "ownerUid", else by its active owner member.
QCoro::Task<Profile> ownerOfListedStore(Database database, QString storeId, const Clock& clock)
{
    const DocumentSnapshot store = co_await database.doc(QStringLiteral("users/") + storeId).get();
    if (!store.exists())
        co_return std::nullopt;
    if (const QString ownerUid = ownerUidOf(store); !ownerUid.isEmpty()) {
        Profile owner = co_await readProfile(database, ownerUid, clock);
        if (owner)
            co_return owner;
    }
    const QuerySnapshot owners = co_await database.collection(QStringLiteral("users/%1/members").arg(storeId))
                                     .where(QStringLiteral("role"), FilterOperator::IsEqualTo, QStringLiteral("owner"))
                                     .limit(1)
                                     .get();
    if (owners.docs().isEmpty())
        co_return std::nullopt;
    const DocumentSnapshot member = owners.docs().constFirst();
    if (member.data().value_or(QVariantMap()).value(QStringLiteral("status")).toString() != QLatin1String("active"))
        co_return std::nullopt;
    co_return co_await readProfile(database, member.id(), clock);
}

}  // namespace

QVariant ActiveStoreProfileProvider::variantValue() const
{
    return value() ? QVariant::fromValue(*value()) : QVariant();
}

QCoro::Task<Profile> ActiveStoreProfileProvider::resolve(Database database, QString uid, QString storeId,
                                                         DocumentSnapshot snapshot, const Clock& clock)
{
    if (!snapshot.exists())
        co_return co_await readProfile(database, uid, clock);
    if (storeId != uid)
        co_return profileOf(snapshot, clock);
    const QString ownerUid = ownerUidOf(snapshot);
    const QString storeList = QStringLiteral("user_hotels/%1/hotels").arg(uid);
    if (ownerUid.isEmpty()) {
        // The user's own document is no store: the owner of a store the user works in.
        const QuerySnapshot listed = co_await database.collection(storeList)
                                         .where(QStringLiteral("status"), FilterOperator::IsEqualTo, QStringLiteral("active"))
                                         .limit(10)
                                         .get();
        for (const DocumentSnapshot& entry : listed.docs()) {
            if (entry.id() == uid)
                continue;
            Profile owner = co_await ownerOfListedStore(database, entry.id(), clock);
            if (owner)
                co_return owner;
        }
    }
    if (!ownerUid.isEmpty() && ownerUid != snapshot.id()) {
        Profile owner = co_await readProfile(database, ownerUid, clock);
        if (owner)
            co_return owner;
    }
    const QuerySnapshot owned = co_await database.collection(storeList)
                                    .where(QStringLiteral("role"), FilterOperator::IsEqualTo, QStringLiteral("owner"))
                                    .orderBy(FieldPath::documentId())
                                    .limit(1)
                                    .get();
    if (!owned.docs().isEmpty()) {
        Profile owner = co_await readProfile(database, owned.docs().constFirst().id(), clock);
        if (owner)
            co_return owner;
    }
    co_return profileOf(snapshot, clock);
}

SnapshotStream<Profile> ActiveStoreProfileProvider::build(ProviderRef ref)
{
    const AuthState& auth = ref.watch<AuthNotifierProvider>().value();
    if (auth.isDemoMode)
        return singleValueStream(Profile(auth.user));
    const QString uid = ref.service<ActiveStoreManager>().signedInUserId().value_or(QString());
    if (uid.isEmpty())
        return singleValueStream(Profile());
    const QString chosen = ref.watch<CurrentHotelIdProvider>().value();
    const QString storeId = chosen.isEmpty() ? uid : chosen;
    const AppDatabase& appDatabase = ref.service<AppDatabase>();
    const Database database = appDatabase.database();
    const Clock& clock = appDatabase.clock();
    return orderedTaskStream<Profile, DocumentSnapshot>(
        database.doc(QStringLiteral("users/") + storeId).snapshots(),
        // The stream may outlive the database (a snapshot's delivery still queued at exit): it
        // holds no reference that would close the database from inside Qt's own clean-up.
        [engine = std::weak_ptr<DatabaseEngine>(database.engine()), uid, storeId, &clock](DocumentSnapshot snapshot) {
            const std::shared_ptr<DatabaseEngine> open = engine.lock();
            return open ? resolve(Database(open), uid, storeId, std::move(snapshot), clock) : noProfile();
        },
        [](std::exception_ptr error) {
            qDebug().noquote() << QStringLiteral("⚠️ activeStoreProfileProvider: ") + ::errorText(error);
        });
}
