/*
 * Reads, checks and changes the staff records under the active store's path. The streams and the
 * PIN check turn documents into models through one helper and leave unreadable ones out. The
 * changes await the guard first and then split on the demo flag: a demo writes through the staff
 * links so that the linked member follows, a live store writes the document directly. Permission
 * and active changes share one write helper, while deletion makes the same split itself.
 */
#include "features/staff/services/staff_service.h"

#include "core/async/background.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/snapshot_records.h"
#include "core/providers/stream_values.h"
#include "domain/permissions/permission_panels.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/permissions/services/store_access.h"

#include <QCoroFuture>

#include <algorithm>
#include <stdexcept>

namespace {

// A document without data is parsed as an empty map, so the model's own reader decides what
// becomes of it.
ReadResult<StaffModel> staffOf(const DocumentSnapshot& document, const Clock& clock)
{
    return StaffModel::fromFirestore(document.id(), document.data().value_or(QVariantMap()), clock);
}

}  // namespace

StaffService::StaffService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                           const ModuleMutationGuard& guard, DemoStaffLinkService& demoLinks)
    : m_database(database), m_activeStore(activeStore), m_guard(guard), m_demoLinks(demoLinks)
{
}

QString StaffService::staffCollection() const
{
    const QString base = m_activeStore.basePath();
    // Without this an empty base would give the path "/staff", outside any store. The stream
    // methods throw it straight from the call; in the coroutines it reaches whoever awaits the
    // task.
    if (base.isEmpty())
        throw std::runtime_error("No authenticated user");
    return base + QStringLiteral("/staff");
}

SnapshotStream<QList<StaffModel>> StaffService::staffStream() const
{
    const Query query = m_database.database().collection(staffCollection()).orderBy(FieldPath(QStringLiteral("name")));
    const Clock& clock = m_database.clock();
    return mapStream<QList<StaffModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        // One record that cannot be read is dropped from the list instead of ending the stream for
        // the rest.
        return recordsOf<StaffModel>(
            snapshot, [&clock](const DocumentSnapshot& document) { return staffOf(document, clock); },
            UnreadableDocument::Skip);
    });
}

SnapshotStream<QList<StaffModel>> StaffService::activeStaffStream() const
{
    const Query query = m_database.database().collection(staffCollection()).where(
        FieldPath(QStringLiteral("isActive")), FilterOperator::IsEqualTo, true);
    const Clock& clock = m_database.clock();
    return mapStream<QList<StaffModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        QList<StaffModel> staff = recordsOf<StaffModel>(
            snapshot, [&clock](const DocumentSnapshot& document) { return staffOf(document, clock); },
            UnreadableDocument::Skip);
        // The query filters without ordering, so each snapshot is sorted here; members with the
        // same name keep their snapshot order.
        std::stable_sort(staff.begin(), staff.end(),
                         [](const StaffModel& a, const StaffModel& b) { return a.name < b.name; });
        return staff;
    });
}

QCoro::Task<std::optional<StaffModel>> StaffService::getStaff(QString staffId) const
{
    const Database database = m_database.database();
    const QString path = staffCollection() + QLatin1Char('/') + staffId;
    const DocumentSnapshot snapshot = co_await database.doc(path).get();
    co_return StoreAccess::recordIn(snapshot, &StaffModel::fromFirestore, m_database.clock());
}

QCoro::Task<std::optional<StaffModel>> StaffService::verifyEmailAndPin(QString email, QString pin) const
{
    const QString wanted = normalizedEmail(email);
    // A blank e-mail or PIN ends here without a database read. It also keeps a blank input from
    // matching a member whose stored e-mail is blank.
    if (wanted.isEmpty() || pin.isEmpty())
        co_return std::nullopt;
    const Query query = m_database.database().collection(staffCollection()).where(
        FieldPath(QStringLiteral("isActive")), FilterOperator::IsEqualTo, true);
    const QuerySnapshot snapshot = co_await query.get();
    const Clock& clock = m_database.clock();
    QList<StaffModel> candidates;
    for (StaffModel& staff : recordsOf<StaffModel>(
             snapshot, [&clock](const DocumentSnapshot& document) { return staffOf(document, clock); },
             UnreadableDocument::Skip)) {
        // The parsed model is tested for `isActive` again, after the query's own filter. The
        // optional e-mail must be checked before it is dereferenced, so the order of these
        // conditions matters.
        if (staff.isActive && staff.hasPin() && staff.email && normalizedEmail(*staff.email) == wanted)
            candidates.append(std::move(staff));
    }
    if (candidates.isEmpty())
        co_return std::nullopt;
    // The first match wins below, so the order must be fixed: if members "a1" and "b2" share an
    // e-mail and a PIN, "a1" is signed in whatever order the database returns them.
    std::sort(candidates.begin(), candidates.end(),
              [](const StaffModel& a, const StaffModel& b) { return a.id < b.id; });
    // The candidates and the PIN are captured by value, so the background work reads its own
    // copies and touches neither this service nor the coroutine's locals.
    QFuture<std::optional<StaffModel>> checking = runInBackground([candidates, pin]() -> std::optional<StaffModel> {
        for (const StaffModel& staff : candidates)
            if (staff.verifyPin(pin))
                return staff;
        return std::nullopt;
    });
    co_return co_await checking;
}

QCoro::Task<> StaffService::updatePermissionConfig(QString staffId, PermissionMap customPermissions, PermissionMode mode,
                                                   PermissionMap revokedPermissions) const
{
    // Comes before any field is built, so a refusal leaves the record as it was.
    co_await m_guard.requireAction(route, PermissionAction::update);
    const bool demo = m_database.isDemo();
    const QVariantMap custom =
        permissionMapToVariant(PermissionPanels::normalizeToPanelPermissions(customPermissions, true));
    QVariantMap fields;
    // The same map goes under both keys in a single update, so "permissions" and
    // "customPermissions" cannot drift apart here; a change to one must be made to the other.
    fields.insert(QStringLiteral("permissions"), custom);
    fields.insert(QStringLiteral("customPermissions"), custom);
    // The second argument decides whether view is joined to change actions. Outside a demo,
    // revoking only update on a panel therefore revokes view there too; in a demo view stays
    // unless it was revoked itself.
    fields.insert(QStringLiteral("revokedPermissions"),
                  permissionMapToVariant(PermissionPanels::normalizeToPanelPermissions(revokedPermissions, !demo)));
    fields.insert(QStringLiteral("permissionMode"), permissionModeKey(mode));
    // In a demo the map goes to the staff links without "updatedAt", unlike in toggleStaffActive,
    // which sets it in both cases.
    if (!demo)
        fields.insert(QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(m_database.database()));
    co_await updateStaffFields(std::move(staffId), std::move(fields));
}

QCoro::Task<> StaffService::deleteStaff(QString staffId) const
{
    co_await m_guard.requireAction(route, PermissionAction::delete_);
    if (m_database.isDemo()) {
        // `staffId` is moved from here, so the return must follow: the path below would otherwise
        // be built from an emptied id.
        co_await m_demoLinks.deletePair(std::move(staffId));
        co_return;
    }
    const DocumentReference document = m_database.database().doc(staffCollection() + QLatin1Char('/') + staffId);
    co_await document.remove();
}

QCoro::Task<> StaffService::toggleStaffActive(QString staffId, bool active) const
{
    co_await m_guard.requireAction(route, PermissionAction::update);
    // The server timestamp is a marker that the database fills in when it applies the write, so a
    // wrong device clock does not affect it.
    const QVariant now = m_database.isDemo() ? QVariant::fromValue(m_database.clock().now())
                                             : AppFieldValue::serverTimestamp(m_database.database());
    QVariantMap fields{{QStringLiteral("isActive"), active}, {QStringLiteral("updatedAt"), now}};
    co_await updateStaffFields(std::move(staffId), std::move(fields));
}

// Makes no permission check of its own; callers must have awaited the guard for update before they
// come here.
QCoro::Task<> StaffService::updateStaffFields(QString staffId, QVariantMap fields) const
{
    if (m_database.isDemo()) {
        co_await m_demoLinks.writeStaff(std::move(staffId), std::move(fields));
        co_return;
    }
    const Database database = m_database.database();
    const QString path = staffCollection() + QLatin1Char('/') + staffId;
    // An update changes the named fields and leaves the others alone, so callers pass only what
    // they mean to change. Writing the whole document instead would drop the rest, such as the
    // name and the PIN hash.
    co_await database.doc(path).update(fields);
}
