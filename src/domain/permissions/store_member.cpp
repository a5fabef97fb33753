/*
 * Converts a store member between its document and the typed record, and answers what the member
 * may do. Reading takes the three permission maps first and the plain fields after them; writing
 * mirrors this through one DocumentWriter. The rights are not stored but worked out on each call
 * by PermissionPolicy from the role, the mode and the three maps.
 */
#include "domain/permissions/store_member.h"

#include "domain/permissions/permission_panels.h"
#include "domain/permissions/permission_policy.h"
#include "domain/permissions/stored_permission_map.h"
#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

ReadResult<StoreMember> StoreMember::fromMap(const QString& id, const QVariantMap& data,
                                             const Clock& clock)
{
    // All three reads share this text, and the helper fills it only while it is empty, so the
    // first bad map is the one reported.
    QString mapError;
    StoreMember member;
    member.uid = id;
    member.permissions = readStoredPermissionMap(data, QStringLiteral("permissions"), &mapError);
    member.customPermissions =
        readStoredPermissionMap(data, QStringLiteral("customPermissions"), &mapError);
    member.revokedPermissions =
        readStoredPermissionMap(data, QStringLiteral("revokedPermissions"), &mapError);
    // The check is needed because a failed map also comes back as nullopt; going on would treat a
    // damaged map as one that was never set.
    if (!mapError.isEmpty())
        return ReadResult<StoreMember>::failure(mapError);
    DocumentReader reader(data, clock);
    member.email = reader.text(QStringLiteral("email"));
    member.displayName = reader.text(QStringLiteral("displayName"));
    member.role = reader.enumeration(QStringLiteral("role"), StoreRole::staff);
    member.customRoleName = reader.optionalText(QStringLiteral("customRoleName"));
    // A document without a status reads as invited, whereas a StoreMember built in code starts as
    // active.
    member.status = reader.enumeration(QStringLiteral("status"), MemberStatus::invited);
    member.permissionMode = permissionModeFromKey(reader.optionalText(QStringLiteral("permissionMode")));
    member.joinedAt = reader.timestamp(QStringLiteral("joinedAt"));
    member.invitedBy = reader.optionalText(QStringLiteral("invitedBy"));
    return reader.finish(member);
}

// The uid is not among the fields: it is the document id, and fromMap gets it back as a separate
// argument.
QVariantMap StoreMember::toFirestore() const
{
    // Keeps unset apart from empty: an unset map writes no key, while an empty one is written as
    // an empty map. The difference matters on reading, since an empty custom map still takes
    // precedence over `permissions`.
    const auto stored = [](const std::optional<PermissionMap>& map) -> std::optional<QVariantMap> {
        if (!map)
            return std::nullopt;
        return permissionMapToVariant(*map);
    };
    DocumentWriter writer;
    writer.set(QStringLiteral("email"), email)
        .set(QStringLiteral("displayName"), displayName)
        .set(QStringLiteral("role"), enumName(role))
        .setIfPresent(QStringLiteral("customRoleName"), customRoleName)
        .set(QStringLiteral("status"), enumName(status))
        .set(QStringLiteral("permissionMode"), permissionModeKey(permissionMode))
        .set(QStringLiteral("joinedAt"), joinedAt)
        .setIfPresent(QStringLiteral("permissions"), stored(permissions))
        .setIfPresent(QStringLiteral("customPermissions"), stored(customPermissions))
        .setIfPresent(QStringLiteral("revokedPermissions"), stored(revokedPermissions))
        .setIfPresent(QStringLiteral("invitedBy"), invitedBy);
    return writer.map();
}

QString StoreMember::roleLabel() const
{
    // A name left over from an earlier custom role is ignored once the role differs, and an empty
    // name falls back to the label "Custom".
    if (role == StoreRole::custom && customRoleName && !customRoleName->isEmpty())
        return *customRoleName;
    return enumLabel(role);
}

PermissionMap StoreMember::effectivePermissions() const
{
    // Owners skip the policy's mode handling, so neither a custom-only mode nor stored revocations
    // can reduce their rights.
    if (role == StoreRole::owner)
        return PermissionPanels::normalizeToPanelPermissions(
            PermissionPolicy::memberRoleDefaults(StoreRole::owner));
    return PermissionPolicy::effectivePermissions(permissionMode,
                                                  PermissionPolicy::memberRoleDefaults(role),
                                                  customPermissions, permissions, revokedPermissions);
}
