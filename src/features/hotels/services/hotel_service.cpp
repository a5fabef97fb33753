/*
 * Keeps the signed-in user's store list: streams it with live details, asks the server to create
 * stores or change their status, and repairs the entries. A snapshot from the database goes into
 * HydrationPump, which decodes it and passes the entries to hydrateAll, where one hydrate runs per
 * entry; the finished list then goes to the channel made by hotelsStream. The repairs work on the
 * same entries, whose document id is the store's id, so one read of a path tells whether an entry
 * exists. Without a signed-in user createHotel throws, while the status change and the repairs
 * return without doing anything.
 */
#include "features/hotels/services/hotel_service.h"
#include "domain/functions/function_contract.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database.h"
#include "core/data/db/document_reference.h"
#include "core/data/db/query.h"
#include "core/data/db/snapshots.h"
#include "core/platform/identity_service.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"
#include "core/utils/store_slugs.h"
#include "features/permissions/services/store_access.h"

#include <QDebug>
#include <deque>
#include <stdexcept>

namespace {

// what() gives plain bytes; they are read as UTF-8 so that text outside ASCII reaches the log
// intact.
QString describe(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// A missing field comes back as an invalid variant and a stored null as a null one; textField
// treats both as no value.
bool absent(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// A text field of a document: nothing when absent, a failure when it holds another kind.
std::optional<QString> textField(const DocumentSnapshot& snapshot, const QString& key)
{
    const QVariant value = snapshot.get(key);
    if (absent(value))
        return std::nullopt;
    // The type is compared exactly because toString() would quietly turn a number such as 5 into
    // "5". The throw lands in the catch blocks of hydrate, which then keep the listed value.
    if (value.metaType() != QMetaType::fromType<QString>())
        throw std::runtime_error(QStringLiteral("\"%1\" is not text").arg(key).toStdString());
    return value.toString();
}

// The lenient counterpart of textField: a missing document, a missing field, another kind of value
// and an empty text give the fallback, and a wrong kind does not throw. Text of blanks alone
// counts as a value here, since nothing is trimmed.
QString textOr(const DocumentSnapshot& snapshot, const QString& key, const QString& fallback)
{
    if (!snapshot.exists())
        return fallback;
    const QVariant value = snapshot.get(key);
    if (value.metaType() == QMetaType::fromType<QString>() && !value.toString().isEmpty())
        return value.toString();
    return fallback;
}

// One entry with the live name and status of its store and the user's live role there. A read
// that fails keeps the entry's values from the failing field on.
QCoro::Task<HotelInfo> hydrate(Database database, QString uid, HotelInfo entry)
{
    // Working copies start from the stored entry, so whatever is not read successfully below stays
    // as it was listed.
    QString name = entry.name;
    HotelStatus status = entry.status;
    QString role = entry.role;
    std::optional<QString> customRoleName = entry.customRoleName;
    // The profile and the member record are read in separate try blocks, so a failed profile read
    // doesn't prevent the role from being refreshed. If "shopName" is read but "status" holds a
    // number, the new name is kept and the status stays as listed.
    try {
        const DocumentSnapshot profile = co_await database.doc(QStringLiteral("users/") + entry.id).get();
        if (profile.exists()) {
            if (const std::optional<QString> shopName = textField(profile, QStringLiteral("shopName"));
                shopName && !shopName->trimmed().isEmpty())
                name = shopName->trimmed();
            if (const std::optional<QString> stored = textField(profile, QStringLiteral("status"));
                stored && !stored->trimmed().isEmpty())
                status = EnumTraits<HotelStatus>::fromString(*stored);
        }
    } catch (const std::exception&) {
    }
    // An owner's role is taken from the entry itself, which saves the member read.
    if (!entry.isOwner()) {
        try {
            const DocumentSnapshot member =
                co_await database.doc(QStringLiteral("users/%1/members/%2").arg(entry.id, uid)).get();
            // These are set only from an existing member record. When the record is absent, the
            // listed role stays, but the custom role name is cleared below, as it is when the live
            // field is missing or blank. A custom name "Night desk" in the entry therefore
            // disappears once the member record no longer has one.
            std::optional<QString> liveRole;
            std::optional<QString> liveCustom;
            if (member.exists()) {
                liveRole = textField(member, QStringLiteral("role"));
                if (liveRole && !liveRole->trimmed().isEmpty())
                    role = liveRole->trimmed();
                liveCustom = textField(member, QStringLiteral("customRoleName"));
            }
            customRoleName = liveCustom && !liveCustom->trimmed().isEmpty()
                                 ? std::optional<QString>(liveCustom->trimmed()) : std::nullopt;
        } catch (const std::exception&) {
        }
    }
    // With nothing changed the entry goes back as it came; otherwise a copy takes the four live
    // values and keeps the remaining fields, such as the id.
    if (name == entry.name && status == entry.status && role == entry.role && customRoleName == entry.customRoleName)
        co_return entry;
    HotelInfo live = entry;
    live.name = name;
    live.status = status;
    live.role = role;
    live.customRoleName = customRoleName;
    co_return live;
}

QCoro::Task<QList<HotelInfo>> hydrateAll(Database database, QString uid, QList<HotelInfo> entries)
{
    // All reads of one snapshot at once; the list keeps the snapshot's order.
    std::vector<QCoro::Task<HotelInfo>> running;
    // A QCoro task starts running when it is created, so this loop sets off the reads of every
    // entry before the first one is awaited. The wait is then about as long as the slowest entry,
    // not the sum of them.
    running.reserve(entries.size());
    for (const HotelInfo& entry : entries)
        running.push_back(hydrate(database, uid, entry));
    QList<HotelInfo> out;
    // Awaiting in list order fixes the order of the result, whichever read finishes first. hydrate
    // catches standard exceptions from its reads, so one store that can't be read doesn't lose the
    // whole list.
    for (QCoro::Task<HotelInfo>& task : running)
        out.append(co_await std::move(task));
    co_return out;
}

// Hands snapshots on one at a time: the next waits until the one before is delivered.
class HydrationPump : public std::enable_shared_from_this<HydrationPump>
{
public:
    // The channel is held weakly because its cancel callback holds the pump; a strong reference
    // back would keep both alive in a circle. The clock is held by reference and must outlive the
    // pump.
    HydrationPump(Database database, QString uid, Clock& clock,
                  std::weak_ptr<StreamChannel<QList<HotelInfo>>> channel)
        : m_database(std::move(database)), m_uid(std::move(uid)), m_clock(clock), m_channel(std::move(channel)) {}

    // Starts run only when none is active. Hydration suspends, so two runs side by side could
    // finish in the wrong order and an older list would replace a newer one. Snapshots that arrive
    // meanwhile wait in the queue and are delivered in turn, none being dropped unless the pump is
    // stopped.
    void push(const QuerySnapshot& snapshot)
    {
        m_queue.push_back(snapshot);
        if (!m_running)
            run(shared_from_this());
    }
    // Empties the queue at once; a hydration already under way still finishes, but the flag keeps
    // its result from being delivered.
    void stop() { m_stopped = true; m_queue.clear(); }

private:
    // Takes the pump as a shared pointer, not through this, so the object stays alive while the
    // coroutine is suspended, even if the stream has let go of it.
    static QCoro::Task<> run(std::shared_ptr<HydrationPump> self)
    {
        // Set before the first suspension, so a push during hydration sees it and only queues its
        // snapshot.
        self->m_running = true;
        while (!self->m_queue.empty() && !self->m_stopped) {
            const QuerySnapshot snapshot = self->m_queue.front();
            self->m_queue.pop_front();
            QList<HotelInfo> entries;
            for (const DocumentSnapshot& doc : snapshot.docs()) {
                // An entry that can't be decoded is logged and left out, and the rest of the list
                // is still shown. A document without data is decoded as an empty map.
                ReadResult<HotelInfo> read = HotelInfo::fromFirestore(doc.id(), doc.data().value_or(QVariantMap()), self->m_clock);
                if (read)
                    entries.append(read.take());
                else
                    qDebug().noquote() << "Unreadable store list entry " + doc.id() + ": " + read.error();
            }
            QList<HotelInfo> hydrated = co_await hydrateAll(self->m_database, self->m_uid, entries);
            // Checked again because stop() may have been called while the reads were awaited.
            if (self->m_stopped)
                break;
            if (auto channel = self->m_channel.lock())
                channel->add(std::move(hydrated));
        }
        // Reached when the queue is empty or the pump is stopped; with it cleared, the next push
        // starts a new run.
        self->m_running = false;
    }

    Database m_database;
    QString m_uid;
    Clock& m_clock;
    std::weak_ptr<StreamChannel<QList<HotelInfo>>> m_channel;
    std::deque<QuerySnapshot> m_queue;
    bool m_running = false;
    bool m_stopped = false;
};

}

HotelService::HotelService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                           const IdentityService* identity, const CloudFunctionHelper& functions, Clock& clock)
    : m_database(database), m_activeStore(activeStore), m_identity(identity), m_functions(functions), m_clock(clock)
{
}

// Folds three cases into one empty result: no identity service, nobody signed in, and a user with
// an empty uid. An empty uid must not get through, since the callers build document paths from it.
std::optional<QString> HotelService::userId() const
{
    if (!m_identity)
        return std::nullopt;
    const IdentityService::MaybeUser user = m_identity->currentUser();
    if (!user || user->uid.isEmpty())
        return std::nullopt;
    return user->uid;
}

// The collection of one user's entries; adding a slash and a store id gives the path of a single
// entry.
QString HotelService::hotelsPath(const QString& uid) const
{
    return StoreAccess::storeListPath(uid);
}

QString HotelService::generateSlug(const QString& name)
{
    return storeSlug(name);
}

SnapshotStream<QList<HotelInfo>> HotelService::hotelsStream() const
{
    using Channel = std::shared_ptr<StreamChannel<QList<HotelInfo>>>;
    // The user is read once, when the stream is asked for. A later sign-in or switch of account
    // doesn't alter a stream already made; the caller has to ask for a new one.
    const std::optional<QString> uid = userId();
    if (!uid) {
        return SnapshotStream<QList<HotelInfo>>([](const Channel& channel) {
            channel->add({});
            channel->close();
        });
    }
    const Database database = m_database.database();
    // Firestore leaves documents without the ordering field out of the result, so an entry lacking
    // "createdAt" would not appear in the list. The entries written below set it for that reason.
    const Query query = database.collection(hotelsPath(*uid)).orderBy(QStringLiteral("createdAt"));
    // The callback captures the clock's address and copies of the rest, not this, so the stream
    // doesn't depend on the service object. The clock itself must outlive the stream.
    Clock* clock = &m_clock;
    return SnapshotStream<QList<HotelInfo>>([database, query, uid = *uid, clock](const Channel& channel) {
        auto pump = std::make_shared<HydrationPump>(database, uid, *clock, channel);
        std::weak_ptr<StreamChannel<QList<HotelInfo>>> weak = channel;
        StreamSubscription listening = query.snapshots().listen(
            nullptr, [pump](const QuerySnapshot& snapshot) { pump->push(snapshot); },
            [weak](std::exception_ptr error) {
                if (auto alive = weak.lock())
                    alive->addError(error);
            });
        // Cancelling ends the database listener first, so no new snapshot arrives, and then stops
        // the pump, which discards what is still queued.
        channel->setOnCancel([listening, pump]() mutable {
            listening.cancel();
            pump->stop();
        });
    });
}

// The server creates the store and its reply is turned into a HotelInfo; the list itself is not
// written here. Throws when nobody is signed in, when the call fails, or when the reply has no
// "hotel" map.
QCoro::Task<HotelInfo> HotelService::createHotel(QString name) const
{
    if (!userId())
        throw std::runtime_error("No authenticated user");
    const QVariantMap request{{QStringLiteral("name"), name}};
    const QVariantMap reply = co_await m_functions.call(CloudFunctions::createRestaurant, request);
    const QVariant hotelValue = reply.value(QStringLiteral("hotel"));
    if (hotelValue.metaType() != QMetaType::fromType<QVariantMap>())
        throw std::runtime_error("Failed to create restaurant");
    const QVariantMap hotel = hotelValue.toMap();
    // Gives a field only when it is really text, so a missing field and one of another kind both
    // lead to the defaults below.
    auto text = [&hotel](const char* key) {
        const QVariant value = hotel.value(QLatin1String(key));
        return value.metaType() == QMetaType::fromType<QString>() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    HotelInfo created;
    created.id = text("id").value_or(QString());
    // A reply without a name falls back to the requested one, and a missing slug is made from the
    // requested name too. The role defaults to owner and the status to active, while createdAt is
    // this device's time, not one from the server.
    created.name = text("name").value_or(name);
    created.slug = text("slug").value_or(generateSlug(name));
    created.role = text("role").value_or(QStringLiteral("owner"));
    created.status = text("status") ? EnumTraits<HotelStatus>::fromString(*text("status")) : HotelStatus::active;
    created.createdAt = m_clock.now();
    qDebug().noquote() << "Created new hotel via backend: " + created.name + " (id=" + created.id + ")";
    co_return created;
}

QCoro::Task<> HotelService::setHotelStatus(QString storeId, QString status) const
{
    if (!userId())
        co_return;
    // The owner's entry is not the caller's to write: the server changes every copy at once.
    const QVariantMap request{{QStringLiteral("storeId"), storeId}, {QStringLiteral("status"), status}};
    co_await m_functions.call(CloudFunctions::setHotelStatus, request);
}

// Makes sure a user with a named store of their own has an entry for it, under their own uid. An
// existing entry at most gets a new name; a new one is written only when the list is empty and the
// profile has a shop name. Exceptions from these reads and writes go to the caller.
QCoro::Task<> HotelService::ensureDefaultHotel() const
{
    const std::optional<QString> uid = userId();
    if (!uid)
        co_return;
    const Database database = m_database.database();
    const DocumentReference entryRef = database.doc(hotelsPath(*uid) + QLatin1Char('/') + *uid);
    const DocumentSnapshot entry = co_await entryRef.get();
    if (entry.exists()) {
        // The name is brought up to date only while the user's own store is active or no store is.
        // With another store active the method ends before it reads the profile.
        const std::optional<QString> active = m_activeStore.storeId();
        if (active && *active != *uid)
            co_return;
        const DocumentSnapshot profile = co_await database.doc(QStringLiteral("users/") + *uid).get();
        const QString shopName = textOr(profile, QStringLiteral("shopName"), QString());
        // Writes only when the profile has a name that differs from the entry's, which avoids a
        // write on every opening. The slug is made again in the same update so that it can't drift
        // from the name.
        if (!shopName.isEmpty() && shopName != textOr(entry, QStringLiteral("name"), QString())) {
            const QVariantMap renamed{{QStringLiteral("name"), shopName}, {QStringLiteral("slug"), generateSlug(shopName)}};
            co_await entryRef.update(renamed);
        }
        co_return;
    }
    // One document is enough to tell that the list isn't empty. A user who is already listed at
    // some other store gets no default entry.
    const QuerySnapshot any = co_await database.collection(hotelsPath(*uid)).limit(1).get();
    if (!any.isEmpty())
        co_return;
    const DocumentSnapshot profile = co_await database.doc(QStringLiteral("users/") + *uid).get();
    const QString shopName = textOr(profile, QStringLiteral("shopName"), QString());
    if (shopName.isEmpty())
        co_return;
    const QVariantMap created{{QStringLiteral("name"), shopName},
                              {QStringLiteral("slug"), generateSlug(shopName)},
                              {QStringLiteral("role"), QStringLiteral("owner")},
                              {QStringLiteral("status"), QStringLiteral("active")},
                              {QStringLiteral("createdAt"), QVariant::fromValue(m_clock.now())}};
    co_await entryRef.set(created);
    qDebug().noquote() << "Registered default hotel: " + shopName;
    // Runs only after a default entry was written to an empty list, to bring back the user's
    // further stores as well.
    co_await recoverOwnedHotels();
}

// Looks for profiles that name the user in "ownerUid" and writes an entry for each that has none.
// Existing entries are left untouched, so it can be repeated. A standard exception ends the pass
// with a warning, and entries written before it remain.
QCoro::Task<> HotelService::recoverOwnedHotels() const
{
    const std::optional<QString> uid = userId();
    if (!uid)
        co_return;
    try {
        const Database database = m_database.database();
        const QuerySnapshot owned =
            co_await database.collection(QStringLiteral("users")).where(QStringLiteral("ownerUid"), FilterOperator::IsEqualTo, *uid).get();
        for (const DocumentSnapshot& profile : owned.docs()) {
            // The user's own store is the business of ensureDefaultHotel.
            if (profile.id() == *uid)
                continue;
            const DocumentReference entryRef = database.doc(hotelsPath(*uid) + QLatin1Char('/') + profile.id());
            const DocumentSnapshot entry = co_await entryRef.get();
            if (entry.exists())
                continue;

            const QString name = textOr(profile, QStringLiteral("shopName"), QStringLiteral("Hotel"));
            const QVariant createdAt = profile.get(QStringLiteral("createdAt"));
            // The profile's creation time is kept if it is a real timestamp, so the store returns
            // to its old place in the order; otherwise the server's time is used, since the field
            // must exist. The stored status is active, but hotelsStream shows the profile's own
            // status where it has one.
            const QVariantMap recovered{{QStringLiteral("name"), name},
                                        {QStringLiteral("slug"), generateSlug(name)},
                                        {QStringLiteral("role"), QStringLiteral("owner")},
                                        {QStringLiteral("status"), QStringLiteral("active")},
                                        {QStringLiteral("createdAt"), createdAt.metaType() == QMetaType::fromType<Timestamp>()
                                                                          ? createdAt : AppFieldValue::serverTimestamp(database)}};
            co_await entryRef.set(recovered);
            qDebug().noquote() << "Recovered missing hotel entry: " + name + " (id=" + profile.id() + ")";
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ recoverOwnedHotels error (check Firestore rules/index): " + describe(error);
    }
}

QCoro::Task<> HotelService::resolvePendingInvites() const
{
    const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
    if (!user || user->uid.isEmpty() || user->email.isEmpty())
        co_return;
    // Member records are their stores' own: the server resolves the invitations addressed to
    // the account's e-mail and says what it did.
    QVariantMap reply;
    // Catches whatever is thrown, not just standard exceptions, and keeps it for errorText. A
    // failed call is only logged, so the repairs after it can go on.
    std::exception_ptr failure;
    try {
        reply = co_await m_functions.call(CloudFunctions::acceptMemberInvites);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString error = errorText(failure);
        // One call stands for both steps, so its failure is reported under each of them.
        qWarning().noquote() << "⚠️ resolvePendingInvites step 1 error: " + error;
        qWarning().noquote() << "⚠️ resolvePendingInvites step 2 error: " + error;
        co_return;
    }
    // The two steps report separately: an error in one doesn't hide the result of the other.
    // Missing keys read as 0 or an empty list and log nothing; "invites" of 2 logs two resolved
    // invitations.
    if (reply.contains(QStringLiteral("invitesError")))
        qWarning().noquote() << "⚠️ resolvePendingInvites step 1 error: " + reply.value(QStringLiteral("invitesError")).toString();
    else if (const qint64 invites = reply.value(QStringLiteral("invites")).toLongLong(); invites > 0)
        qDebug().noquote() << QStringLiteral("Resolved %1 pending invite(s)").arg(invites);
    for (const QVariant& storeId : reply.value(QStringLiteral("placeholders")).toList())
        qDebug().noquote() << "Resolved placeholder member → " + storeId.toString();
    if (reply.contains(QStringLiteral("placeholdersError")))
        qWarning().noquote() << "⚠️ resolvePendingInvites step 2 error: " + reply.value(QStringLiteral("placeholdersError")).toString();
}

// Removes list entries that no longer have anything behind them: a member's entry without a member
// record in that store, and an owner's entry whose profile is gone or doesn't name the user in
// "ownerUid". Only the list entry is deleted, not the store.
QCoro::Task<> HotelService::pruneInvalidHotels() const
{
    const std::optional<QString> uid = userId();
    if (!uid)
        co_return;
    try {
        const Database database = m_database.database();
        const QuerySnapshot entries = co_await database.collection(hotelsPath(*uid)).get();
        for (const DocumentSnapshot& entry : entries.docs()) {
            const QVariant role = entry.get(QStringLiteral("role"));
            // A role that is missing or not text counts as a member's, so the entry then depends
            // on the member record.
            const bool owner = role.metaType() == QMetaType::fromType<QString>() && role.toString() == QLatin1String("owner");
            if (!owner) {
                // A failure here goes to the outer catch and ends the pass, leaving the remaining
                // entries as they are.
                const DocumentSnapshot member =
                    co_await database.doc(QStringLiteral("users/%1/members/%2").arg(entry.id(), *uid)).get();
                if (!member.exists()) {
                    co_await entry.reference().remove();
                    qDebug().noquote() << "Pruned invalid hotel entry: " + entry.id();
                }
                continue;
            }
            // A failed read says nothing about ownership, so this entry stays and the loop moves
            // on to the next one.
            try {
                const DocumentSnapshot profile = co_await database.doc(QStringLiteral("users/") + entry.id()).get();
                if (profile.exists() && textOr(profile, QStringLiteral("ownerUid"), QString()) == *uid)
                    continue;
                co_await entry.reference().remove();
                qDebug().noquote() << "Pruned ghost owner hotel entry: " + entry.id();
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ pruneInvalidHotels error: " + describe(error);
    }
}
