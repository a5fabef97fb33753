/*
 * Signs staff in by e-mail and PIN and stores new PINs, keeping the hash and the failed attempts
 * in a separate document per staff member. verifyStaffPin checks the caller's rights and runs
 * attemptSignIn for up to five rounds. Each round reads the matching records, skips the locked
 * ones, compares the PIN through runInBackground and commits what changed. The commit's judge
 * checks the rights and the document versions again and throws ReadAgain if a document moved,
 * which starts the next round. setStaffPin hashes first and then commits, with its checks in the
 * judge as well. PINs still held by the staff record are accepted and are moved out by a good
 * sign-in or a new PIN.
 */
#include "functions/staff/staff_pin_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "functions/function_registry.h"
#include "functions/members/store_standing.h"
#include "store/remote_store.h"

#include "core/async/background.h"
#include "core/data/db/field_transform.h"
#include "core/utils/clock.h"
#include "core/utils/pin_hash.h"
#include "domain/functions/function_contract.h"
#include "domain/permissions/permission_modules.h"
#include "domain/staff/staff_pin_lock.h"

#include <QCoroFuture>
#include <QDebug>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Used on both documents: the staffPins document, and an older staff record that holds its own
// hash. The clear PIN below is read from the staff record only.
const QString hashField = QStringLiteral("pinHash");
const QString legacyField = QStringLiteral("pin");
const QString failuresField = QStringLiteral("failures");
const QString lockedUntilField = QStringLiteral("lockedUntil");

QString staffFolder(const QString& storeId)
{
    return QStringLiteral("users/%1/staff").arg(storeId);
}

// The PIN document has the same id as its staff record, so either path can be built from the
// other.
QString pinPath(const QString& storeId, const QString& staffId)
{
    return QStringLiteral("users/%1/staffPins/%2").arg(storeId, staffId);
}

QVariant fieldTransform(FieldTransform::Kind kind)
{
    return QVariant::fromValue(FieldTransform{kind, {}});
}

// A missing field and one of another type both read as empty, so a PIN stored as a number counts
// as no PIN.
QString textField(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// A staff record a sign-in may match, with what its PIN is checked against: the hash kept for
// it, or what an older record holds itself (a hash, or the PIN in clear), moved out at its
// first good sign-in.
struct PinCandidate
{
    StoredDocument staff;
    // Empty when the staff member has no staffPins document yet.
    std::optional<StoredDocument> pins;
    QString hash;
    QString legacyPin;
    int failures = 0;
    std::optional<Timestamp> lockedUntil;

    QString staffId() const { return staff.path.section(QLatin1Char('/'), -1); }
    // Looks at the presence of the fields, not their content, so an empty or mistyped leftover is
    // also cleared out at a good sign-in.
    bool holdsPinItself() const
    {
        return staff.data.contains(hashField) || staff.data.contains(legacyField);
    }
    // The end itself is no longer locked, so a locked candidate has at least one microsecond left.
    bool lockedAt(const Timestamp& now) const { return lockedUntil && now < *lockedUntil; }
};

// Joins a staff record with its PIN document. The result is empty when neither holds anything to
// check against, and such a record is then neither matched nor charged with a failure.
std::optional<PinCandidate> candidateOf(StoredDocument staff, std::optional<StoredDocument> pins)
{
    PinCandidate candidate{std::move(staff), std::move(pins)};
    if (candidate.pins) {
        // Counts and lock come from here even when the document has no hash, which is the state
        // after wrong attempts on an older record.
        const QVariantMap& kept = candidate.pins->data;
        candidate.hash = textField(kept, hashField);
        candidate.failures = kept.value(failuresField).toInt();
        const QVariant until = kept.value(lockedUntilField);
        if (until.metaType() == QMetaType::fromType<Timestamp>())
            candidate.lockedUntil = until.value<Timestamp>();
    }
    // The staff record is consulted only when the PIN document gives no hash, so a leftover PIN on
    // the record cannot override a newer one.
    if (candidate.hash.isEmpty()) {
        candidate.hash = textField(candidate.staff.data, hashField);
        candidate.legacyPin = textField(candidate.staff.data, legacyField);
    }
    if (candidate.hash.isEmpty() && candidate.legacyPin.isEmpty())
        return std::nullopt;
    return candidate;
}

// The attempt counts and the hash as they are to be kept after this attempt.
QVariantMap pinsRecord(const QString& hash, int failures, std::optional<Timestamp> lockedUntil)
{
    // An empty hash or an absent lock is left out of the record rather than written as an empty
    // value. The server fills in updatedAt at the commit.
    QVariantMap record{{failuresField, failures}, {QStringLiteral("updatedAt"), fieldTransform(FieldTransform::Kind::ServerTimestamp)}};
    if (!hash.isEmpty())
        record.insert(hashField, hash);
    if (lockedUntil)
        record.insert(lockedUntilField, QVariant::fromValue(*lockedUntil));
    return record;
}

// The PIN fields of an older record, gone from it.
WriteOperation withoutOwnPin(const PinCandidate& candidate)
{
    // Deletes both fields whichever of them the record holds, so that a hash and a clear PIN do
    // not outlive the move separately.
    const QVariant gone = fieldTransform(FieldTransform::Kind::Delete);
    return WriteOperation::update(candidate.staff.path, {{hashField, gone}, {legacyField, gone}});
}

// A document read for an attempt changed before the attempt was kept: it is judged again.
struct ReadAgain
{
};

// A refused sign-in is an ordinary reply with a null staffId. Exceptions are left for missing
// rights, bad input and records that keep changing.
QJsonObject refusal(const QString& message)
{
    return QJsonObject{{"staffId", QJsonValue::Null}, {"error", message}};
}

// One attempt on what the store holds now; none when what it read changed before it was kept.
QCoro::Task<std::optional<QJsonObject>> attemptSignIn(FunctionAuthority& authority, QString uid, QString storeId,
                                                       QString email, QString pin)
{
    QuerySpec active;
    active.path = staffFolder(storeId);
    active.filters.append({FieldPath(QStringLiteral("isActive")), FilterOperator::IsEqualTo, true});
    QList<StoredDocument> matching = co_await authority.store.runQuery(active);
    // The stored address is trimmed and lowercased here because it may have been saved in any
    // form; the email argument arrives already normalized from verifyStaffPin.
    matching.removeIf([&](const StoredDocument& staff) {
        return textField(staff.data, QStringLiteral("email")).trimmed().toLower() != email;
    });
    // A fixed order matters when several records share the e-mail: the first one that matches the
    // PIN is signed in, and the first open one supplies the message after a wrong PIN.
    std::sort(matching.begin(), matching.end(),
              [](const StoredDocument& a, const StoredDocument& b) { return a.path < b.path; });
    // An unknown e-mail leaves nothing behind.
    if (matching.isEmpty())
        co_return refusal(StaffPinLock::invalidMessage);

    QStringList pinPaths;
    for (const StoredDocument& staff : matching)
        pinPaths.append(pinPath(storeId, staff.path.section(QLatin1Char('/'), -1)));
    // The answers are paired with the staff records by index, so pinPaths must keep the order of
    // matching.
    const QList<std::optional<StoredDocument>> kept = co_await authority.store.getDocuments(pinPaths);
    QList<PinCandidate> candidates;
    for (qsizetype i = 0; i < matching.size(); ++i) {
        if (std::optional<PinCandidate> candidate = candidateOf(matching.at(i), kept.at(i)))
            candidates.append(std::move(*candidate));
    }
    if (candidates.isEmpty())
        co_return refusal(StaffPinLock::invalidMessage);

    // One reading of the clock serves the whole round, so the lock test, the remaining time and
    // any new lock agree with each other.
    const Timestamp now = authority.clock.now();
    QList<PinCandidate> open;
    std::optional<qint64> soonestEnd;
    for (const PinCandidate& candidate : candidates) {
        // A locked record is neither compared nor counted, so even its right PIN is not accepted
        // until the lock ends. Other open records of the same e-mail still take part.
        if (!candidate.lockedAt(now)) {
            open.append(candidate);
        } else {
            const qint64 end = candidate.lockedUntil->microsecondsSinceEpoch();
            soonestEnd = soonestEnd ? std::min(*soonestEnd, end) : end;
        }
    }
    if (open.isEmpty()) {
        // With all records locked, the message names the earliest end. Microseconds are rounded up
        // to milliseconds: 1500 left gives (1500 + 999) / 1000 = 2, so the wait is not understated
        // and does not become zero.
        const qint64 remainingMicros = *soonestEnd - now.microsecondsSinceEpoch();
        co_return refusal(StaffPinLock::message(std::chrono::milliseconds((remainingMicros + 999) / 1000)));
    }

    // The background work gets its own copy of the hashes and PINs and holds no reference into
    // this coroutine's lists. The indexes stay those of open.
    QList<std::pair<QString, QString>> materials;
    for (const PinCandidate& candidate : open)
        materials.append({candidate.hash, candidate.legacyPin});
    // Returns the index of the first match, or -1. The clear PIN is compared only where there is
    // no hash.
    const auto checking = [materials, pin]() -> qsizetype {
        for (qsizetype i = 0; i < materials.size(); ++i) {
            const bool matches = materials.at(i).first.isEmpty() ? PinHash::matchesLegacyPin(materials.at(i).second, pin)
                                                                 : PinHash::verify(materials.at(i).first, pin);
            if (matches)
                return i;
        }
        return -1;
    };
    const qsizetype matched = co_await runInBackground(checking);

    CommitRequest request;
    QJsonObject reply;
    if (matched >= 0) {
        const PinCandidate& found = open.at(matched);
        QString hash = found.hash;
        // Only a clear PIN matched, so the hash to keep from now on is made here.
        if (hash.isEmpty()) {
            const auto hashing = [pin] { return PinHash::hash(pin); };
            hash = co_await runInBackground(hashing);
        }
        // Writes only when there are failures or a lock to clear or a PIN to move. A good sign-in
        // on a record already in order has nothing to write.
        if (found.failures != 0 || found.lockedUntil || found.holdsPinItself() || !found.pins)
            request.writes.append(WriteOperation::set(pinPath(storeId, found.staffId()), pinsRecord(hash, 0, std::nullopt), {}));
        // Goes into the same commit as the new PIN document, so the PIN cannot be deleted from one
        // place without being stored in the other.
        if (found.holdsPinItself())
            request.writes.append(withoutOwnPin(found));
        reply = QJsonObject{{"staffId", found.staffId()}, {"error", QJsonValue::Null}};
    } else {
        bool locked = false;
        std::chrono::milliseconds lock(0);
        // It is unknown which of several records was meant, so the wrong PIN counts against each
        // open one.
        for (const PinCandidate& candidate : open) {
            const int failures = candidate.failures + 1;
            // The lock depends on the count including this attempt. It comes in milliseconds and
            // is added in microseconds: a lock of 2000 ms moves the end 2,000,000 microseconds
            // past now.
            const std::chrono::milliseconds lockNow = StaffPinLock::lockFor(failures);
            std::optional<Timestamp> until;
            if (lockNow.count() > 0)
                until = Timestamp::fromMicroseconds(now.microsecondsSinceEpoch() + lockNow.count() * 1000);
            // Takes the hash from the PIN document alone, not candidate.hash, which may come from
            // the staff record. A wrong PIN therefore moves nothing, and the older record keeps
            // its PIN until a good sign-in.
            const QString keptHash = candidate.pins ? textField(candidate.pins->data, hashField) : QString();
            request.writes.append(
                WriteOperation::set(pinPath(storeId, candidate.staffId()), pinsRecord(keptHash, failures, until), {}));
            // Compares addresses, so this picks the first element itself and not an equal one. The
            // loop must go on iterating by reference.
            if (&candidate == &open.first()) {
                locked = lockNow.count() > 0;
                lock = lockNow;
            }
        }
        reply = refusal(locked ? StaffPinLock::message(lock) : StaffPinLock::invalidMessage);
        qInfo().noquote() << "🛡️ A wrong staff PIN for a record of" << storeId;
    }
    // Reached without writes only after a good sign-in with nothing to clear or move.
    if (request.writes.isEmpty())
        co_return reply;

    // Kept only if the caller still may and nothing read changed meanwhile, so two tills'
    // guesses are counted one after the other.
    QStringList reads = StoreStanding::paths(uid, storeId);
    // The judge receives the documents in the order of reads: first those for the caller's
    // standing, then a staff record and a PIN document for each open candidate.
    const qsizetype standingReads = reads.size();
    QList<qint64> versions;
    for (const PinCandidate& candidate : open) {
        reads.append(candidate.staff.path);
        versions.append(candidate.staff.version);
        reads.append(pinPath(storeId, candidate.staffId()));
        // Version 0 stands for a document that did not exist, so one created in the meantime is
        // noticed too.
        versions.append(candidate.pins ? candidate.pins->version : 0);
    }
    // With two open candidates, versions holds staff, PIN, staff, PIN, and entry i belongs to the
    // read at standingReads + i. The two lists must be filled in step.
    const RemoteStore::CommitJudge judge = [uid, storeId, standingReads, versions](
                                               const QList<std::optional<StoredDocument>>& read, CommitRequest&) {
        // The rights are checked a second time because they may have been withdrawn while the PIN
        // was being hashed.
        StoreStanding::of(uid, storeId, read.mid(0, standingReads)).requireAction(PermissionModules::staff, PermissionAction::view);
        for (qsizetype i = 0; i < versions.size(); ++i) {
            const std::optional<StoredDocument>& now = read.at(standingReads + i);
            if ((now ? now->version : 0) != versions.at(i))
                throw ReadAgain{};
        }
    };
    try {
        co_await authority.store.commitJudged(std::move(request), std::move(reads), judge);
    } catch (const ReadAgain&) {
        // The prepared reply is dropped, since it rests on outdated counts. Other errors from the
        // commit pass on to the caller.
        co_return std::nullopt;
    }
    co_return reply;
}

// Rights are checked before the e-mail and PIN are looked at, so a caller without them learns
// nothing from the reply. A blank e-mail or an empty PIN gets the same refusal as a wrong one and
// is not counted.
QCoro::Task<QJsonValue> verifyStaffPin(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const StoreStanding standing = co_await StoreStanding::read(authority.store, uid, storeId);
    standing.requireAction(PermissionModules::staff, PermissionAction::view);
    const QString email = FunctionInput::text(data, "email").trimmed().toLower();
    const QString pin = FunctionInput::text(data, "pin");
    if (email.isEmpty() || pin.isEmpty())
        co_return refusal(StaffPinLock::invalidMessage);
    // Each round starts from fresh reads. The limit keeps a record under constant change from
    // holding the call forever.
    for (int round = 0; round < 5; ++round) {
        const std::optional<QJsonObject> reply = co_await attemptSignIn(authority, uid, storeId, email, pin);
        if (reply)
            co_return *reply;

    }
    throw FunctionError(QStringLiteral("ABORTED"), QStringLiteral("The staff record kept changing. Please try again."));
}

// The caller's right to do this is judged only inside the commit, together with the existence of
// the staff record, so both hold at the moment of writing.
QCoro::Task<QJsonValue> setStaffPin(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const QString staffId = FunctionInput::documentId(data, "staffId");
    const QString pin = FunctionInput::text(data, "pin");
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(pin).hasMatch())
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A PIN is four digits."));
    // Hashing is done before the commit, so the judge has only quick checks to make.
    const auto hashing = [pin] { return PinHash::hash(pin); };
    const QString hash = co_await runInBackground(hashing);

    const QString staffPath = staffFolder(storeId) + QLatin1Char('/') + staffId;
    QStringList reads = StoreStanding::paths(uid, storeId);
    const qsizetype standingReads = reads.size();
    reads.append(staffPath);
    CommitRequest request;
    // The new record starts at zero failures and carries no lock.
    request.writes = {WriteOperation::set(pinPath(storeId, staffId), pinsRecord(hash, 0, std::nullopt), {})};
    const RemoteStore::CommitJudge judge = [uid, storeId, standingReads](
                                               const QList<std::optional<StoredDocument>>& read, CommitRequest& commit) {
        // Setting a PIN needs the update right, whereas checking one needs only view.
        StoreStanding::of(uid, storeId, read.mid(0, standingReads)).requireAction(PermissionModules::staff, PermissionAction::update);
        // The staff record was appended right after the standing documents. If it is gone, the
        // throw keeps a PIN from being stored for nobody.
        const std::optional<StoredDocument>& staff = read.at(standingReads);
        if (!staff)
            throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("Staff member not found."));
        QVariantMap changed{{QStringLiteral("updatedAt"), fieldTransform(FieldTransform::Kind::ServerTimestamp)}};
        // Whether there are old PIN fields to delete is known only from the record read for this
        // commit, which is why this write is added here and not before.
        if (staff->data.contains(hashField) || staff->data.contains(legacyField)) {
            changed.insert(hashField, fieldTransform(FieldTransform::Kind::Delete));
            changed.insert(legacyField, fieldTransform(FieldTransform::Kind::Delete));
        }
        commit.writes.append(WriteOperation::update(staff->path, changed));
    };
    co_await authority.store.commitJudged(std::move(request), std::move(reads), judge);
    co_return QJsonObject{{"success", true}};
}

}  // namespace

void addStaffPinFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::verifyStaffPin, verifyStaffPin);
    registry.add(CloudFunctions::setStaffPin, setStaffPin);
}
