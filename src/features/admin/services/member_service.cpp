/*
 * Carries out changes of a store's members along two paths. In a demo they go to the demo staff
 * links; otherwise callForStore adds the store, asks the mutation guard and calls a cloud
 * function, whose refusals are turned into the app's own exceptions. Role, status and permission
 * changes meet in changeMember, which picks the path. Registering the owner stands apart: it reads
 * the store and member records first and calls its function directly.
 */
#include "features/admin/services/member_service.h"
#include "domain/functions/function_contract.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/services/cloud_function_helper.h"
#include "features/admin/services/member_account_error.h"
#include "domain/permissions/permission_config.h"
#include "domain/permissions/permission_panels.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/permissions/services/store_access.h"

#include <QDebug>
#include <algorithm>
#include <stdexcept>

namespace {

const QString noUser = QStringLiteral("No authenticated user");

// Turns empty text into "not given", so an unnamed role is stored as absent and not as an empty
// name.
std::optional<QString> given(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A refusal of the member functions as the app words it: rights as the guard's refusal,
// identity refusals ("auth/<code>: <text>") by their code, anything else by its text.
[[noreturn]] void rethrowRefusal(const FirebaseFunctionsException& error)
{
    const std::optional<FirebaseFunctionsException::Refusal>& refusal = error.refusal();
    // An exception without a refusal has nothing to translate and is passed on as it is.
    if (!refusal)
        throw error;
    if (refusal->status == QLatin1String("PERMISSION_DENIED"))
        throw ModulePermissionDenied(refusal->message);
    if (refusal->message.startsWith(QLatin1String("auth/"))) {
        // For "auth/weak-password: Too short" the part before the first colon loses its
        // five-character prefix and gives "weak-password"; the text is "Too short". Later colons
        // stay in the text.
        const QString code = refusal->message.section(QLatin1Char(':'), 0, 0).mid(5);
        throw MemberAccountError(code, refusal->message.section(QLatin1Char(':'), 1).trimmed());
    }
    throw std::runtime_error(refusal->message.toStdString());
}

}

// Only references are kept, so the services must outlive this object and its running tasks.
MemberService::MemberService(Services services)
    : m_database(services.database),
      m_activeStore(services.activeStore),
      m_guard(services.guard),
      m_functions(services.functions),
      m_demoLinks(services.demoLinks)
{
}

QString MemberService::requireStore() const
{
    const std::optional<QString> storeId = m_activeStore.storeId();
    // An absent and an empty store id are treated alike, so callers get a usable id or an
    // exception.
    if (!storeId || storeId->isEmpty())
        throw std::runtime_error(noUser.toStdString());
    return *storeId;
}

QCoro::Task<QVariantMap> MemberService::callForStore(CallableFunction function, QVariantMap data, PermissionAction action) const
{
    // The store is settled before the guard is asked, and the guard before the function is called,
    // so a denied action sends nothing. A "storeId" already in the data is overwritten.
    data.insert(QStringLiteral("storeId"), requireStore());
    co_await m_guard.requireAction(route, action);
    std::optional<FirebaseFunctionsException> refused;
    QVariantMap reply;
    try {
        reply = co_await m_functions.call(std::move(function), data);
    } catch (const FirebaseFunctionsException& error) {
        refused = error;
    }
    // The refusal was copied out of the handler to be translated here. rethrowRefusal does not
    // return, so a reply is handed back only when the call succeeded.
    if (refused)
        rethrowRefusal(*refused);
    co_return reply;
}

QCoro::Task<> MemberService::changeMember(QString memberId, QVariantMap fields) const
{
    // Called for its exception alone: a change without an active store fails in a demo too.
    requireStore();
    if (m_database.isDemo()) {
        co_await m_demoLinks.updateMember(std::move(memberId), std::move(fields));
        co_return;
    }
    QVariantMap data;
    data.insert(QStringLiteral("memberId"), memberId);
    // The changes travel as a nested map beside the member's id, so a caller sends just the fields
    // it wants changed.
    data.insert(QStringLiteral("fields"), fields);
    co_await callForStore(CloudFunctions::updateMember, std::move(data), PermissionAction::update);
}

QCoro::Task<> MemberService::updateRole(QString memberId, StoreRole role) const
{
    QVariantMap fields;
    fields.insert(QStringLiteral("role"), enumName(role));
    co_await changeMember(std::move(memberId), std::move(fields));
}

QCoro::Task<> MemberService::enableMember(QString memberId) const
{
    QVariantMap fields;
    fields.insert(QStringLiteral("status"), enumName(MemberStatus::active));
    co_await changeMember(std::move(memberId), std::move(fields));
}

QCoro::Task<> MemberService::disableMember(QString memberId) const
{
    QVariantMap fields;
    fields.insert(QStringLiteral("status"), enumName(MemberStatus::disabled));
    co_await changeMember(std::move(memberId), std::move(fields));
}

PermissionMap MemberService::savedCustomPermissions(const PermissionMap& map)
{
    return PermissionPanels::normalizeToPanelPermissions(map, true);
}

PermissionMap MemberService::savedRevokedPermissions(const PermissionMap& map)
{
    return PermissionPanels::normalizeToPanelPermissions(map, false);
}

QCoro::Task<> MemberService::updatePermissionConfig(QString memberId, PermissionMap customPermissions,
                                                    PermissionMode mode, PermissionMap revokedPermissions) const
{
    // One converted map is written under both "permissions" and "customPermissions", which keeps
    // the two identical.
    const QVariantMap custom = permissionMapToVariant(savedCustomPermissions(customPermissions));
    QVariantMap fields;
    fields.insert(QStringLiteral("permissions"), custom);
    fields.insert(QStringLiteral("customPermissions"), custom);
    fields.insert(QStringLiteral("revokedPermissions"), permissionMapToVariant(savedRevokedPermissions(revokedPermissions)));
    fields.insert(QStringLiteral("permissionMode"), permissionModeKey(mode));
    co_await changeMember(std::move(memberId), std::move(fields));
}

QCoro::Task<> MemberService::removeMember(QString memberId) const
{
    // As in changeMember, a missing store stops the removal before either path is chosen.
    requireStore();
    if (m_database.isDemo()) {
        co_await m_demoLinks.deletePair(std::move(memberId));
        co_return;
    }
    QVariantMap data;
    data.insert(QStringLiteral("memberId"), memberId);
    co_await callForStore(CloudFunctions::removeMember, std::move(data), PermissionAction::delete_);
}

QCoro::Task<> MemberService::ensureOwnerMember() const
{
    const std::optional<QString> uid = m_activeStore.signedInUserId();
    // These cases end quietly, before requireStore could throw, because the members page starts
    // this step each time it attaches.
    if (m_database.isDemo() || !uid || uid->isEmpty())
        co_return;
    const QString storeId = requireStore();
    const Database database = m_database.database();
    const DocumentSnapshot store = co_await database.doc(QStringLiteral("users/") + storeId).get();
    // A signed-in user who does not own the store is left alone; the members page runs this for
    // them as well.
    if (!StoreAccess::isStoreOwner(storeId, *uid, store.data()))
        co_return;
    const DocumentSnapshot record = co_await database.doc(StoreAccess::memberPath(storeId, *uid)).get();
    if (record.exists())
        co_return;
    QVariantMap data;
    data.insert(QStringLiteral("storeId"), storeId);
    // This call bypasses callForStore, so the guard is not asked and a refusal reaches the caller
    // untranslated.
    const QVariantMap reply = co_await m_functions.call(CloudFunctions::ensureOwnerMember, data);
    if (reply.value(QStringLiteral("created")).toBool())
        qDebug().noquote() << "Owner member registered in " + storeId;
}

QCoro::Task<MemberService::Invitation> MemberService::inviteMember(QString email, QString displayName, QString password,
                                                                   QString customRoleName) const
{
    if (m_database.isDemo()) {
        // The password is not used in a demo; the PIN returned with the member takes its place in
        // the result.
        const std::optional<QString> roleName = given(customRoleName);
        DemoStaffLinkService::Invitation demo =
            co_await m_demoLinks.inviteMember(roleName, std::move(displayName), std::move(email));
        co_return Invitation{std::move(demo.member), std::move(demo.pin)};
    }
    // Checked before anything is sent, as the inviter's id is also recorded in the returned
    // member.
    const std::optional<QString> inviter = m_activeStore.signedInUserId();
    if (!inviter || inviter->isEmpty())
        throw std::runtime_error(noUser.toStdString());
    QVariantMap data;
    data.insert(QStringLiteral("email"), email);
    data.insert(QStringLiteral("displayName"), displayName);
    // Optional values are left out of the request when empty, not sent as empty text.
    if (!password.isEmpty())
        data.insert(QStringLiteral("password"), password);
    if (!customRoleName.isEmpty())
        data.insert(QStringLiteral("customRoleName"), customRoleName);
    const QVariantMap reply = co_await callForStore(CloudFunctions::inviteMember, std::move(data), PermissionAction::create);

    // The result is put together here and not read back: id, email, name and status come from the
    // reply, the rest is filled in locally. The role is always custom, with the typed role name
    // beside it.
    StoreMember member;
    member.uid = reply.value(QStringLiteral("memberId")).toString();
    member.email = reply.value(QStringLiteral("email")).toString();
    member.displayName = reply.value(QStringLiteral("displayName")).toString();
    member.role = StoreRole::custom;
    member.customRoleName = given(customRoleName);
    member.status = enumFromString<MemberStatus>(reply.value(QStringLiteral("status")).toString());
    member.permissions = PermissionConfig::minimalAssignedPermissions();
    // Both maps start out equal, with the minimal permissions, and the custom-only mode goes with
    // them.
    member.customPermissions = member.permissions;
    member.permissionMode = PermissionMode::customOnly;
    // The joining time is the app clock's, not one from the reply.
    member.joinedAt = m_database.clock().now();
    member.invitedBy = inviter;
    qDebug().noquote() << "Invited member " + member.displayName + " (" + member.email + ")";
    co_return Invitation{std::move(member), std::nullopt};
}
