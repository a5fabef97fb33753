#pragma once
#include "core/data/db/snapshot_stream.h"
#include "domain/permissions/permission_map.h"
#include "domain/permissions/permission_mode.h"
#include "models/staff_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class DemoStaffLinkService;
class ModuleMutationGuard;

// The active store's PIN staff records: the live list, the reads, the e-mail and PIN check of
// the sign-in and the permission change.
class StaffService
{
public:
    static inline const QString route = QStringLiteral("/staff");

    StaffService(const AppDatabase& database, const ActiveStoreManager& activeStore, const ModuleMutationGuard& guard,
                 DemoStaffLinkService& demoLinks);

    // Every staff record by "name" as the database orders it, live.
    SnapshotStream<QList<StaffModel>> staffStream() const;
    // The records whose "isActive" is true, live, each list sorted here by name in code-unit
    // order (capitals before small letters).
    SnapshotStream<QList<StaffModel>> activeStaffStream() const;
    // None when the record does not exist; a database failure reaches the caller.
    QCoro::Task<std::optional<StaffModel>> getStaff(QString staffId) const;
    // The active member whose e-mail matches (both trimmed and lower-cased) and whose PIN hash
    // verifies; of several, the first by id. A member without a PIN never matches. The hashes
    // are checked off the UI thread.
    QCoro::Task<std::optional<StaffModel>> verifyEmailAndPin(QString email, QString pin) const;
    // Guarded by update on "/staff". The maps are merged onto panel routes, the custom one with
    // view joined to change actions; the revoked one too outside a demo (revoking a change
    // revokes seeing it), as given in a demo. During a demo the linked member follows.
    QCoro::Task<> updatePermissionConfig(QString staffId, PermissionMap customPermissions, PermissionMode mode,
                                         PermissionMap revokedPermissions) const;

    // Under delete on "/staff": the record goes, its attendance, shifts, payroll and registers
    // stay. During a demo the linked member goes with it in one batch.
    QCoro::Task<> deleteStaff(QString staffId) const;
    // Under update on "/staff": "isActive" and "updatedAt" (the server's time; the device's in
    // a demo, where the linked member follows).
    QCoro::Task<> toggleStaffActive(QString staffId, bool active) const;

    // The e-mail as sign-in compares it.
    static QString normalizedEmail(const QString& email) { return email.trimmed().toLower(); }

private:
    QString staffCollection() const;
    // Exactly these fields on an existing record; during a demo through the staff links, which
    // rewrite the linked member too.
    QCoro::Task<> updateStaffFields(QString staffId, QVariantMap fields) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
    DemoStaffLinkService& m_demoLinks;
};
