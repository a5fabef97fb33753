/*
 * Keeps the staff record and the member record of one person matching in the demo database.
 * Invitations create both under one new id, together with the counter that says where the next PIN
 * search starts. Later edits go through changePair, which reads both records in one transaction
 * and lets the given change check them and queue the writes. An edit of the member copies its
 * outcome onto the staff record, while an edit of the staff record rebuilds the member through
 * memberForStaff. A rule that fails throws inside the transaction handler instead of letting it
 * finish.
 */
#include "features/permissions/services/demo_staff_link_service.h"

#include "core/async/background.h"
#include "core/data/app_database.h"
#include "core/data/db/database.h"
#include "core/data/db/database_error.h"
#include "core/data/db/write_applier.h"
#include "core/data/demo/local_demo_database.h"
#include "core/data/demo/seed/seed_run.h"
#include "core/utils/clock.h"
#include "core/utils/pin_hash.h"
#include "domain/permissions/permission_config.h"
#include "domain/permissions/permission_panels.h"
#include "features/permissions/services/permission_center.h"
#include "features/permissions/services/store_access.h"

#include <QCoroFuture>

#include <algorithm>

namespace {

DatabaseError stateError(const char* message)
{
    return DatabaseError::state(QString::fromUtf8(message));
}

// Chef and waiter have no member role of their own and become custom; memberForStaff then supplies
// the custom role name that tells them apart.
StoreRole memberRoleFor(StaffRole role)
{
    switch (role) {
    case StaffRole::manager:
        return StoreRole::manager;
    case StaffRole::cashier:
        return StoreRole::cashier;
    case StaffRole::chef:
    case StaffRole::waiter:
        break;
    }
    return StoreRole::custom;
}

// The outcome of one PIN search. When no number is free, `pin` holds nothing and `hash` stays
// empty, so check `pin` before using the hash.
struct IssuedPin
{
    std::optional<int> pin;
    QString hash;
};

// The search and the new PIN's hash are slow by design: they run off the UI thread.
IssuedPin issuePin(int start, const QList<StaffModel>& staff)
{
    IssuedPin issued;
    issued.pin = DemoStaffLinkService::firstFreePin(start, staff);
    if (issued.pin)
        issued.hash = PinHash::hash(QString::number(*issued.pin));
    return issued;
}

DocumentReference storeDocument(const Database& db, const QString& collection, const QString& id)
{
    return db.doc(DemoSeed::SeedRun::path(collection, id));
}

// The document as an update with the fields would leave it, server times taken as `now`.
DocumentSnapshot laidOver(const DocumentSnapshot& stored, const QVariantMap& fields, Timestamp now)
{
    std::optional<QVariantMap> data = stored.data();
    // The applier changes the local copy in `data`, not the database. Callers can therefore parse
    // the outcome of an update and refuse it before the real write is queued.
    WriteApplier().applyOperation(data, WriteOperation::update(stored.reference().path(), fields), now);
    return DocumentSnapshot(stored.reference(), data);
}

}  // namespace

DemoStaffLinkService::DemoStaffLinkService(const AppDatabase& database, Clock& clock)
    : m_database(database), m_clock(clock)
{
}

// Throws when no demo database is current. inviteMember, changePair and deletePair call it before
// anything else, which keeps their reads and writes inside the demo.
Database DemoStaffLinkService::database() const
{
    if (!m_database.demoDatabase())
        throw stateError("Staff linking is available only in the local demo.");
    return Database(m_database.demoDatabase());
}

// Fixed roles translate directly, with accountant working as cashier and staff as waiter. A custom
// role is recognised by its name, trimmed and in lower case, so " Chef " is compared as "chef"; a
// missing or unknown name gives `fallback`. Callers that may hold an owner must test for it first,
// because that role throws.
StaffRole DemoStaffLinkService::staffRole(const StoreMember& member, StaffRole fallback)
{
    switch (member.role) {
    case StoreRole::owner:
        throw stateError("The demo owner cannot be PIN staff.");
    case StoreRole::manager:
        return StaffRole::manager;
    case StoreRole::cashier:
    case StoreRole::accountant:
        return StaffRole::cashier;
    case StoreRole::staff:
        return StaffRole::waiter;
    case StoreRole::custom:
        break;
    }
    const QString name = member.customRoleName.value_or(QString()).trimmed().toLower();
    for (StaffRole role : {StaffRole::chef, StaffRole::waiter, StaffRole::cashier, StaffRole::manager}) {
        if (name == enumName(role))
            return role;
    }
    return fallback;
}

StoreMember DemoStaffLinkService::memberForStaff(const StaffModel& staff, const std::optional<StoreMember>& existing)
{
    // The stored role stays only while it still translates to the staff record's role. An
    // accountant stays accountant as long as the staff role is cashier; once that becomes manager,
    // the member becomes manager too. A custom role with an unknown name falls back to staff.role
    // and so is kept. The owner test must come first, since staffRole throws for an owner.
    const bool keepsRole = existing && existing->role != StoreRole::owner
                           && staffRole(*existing, staff.role) == staff.role;

    // What the staff member may do, asked of the permission centre as an active non-owner.
    StaffModel active = staff;
    // hasStaffAction refuses an inactive record whatever is not a fixed answer. Judging an active
    // copy keeps a disabled person's rights in the member record, while the status set below still
    // reads the real flag.
    active.isActive = true;
    // Worked out once here, because the loops below ask about each action of each screen.
    const PermissionMap effective = PermissionCenter::effectiveStaffPermissions(active);
    PermissionMap allowed;
    for (const ScreenDef& screen : PermissionConfig::screens()) {
        QStringList actions;
        for (PermissionAction action : screen.actions) {
            if (PermissionCenter::hasStaffAction(action, false, screen.route, active, effective))
                actions.append(enumName(action));
        }
        // A screen with no allowed action is still entered, with an empty list, so the
        // normalization below is given the full set of configured screens.
        allowed.insert(screen.route, actions);
    }
    const PermissionMap permissions = PermissionPanels::normalizeToPanelPermissions(allowed);

    StoreMember member;
    member.uid = staff.id;
    member.email = staff.email.value_or(QString());
    member.displayName = staff.name;
    member.role = keepsRole ? existing->role : memberRoleFor(staff.role);
    if (member.role == StoreRole::custom) {
        // A kept custom role also keeps its stored name. A newly derived one, or one stored
        // without a name, takes the label of the staff role.
        member.customRoleName = keepsRole && existing->customRoleName ? *existing->customRoleName
                                                                     : enumLabel(staff.role);
    }
    member.status = staff.isActive ? MemberStatus::active : MemberStatus::disabled;
    // The rights above already have the role defaults and revocations worked in, so the member
    // gets the finished result in both maps.
    member.permissionMode = PermissionMode::customOnly;
    member.permissions = permissions;
    member.customPermissions = permissions;
    // An existing member's joining time survives rewrites; a new one takes the creation time of
    // the staff record.
    member.joinedAt = existing ? existing->joinedAt : staff.createdAt;
    // The store id also serves as the demo owner's id, which deletePair relies on when it refuses
    // to remove the owner.
    member.invitedBy = DemoSeed::storeId();
    return member;
}

// With no existing member to keep anything from, the role comes from memberRoleFor and the joining
// time from the staff record's creation.
QVariantMap DemoStaffLinkService::seededMember(const StaffModel& staff)
{
    return memberForStaff(staff).toFirestore();
}

// Stored hashes cannot be turned back into numbers, so each candidate is put to the records' own
// PIN check until one is found that nobody's PIN matches.
std::optional<int> DemoStaffLinkService::firstFreePin(int start, const QList<StaffModel>& staff)
{
    // From the counter up to the highest PIN, then on from the lowest: each four-digit number once.
    const int first = start >= kLowestPin && start <= kHighestPin ? start : kLowestPin;
    // Both ends count: 9999 - 1000 + 1 gives 9000 candidates.
    const int span = kHighestPin - kLowestPin + 1;
    // A record whose PIN has been found cannot hold another: it leaves the search.
    QList<StaffModel> unmatched = staff;
    for (int step = 0; step < span; ++step) {
        // Wraps past the top. With `first` at 9999, step 0 gives 1000 + 8999 % 9000 = 9999, and
        // step 1 gives 1000 + 9000 % 9000 = 1000.
        const int pin = kLowestPin + (first - kLowestPin + step) % span;
        const QString text = QString::number(pin);
        const auto holder = std::find_if(unmatched.cbegin(), unmatched.cend(),
                                         [&](const StaffModel& record) { return record.verifyPin(text); });
        if (holder == unmatched.cend())
            return pin;
        // If two records share a PIN, only the first match leaves the list. The number is skipped
        // all the same, and the second record merely stays in the later checks.
        unmatched.erase(holder);
    }
    return std::nullopt;
}

// Reads the staff first, then finds a PIN and writes the staff record, the member and the counter
// in one transaction. The arguments are taken by value because the coroutine goes on using them
// after it has suspended.
QCoro::Task<DemoStaffLinkService::Invitation> DemoStaffLinkService::inviteMember(std::optional<QString> customRoleName,
                                                                                 QString name, QString email)
{
    const Database db = database();
    const QString trimmedName = name.trimmed();
    const QString trimmedEmail = email.trimmed();
    if (trimmedName.isEmpty() || trimmedEmail.isEmpty())
        throw DatabaseError::argument(QStringLiteral("A demo member requires a name and email."));

    // The PINs in use are read before the transaction; the counter inside it keeps overlapping
    // invitations apart.
    const CollectionReference staffCollection = db.collection(DemoSeed::storePath() + QStringLiteral("/staff"));
    const QuerySnapshot stored = co_await staffCollection.get();
    QList<StaffModel> staff;
    for (const DocumentSnapshot& document : stored.docs()) {
        StaffModel record = *StoreAccess::recordIn(document, &StaffModel::fromFirestore, m_clock);
        // The comparison is exact, letter case included, and a record without an email never
        // matches.
        if (record.email == trimmedEmail)
            throw stateError("A demo staff member already uses this email.");
        staff.append(std::move(record));
    }

    // The id is fixed before the transaction and names the member document as well, which is what
    // makes the two a pair. A repeated run of the handler would write to the same documents.
    const DocumentReference staffDocument = staffCollection.doc();
    const DocumentReference memberDocument = storeDocument(db, QStringLiteral("members"), staffDocument.id());
    const DocumentReference counterDocument = db.doc(DemoSeed::storePath() + QStringLiteral("/demoState/staffPins"));
    const Timestamp now = m_clock.now();

    // Named handlers and tasks: g++ 12 can destroy a lambda temporary of a co_await expression
    // twice.
    const std::function<QCoro::Task<Invitation>(Transaction&)> issue = [=](Transaction& transaction) -> QCoro::Task<Invitation> {
        const DocumentSnapshot counter = co_await transaction.get(counterDocument);
        const QVariant next = counter.exists() ? counter.get(QStringLiteral("nextPin")) : QVariant();
        // A store that has issued no PIN yet has no counter and starts at kStartingPin.
        const qint64 start = next.isNull() ? kStartingPin : next.toLongLong();
        // Clamped while still 64 bits wide, so an oversized stored value cannot overflow the int.
        // After 9999 was issued the counter holds 10000; that passes the clamp, lies outside the
        // PIN range and makes firstFreePin begin again at 1000.
        const int from = int(std::clamp<qint64>(start, 0, kHighestPin + 1));
        // The worker gets its own copies of the start and the staff list, so it does not depend on
        // this coroutine's variables while it runs.
        QFuture<IssuedPin> search = runInBackground([from, staff] { return issuePin(from, staff); });
        const IssuedPin issued = co_await search;
        // Thrown before the first write is queued, so a full store is left as it was.
        if (!issued.pin)
            throw stateError("No demo staff PINs are available.");

        StoreMember member;
        member.uid = staffDocument.id();
        member.email = trimmedEmail;
        member.displayName = trimmedName;
        member.role = StoreRole::custom;
        member.customRoleName = customRoleName;
        member.status = MemberStatus::active;
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = PermissionConfig::minimalAssignedPermissions();
        // Both maps start from the same minimal rights; the staff record below takes its rights
        // from this member, so the pair agrees from the beginning.
        member.customPermissions = member.permissions;
        member.joinedAt = now;
        member.invitedBy = DemoSeed::storeId();

        StaffModel record;
        record.id = staffDocument.id();
        record.name = trimmedName;
        record.email = trimmedEmail;
        // An invitation whose custom role name matches a staff role gets that role; another name,
        // or none, gives waiter.
        record.role = staffRole(member, StaffRole::waiter);
        record.pinHash = issued.hash;
        record.isActive = true;
        record.createdAt = now;
        record.permissionMode = PermissionMode::customOnly;
        record.permissions = member.effectivePermissions();
        record.customPermissions = record.permissions;

        QVariantMap memberMap = member.toFirestore();
        memberMap.insert(QStringLiteral("staffId"), staffDocument.id());
        QVariantMap counterMap;
        // Counts on from the PIN actually issued, not from where the search began. If it starts at
        // 4131 and 4131 and 4132 are taken, 4133 is issued and 4134 stored.
        counterMap.insert(QStringLiteral("nextPin"), QVariant::fromValue<qint64>(*issued.pin + 1));
        // The three writes belong to one transaction, so a person cannot end up with only half of
        // the pair, or with a PIN the counter has not moved past.
        transaction.set(staffDocument, record.toFirestore());
        transaction.set(memberDocument, memberMap);
        transaction.set(counterDocument, counterMap);
        co_return Invitation{member, QString::number(*issued.pin)};
    };
    QCoro::Task<Invitation> run = db.runTransaction(issue);
    Invitation invitation = co_await run;
    co_return invitation;
}

// Shared frame of updateMember and writeStaff. The change is a plain function, not a coroutine: it
// gets both snapshots ready read and can only check them, queue writes or throw.
QCoro::Task<> DemoStaffLinkService::changePair(QString id, PairChange change)
{
    const Database db = database();
    const DocumentReference staffDocument = storeDocument(db, QStringLiteral("staff"), id);
    const DocumentReference memberDocument = storeDocument(db, QStringLiteral("members"), id);
    Clock& clock = m_clock;
    // Kept as a named local so that the handler and its captures live in this coroutine until the
    // awaited transaction has finished.
    const std::function<QCoro::Task<>(Transaction&)> handler = [=, &clock](Transaction& transaction) -> QCoro::Task<> {
        const DocumentSnapshot staff = co_await transaction.get(staffDocument);
        const DocumentSnapshot member = co_await transaction.get(memberDocument);
        // Both reads are done before the change can queue a write, and the time is taken afresh on
        // each run of the handler.
        change(transaction, staff, member, clock.now());
    };
    QCoro::Task<> run = db.runTransaction(handler);
    co_await run;
}

// Parses the member twice, as stored and as the fields would leave it, so the role rules are
// judged on the outcome and not on which keys `fields` happens to contain.
QCoro::Task<> DemoStaffLinkService::updateMember(QString memberId, QVariantMap fields)
{
    const Clock& clock = m_clock;
    const PairChange update = [fields, &clock](Transaction& transaction, const DocumentSnapshot& storedStaff,
                                               const DocumentSnapshot& storedMember, Timestamp now) {
        if (!storedMember.exists())
            throw stateError("Demo member does not exist.");
        const StoreMember current = *StoreAccess::recordIn(storedMember, &StoreMember::fromMap, clock);
        const StoreMember changed =
            *StoreAccess::recordIn(laidOver(storedMember, fields, now), &StoreMember::fromMap, clock);

        // Only non-owners are carried over to a staff record; for the owner the checks below look
        // at the member alone.
        if (current.role != StoreRole::owner) {
            if (changed.role == StoreRole::owner)
                throw stateError("A linked demo staff member cannot become the owner.");
            if (!storedStaff.exists())
                throw stateError("The linked demo staff record is missing.");
            const StaffModel staff = *StoreAccess::recordIn(storedStaff, &StaffModel::fromFirestore, clock);
            const QVariant rights = permissionMapToVariant(changed.effectivePermissions());
            QVariantMap staffFields;
            staffFields.insert(QStringLiteral("name"), changed.displayName);
            staffFields.insert(QStringLiteral("email"), changed.email);
            // The current staff role is the fallback, so a custom role name that matches no staff
            // role leaves it unchanged. The owner role was refused above, so staffRole cannot
            // throw here.
            staffFields.insert(QStringLiteral("role"), enumName(staffRole(changed, staff.role)));
            // The staff record knows only active or not: a member status other than active
            // switches the PIN login's record off.
            staffFields.insert(QStringLiteral("isActive"), changed.status == MemberStatus::active);
            staffFields.insert(QStringLiteral("permissions"), rights);
            staffFields.insert(QStringLiteral("customPermissions"), rights);
            // Emptied so that no earlier revocation is left standing beside the rights just
            // copied.
            staffFields.insert(QStringLiteral("revokedPermissions"), QVariantMap());
            staffFields.insert(QStringLiteral("permissionMode"), permissionModeKey(PermissionMode::customOnly));
            staffFields.insert(QStringLiteral("updatedAt"), QVariant::fromValue(now));
            transaction.update(storedStaff.reference(), staffFields);
        } else if (changed.role != StoreRole::owner || changed.status != MemberStatus::active) {
            // Reached when the stored role is owner. Other fields of the owner may change, but an
            // outcome with another role or a status other than active is refused.
            throw stateError("The demo owner must remain active with the Owner role.");
        }
        // Writes the caller's own fields, not the parsed record, and comes last so that each check
        // above has passed.
        transaction.update(storedMember.reference(), fields);
    };
    QCoro::Task<> run = changePair(memberId, update);
    co_await run;
}

// Derives the member from the staff record as the fields would leave it, then queues both writes
// together. A missing staff record is refused; a missing member is created.
QCoro::Task<> DemoStaffLinkService::writeStaff(QString staffId, QVariantMap fields)
{
    const Clock& clock = m_clock;
    const PairChange rewrite = [staffId, fields, &clock](Transaction& transaction, const DocumentSnapshot& storedStaff,
                                                         const DocumentSnapshot& storedMember, Timestamp now) {
        if (!storedStaff.exists())
            throw stateError("Demo staff does not exist.");
        QVariantMap stamped = fields;
        stamped.insert(QStringLiteral("updatedAt"), QVariant::fromValue(now));
        const StaffModel changed =
            *StoreAccess::recordIn(laidOver(storedStaff, stamped, now), &StaffModel::fromFirestore, clock);
        // Nothing when the member is missing; memberForStaff then derives the record from the
        // staff data alone.
        const std::optional<StoreMember> existing = StoreAccess::recordIn(storedMember, &StoreMember::fromMap, clock);

        QVariantMap memberMap = memberForStaff(changed, existing).toFirestore();
        // The member is set whole, not patched, so the link to the staff record has to be put in
        // again each time.
        memberMap.insert(QStringLiteral("staffId"), staffId);
        transaction.update(storedStaff.reference(), fields);
        transaction.set(storedMember.reference(), memberMap);
    };
    QCoro::Task<> run = changePair(staffId, rewrite);
    co_await run;
}

QCoro::Task<> DemoStaffLinkService::deletePair(QString id)
{
    const Database db = database();
    // Checked before the batch is built: the owner's records are under the store's own id.
    if (id == DemoSeed::storeId())
        throw stateError("The demo owner cannot be removed.");
    WriteBatch batch = db.batch();
    batch.remove(storeDocument(db, QStringLiteral("staff"), id));
    batch.remove(storeDocument(db, QStringLiteral("members"), id));
    co_await batch.commit();
}
