#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/services/callable_function.h"
#include "domain/permissions/store_member.h"
#include "domain/permissions/permission_action.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class CloudFunctionHelper;
class DemoStaffLinkService;
class ModuleMutationGuard;

// The store's members: live lists, and every change of a member. During a demo the changes go
// through the demo staff links, which keep each member's PIN staff record in step. Otherwise
// they are server steps: the mutation guard judges the acting principal on "/members" first
// (create to invite; update for role, status and permissions; delete to remove), then the
// cloud's member functions write, judging the caller again. The device never writes member
// records, invitations or another person's store list itself.
class MemberService
{
public:
    static inline const QString route = QStringLiteral("/members");

    struct Services
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ModuleMutationGuard& guard;
        const CloudFunctionHelper& functions;
        DemoStaffLinkService& demoLinks;
    };

    explicit MemberService(Services services);

    QCoro::Task<> updateRole(QString memberId, StoreRole role) const;
    QCoro::Task<> enableMember(QString memberId) const;
    QCoro::Task<> disableMember(QString memberId) const;
    QCoro::Task<> removeMember(QString memberId) const;
    // Both maps merged onto panel routes; the custom map gains view where a change action is
    // held, the revoked one never does, so the editor's map is what the permission centre grants.
    QCoro::Task<> updatePermissionConfig(QString memberId, PermissionMap customPermissions, PermissionMode mode,
                                         PermissionMap revokedPermissions) const;
    // Registers the signed-in owner as owner member when the store has no record of them.
    // Nothing during a demo, without a user, or when the record exists.
    QCoro::Task<> ensureOwnerMember() const;

    struct Invitation
    {
        StoreMember member;
        // A demo member's staff PIN, told once.
        std::optional<QString> demoPin;
    };
    // Empty password and role name mean none. Identity refusals arrive as MemberAccountError,
    // refusals of rights as ModulePermissionDenied.
    QCoro::Task<Invitation> inviteMember(QString email, QString displayName, QString password,
                                         QString customRoleName) const;

    // The maps as the editors save them.
    static PermissionMap savedCustomPermissions(const PermissionMap& map);
    static PermissionMap savedRevokedPermissions(const PermissionMap& map);

private:
    QString requireStore() const;
    QCoro::Task<> changeMember(QString memberId, QVariantMap fields) const;
    // Calls a member function for the active store, with its refusals in the app's terms.
    QCoro::Task<QVariantMap> callForStore(CallableFunction function, QVariantMap data, PermissionAction action) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
    const CloudFunctionHelper& m_functions;
    DemoStaffLinkService& m_demoLinks;
};
