/*
 * Carries a check through its statuses: starting writes it as awaitingCapture, lockCapture moves
 * it to captureLocked, and upload reserves it as uploading with the photo's digest, stores the
 * photo and waits. The status submitted is only awaited here, never written. lockCapture must come
 * before the first upload, because reserveIn accepts a new digest from captureLocked alone. Both
 * status changes run in transactions that read the check before updating it. watch and readImage
 * give the recorded checks and photos back, and demo mode is refused again at several points of
 * the photo transfers.
 */
#include "features/cleanliness/services/cleanliness_service.h"

#include "core/async/timeout_error.h"
#include "core/async/unobserved.h"
#include "core/async/with_timeout.h"
#include "core/async/completion.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/db/transaction.h"
#include "core/platform/cloud_storage.h"
#include "core/platform/identity_service.h"
#include "domain/permissions/permission_modules.h"
#include "domain/permissions/store_member.h"
#include "models/staff_model.h"

#include <QDebug>
#include <algorithm>

namespace {

const QString statusKey = QStringLiteral("status");
// Names both the document field and the custom metadata entry of the stored photo; storePhoto
// finds earlier uploads by it.
const QString hashKey = QStringLiteral("imageHash");
const QString authKey = QStringLiteral("authUid");

QString statusName(CleanlinessStatus status)
{
    return CleanlinessStatuses::name(status);
}

// Builds the error without throwing it, so each caller shows its own throw.
DatabaseError refusal(const char* message)
{
    return DatabaseError::state(QString::fromUtf8(message));
}

// Answers false instead of throwing when the check is missing, belongs to another account or has
// left awaitingCapture, so a second lock of the same check gets false. The parameters are copies
// because the coroutine still needs them after it has been suspended.
QCoro::Task<bool> lockIn(Transaction& transaction, DocumentReference check, QString authUid, QVariant serverTime)
{
    const DocumentSnapshot snapshot = co_await transaction.get(check);
    const std::optional<QVariantMap> data = snapshot.data();
    if (!data || data->value(authKey) != QVariant(authUid)
        || data->value(statusKey) != QVariant(statusName(CleanlinessStatus::awaitingCapture)))
        co_return false;
    QVariantMap change;
    change.insert(statusKey, statusName(CleanlinessStatus::captureLocked));
    change.insert(QStringLiteral("lockedAt"), serverTime);
    transaction.update(check, change);
    co_return true;
}

// Done (already confirmed with this digest) or not; refusals thrown.
QCoro::Task<bool> reserveIn(Transaction& transaction, DocumentReference check, QString authUid, PendingCapture capture,
                            QVariant serverTime)
{
    const DocumentSnapshot snapshot = co_await transaction.get(check);
    const std::optional<QVariantMap> data = snapshot.data();
    if (!data)
        throw refusal("Inspection no longer exists.");
    // Only the account written by startAs may attach a photo, whoever the staff member named in
    // the check is.
    if (data->value(authKey) != QVariant(authUid))
        throw refusal("Sign in with the account that started this check.");
    const QString digest = capture.imageHash();
    const QVariant status = data->value(statusKey);
    const bool sameDigest = data->value(hashKey) == QVariant(digest);
    // A repeat after success: true makes upload stop before it touches storage.
    if (status == QVariant(statusName(CleanlinessStatus::submitted)) && sameDigest)
        co_return true;
    // The first reservation fixes the digest, as no later step here writes it again. With photo A
    // the check becomes uploading with digest A; a retry with A passes on to the last line, while
    // photo B is refused.
    if (status == QVariant(statusName(CleanlinessStatus::captureLocked))) {
        QVariantMap change;
        change.insert(statusKey, statusName(CleanlinessStatus::uploading));
        change.insert(hashKey, digest);
        change.insert(QStringLiteral("capturedAt"), QVariant::fromValue(capture.capturedAt));
        change.insert(QStringLiteral("locationAt"), QVariant::fromValue(capture.locationAt));
        change.insert(QStringLiteral("latitude"), capture.latitude);
        change.insert(QStringLiteral("longitude"), capture.longitude);
        change.insert(QStringLiteral("accuracy"), capture.accuracy);
        change.insert(QStringLiteral("reservedAt"), serverTime);
        transaction.update(check, change);
        co_return false;
    }
    // Also stops a check still in awaitingCapture: startAs writes no digest, so none can match.
    if (!sameDigest)
        throw refusal("A different photo is already locked for this check.");
    // The same photo was reserved before but is not confirmed yet, so the upload goes on from
    // storage.
    co_return false;
}

QList<CleanlinessCheck> checksOf(const QuerySnapshot& snapshot)
{
    QList<CleanlinessCheck> checks;
    for (const DocumentSnapshot& document : snapshot.docs()) {
        // A document without data becomes an empty map, and the missing start time then leaves it
        // out.
        const QVariantMap data = document.data().value_or(QVariantMap());
        // A start the server has not timed yet is listed once it has.
        if (data.value(QStringLiteral("startedAt")).metaType() != QMetaType::fromType<Timestamp>())
            continue;
        ReadResult<CleanlinessCheck> check = CleanlinessCheck::fromDocument(document.id(), data);
        // One unreadable check fails the whole list; the listener below passes the exception on as
        // a stream error.
        if (!check)
            throw DatabaseError(DatabaseError::Kind::Internal, check.error());
        checks.append(check.take());
    }
    // Newest first; checks with equal start times keep the order of the snapshot.
    std::stable_sort(checks.begin(), checks.end(),
                     [](const CleanlinessCheck& a, const CleanlinessCheck& b) { return a.startedAt > b.startedAt; });
    return checks;
}

using ChecksChannel = StreamChannel<QList<CleanlinessCheck>>;

// Waits for the view permission and only then opens the query. The channel is held weakly so that
// this wait does not keep it alive, and the subscription is shared so that the cancel handler set
// in watch can reach it once it exists.
QCoro::Task<> listenWhenAllowed(std::weak_ptr<ChecksChannel> weak, Query query, CleanlinessService::RequireAction require,
                                std::shared_ptr<StreamSubscription> inner)
{
    std::exception_ptr refused;
    try {
        co_await require(PermissionModules::cleanliness, PermissionAction::view);
    } catch (...) {
        refused = std::current_exception();
    }
    // The stream may have been cancelled during the permission check. Its cancel handler has then
    // already run on an empty subscription, so a query opened now would have nothing left to
    // cancel it.
    const std::shared_ptr<ChecksChannel> channel = weak.lock();
    if (!channel || !channel->isActive())
        co_return;
    if (refused) {
        // watch has returned long before this, so the refusal can reach the listener only through
        // the channel.
        channel->addError(refused);
        channel->close();
        co_return;
    }
    *inner = query.snapshots().listen(
        nullptr,
        [weak](const QuerySnapshot& snapshot) {
            // The channel's cancel handler holds this subscription; a strong pointer back to the
            // channel could keep both alive for good.
            const std::shared_ptr<ChecksChannel> alive = weak.lock();
            if (!alive)
                return;
            try {
                alive->add(checksOf(snapshot));
            } catch (...) {
                alive->addError(std::current_exception());
            }
        },
        [weak](std::exception_ptr error) {
            if (const std::shared_ptr<ChecksChannel> alive = weak.lock())
                alive->addError(error);
        });
}

}  // namespace

// The database and clock are held as references and the storage as a bare pointer, so they must
// outlive this service.
CleanlinessService::CleanlinessService(Services services, QString storeId, QString authUid)
    : m_services(std::move(services)), m_storeId(std::move(storeId)), m_authUid(std::move(authUid))
{
}

Database CleanlinessService::database() const
{
    // Chosen anew on each call, so it follows a change into or out of the demo.
    return m_services.database.isDemo() ? m_services.database.database() : m_services.database.cloudDatabase();
}

CollectionReference CleanlinessService::checks() const
{
    // Store "s1" gives "users/s1/cleanliness_checks".
    return database().collection(QStringLiteral("users/") + m_storeId + QStringLiteral("/cleanliness_checks"));
}

CloudStorage& CleanlinessService::storage() const
{
    // Starting and locking a check never come here, so they work without storage.
    if (!m_services.storage)
        throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("Cloud storage is not available."));
    return *m_services.storage;
}

QString CleanlinessService::adminName(const IdentityUser& user)
{
    if (!user.displayName.isEmpty())
        return user.displayName;
    if (!user.email.isEmpty())
        return user.email;
    return QStringLiteral("Admin");
}

QString CleanlinessService::checkedArea(const QString& area)
{
    // Trimmed before it is measured, so blanks alone count as empty and outer blanks do not use up
    // the limit: 100 characters between spaces pass, 101 do not. QString counts UTF-16 units, so
    // an emoji may take two.
    const QString trimmed = area.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 100)
        throw DatabaseError::argument(QStringLiteral("Enter an area or room name of 1-100 characters."));
    return trimmed;
}

// The staff member and area are taken by value to outlive a suspension. As this is a coroutine, a
// refusal reaches the caller when the task is awaited.
QCoro::Task<QString> CleanlinessService::start(StaffModel staff, QString area) const
{
    if (!staff.isActive)
        throw refusal("This staff account is inactive.");
    co_return co_await startAs(staff.id, staff.name, QStringLiteral("pin"), std::move(area));
}

QCoro::Task<QString> CleanlinessService::startForAdmin(IdentityUser user, QString area) const
{
    // startAs records the service's own account as authUid; another user here would leave staffId
    // and authUid naming different people.
    if (user.uid != m_authUid)
        throw refusal("Sign in with the account that is capturing this photo.");
    co_return co_await startAs(user.uid, adminName(user), QStringLiteral("admin"), std::move(area));
}

QCoro::Task<QString> CleanlinessService::startForMember(StoreMember member, QString area) const
{
    // An owner is refused even when active and signed in with the right account.
    if (member.uid != m_authUid || member.role == StoreRole::owner || member.status != MemberStatus::active)
        throw refusal("An active staff account is required to capture photos.");
    co_return co_await startAs(member.uid, member.displayName, QStringLiteral("member"), std::move(area));
}

// Shared end of the three ways to start, which differ in whose id, name and contributor type they
// pass. Nothing is written until both the permission and the area have been accepted.
QCoro::Task<QString> CleanlinessService::startAs(QString staffId, QString staffName, QString contributorType,
                                                 QString area) const
{
    co_await m_services.requireAction(PermissionModules::cleanliness, PermissionAction::create);
    const QString trimmed = checkedArea(area);
    // A new document on every call, so repeating a start makes a second check rather than resuming
    // the first.
    const DocumentReference check = checks().doc();
    QVariantMap data;
    data.insert(QStringLiteral("staffId"), staffId);
    data.insert(QStringLiteral("staffName"), staffName);
    data.insert(QStringLiteral("contributorType"), contributorType);
    data.insert(authKey, m_authUid);
    data.insert(QStringLiteral("area"), trimmed);
    data.insert(statusKey, statusName(CleanlinessStatus::awaitingCapture));
    // Until the server fills this in, checksOf keeps the check out of the list.
    data.insert(QStringLiteral("startedAt"), AppFieldValue::serverTimestamp(database()));
    // A time-out does not tell whether the write arrived.
    co_await withTimeout(check.set(data), startLimit, m_services.clock);
    co_return check.id();
}

QCoro::Task<> CleanlinessService::lockCapture(QString checkId) const
{
    co_await m_services.requireAction(PermissionModules::cleanliness, PermissionAction::create);
    const Database db = database();
    const DocumentReference check = checks().doc(checkId);
    // Copied to a local so that the lambda captures values and not this, which a transaction still
    // running after the time-out might outlive.
    const QString authUid = m_authUid;
    const QVariant serverTime = AppFieldValue::serverTimestamp(db);
    // Only forwards to lockIn. Were the lambda itself a coroutine, it would read its captures
    // through the closure after suspending; lockIn keeps its own copies.
    const std::function<QCoro::Task<bool>(Transaction&)> lock = [check, authUid, serverTime](Transaction& transaction) {
        return lockIn(transaction, check, authUid, serverTime);
    };
    const bool locked = co_await withTimeout(db.runTransaction<bool>(lock), lockLimit, m_services.clock);
    if (!locked)
        throw refusal("This capture is already locked or unavailable.");
}

// Asks for no permission itself; upload does so before calling it.
QCoro::Task<bool> CleanlinessService::reserve(QString checkId, PendingCapture capture) const
{
    const Database db = database();
    const DocumentReference check = checks().doc(checkId);
    const QString authUid = m_authUid;
    const QVariant serverTime = AppFieldValue::serverTimestamp(db);
    const std::function<QCoro::Task<bool>(Transaction&)> reservation =
        [check, authUid, capture, serverTime](Transaction& transaction) {
            return reserveIn(transaction, check, authUid, capture, serverTime);
        };
    const bool done = co_await withTimeout(db.runTransaction<bool>(reservation), reserveLimit, m_services.clock);
    co_return done;
}

// Reserve, store, then wait for the confirmation. A retry with the same capture passes through the
// same steps, each of which recognises what an earlier attempt finished.
QCoro::Task<> CleanlinessService::upload(QString checkId, PendingCapture capture) const
{
    const QString action = QStringLiteral("Cleanliness evidence uploads");
    m_services.database.requireLive(action);
    co_await m_services.requireAction(PermissionModules::cleanliness, PermissionAction::create);
    // Asked again because the app may have entered a demo while the permission was awaited.
    m_services.database.requireLive(action);
    const bool alreadyConfirmed = co_await reserve(checkId, capture);
    if (alreadyConfirmed)
        co_return;
    // C++ allows no co_await inside a catch handler, so the error is kept and examined after it.
    std::exception_ptr failed;
    try {
        co_await storePhoto(checkId, capture);
    } catch (const StorageError& error) {
        // Only this code is open to a second look; other storage errors end the upload at once.
        if (error.code() != QLatin1String("unauthorized"))
            throw;
        failed = std::current_exception();
    }
    if (failed) {
        // The storage error is dropped only if the server shows this very photo as submitted for
        // this account; otherwise the caller gets the original error.
        const bool confirmed = co_await confirmedOnServer(checkId, capture.imageHash());
        if (!confirmed)
            std::rethrow_exception(failed);

        qInfo().noquote() << "Cleanliness Storage authorization error reconciled with server-confirmed matching evidence.";
    }
    m_services.database.requireLive(action);
    co_await confirmation(checkId);
}

QCoro::Task<> CleanlinessService::storePhoto(QString checkId, PendingCapture capture) const
{
    const QString path = imageRef(checkId);
    const QString digest = capture.imageHash();
    // Stays empty when storage answers object-not-found, the normal case on a first attempt.
    std::optional<StorageMetadata> stored;
    try {
        stored = co_await withTimeout(storage().getMetadata(path), metadataLimit, m_services.clock);
    } catch (const StorageError& error) {
        if (error.code() != QLatin1String("object-not-found"))
            throw;
    }
    if (stored) {
        // A photo already stored is never overwritten: the same digest means an earlier attempt
        // got through and nothing is sent again, another digest is refused.
        if (stored->customMetadata.value(hashKey).toString() != digest)
            throw refusal("Stored photo does not match the locked capture.");
        co_return;
    }
    m_services.database.requireLive(QStringLiteral("Cleanliness evidence uploads"));
    StorageMetadata metadata;
    metadata.contentType = QStringLiteral("image/jpeg");
    // Stored with the photo so that a later attempt can make the comparison above.
    metadata.customMetadata.insert(hashKey, digest);
    co_await withTimeout(storage().putData(path, capture.bytes, metadata), putLimit, m_services.clock);
}

QCoro::Task<bool> CleanlinessService::confirmedOnServer(QString checkId, QString digest) const
{
    // Read from the server because a cached copy could be out of date. A missing document gives an
    // empty map and so false.
    const DocumentSnapshot snapshot =
        co_await withTimeout(checks().doc(checkId).get(Source::Server), serverReadLimit, m_services.clock);
    const QVariantMap data = snapshot.data().value_or(QVariantMap());
    co_return data.value(statusKey) == QVariant(statusName(CleanlinessStatus::submitted))
        && data.value(authKey) == QVariant(m_authUid) && data.value(hashKey) == QVariant(digest);
}

QCoro::Task<> CleanlinessService::confirmation(QString checkId) const
{
    // The handlers capture copies, which act on the same completion as the one awaited below.
    Completion submitted;
    StreamSubscription listening = checks().doc(checkId).snapshots().listen(
        nullptr,
        [submitted](const DocumentSnapshot& snapshot) mutable {
            if (snapshot.data().value_or(QVariantMap()).value(statusKey) == QVariant(statusName(CleanlinessStatus::submitted)))
                submitted.finish();
        },
        [submitted](std::exception_ptr error) mutable { submitted.fail(error); });
    // Kept until the listener has been cancelled, which has to happen on success and failure
    // alike.
    std::exception_ptr failed;
    try {
        co_await withTimeout(submitted.wait(), confirmationLimit, m_services.clock);
    } catch (...) {
        failed = std::current_exception();
    }
    listening.cancel();
    // Lets the wait the time-out left behind end.
    submitted.finish();
    if (failed)
        std::rethrow_exception(failed);
}

// Returns at once; the permission is checked when someone listens. The stream captures the query
// and the permission function, not this service.
SnapshotStream<QList<CleanlinessCheck>> CleanlinessService::watch(std::optional<QString> staffId) const
{
    Query query = checks();
    if (staffId)
        query = query.where(FieldPath(QStringLiteral("staffId")), FilterOperator::IsEqualTo, *staffId);
    const RequireAction require = m_services.requireAction;
    return SnapshotStream<QList<CleanlinessCheck>>([query, require](const std::shared_ptr<ChecksChannel>& channel) {
        auto inner = std::make_shared<StreamSubscription>();
        // Set before the permission check starts, so a cancel during it is already handled.
        channel->setOnCancel([inner] { inner->cancel(); });
        startUnobserved(listenWhenAllowed(channel, query, require, inner));
    });
}

QCoro::Task<QByteArray> CleanlinessService::readImage(QString checkId) const
{
    const QString action = QStringLiteral("Cleanliness evidence downloads");
    m_services.database.requireLive(action);
    co_await m_services.requireAction(PermissionModules::cleanliness, PermissionAction::view);
    // The size limit is passed to storage, but unlike the upload steps this read has no time
    // limit.
    const QByteArray bytes = co_await storage().getData(imageRef(checkId), maxPhotoBytes);
    if (bytes.isEmpty())
        throw refusal("Photo could not be loaded.");
    // Drops a photo that arrives after the app has entered a demo.
    m_services.database.requireLive(action);
    co_return bytes;
}

QString CleanlinessService::imageRef(const QString& checkId) const
{
    // Checked for each path, so storePhoto and readImage cannot address cloud storage from a demo.
    m_services.database.requireLive(QStringLiteral("Cleanliness evidence storage access"));
    return QStringLiteral("cleanlinessEvidence/") + m_storeId + QLatin1Char('/') + checkId + QStringLiteral("/photo.jpg");
}
