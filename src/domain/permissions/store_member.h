#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/permissions/member_status.h"
#include "domain/permissions/permission_map.h"
#include "domain/permissions/permission_mode.h"
#include "domain/permissions/store_role.h"
#include "domain/records/read_result.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// A signed-in user of a store other than its owner: users/{storeId}/members/{uid}, the document
// id being the member's uid. Immutable once built.
class StoreMember
{
public:
    QString uid;
    QString email;
    QString displayName;
    StoreRole role = StoreRole::staff;
    std::optional<QString> customRoleName;
    MemberStatus status = MemberStatus::active;
    std::optional<PermissionMap> permissions;
    PermissionMode permissionMode = PermissionMode::customOnly;
    // Holds the same assigned map as `permissions` and is consulted first.
    std::optional<PermissionMap> customPermissions;
    // Role actions taken away in role-plus-custom mode.
    std::optional<PermissionMap> revokedPermissions;
    Timestamp joinedAt;
    std::optional<QString> invitedBy;

    // A value of the wrong kind fails the read; missing keys take their defaults (role staff,
    // status invited, mode custom only, joined now).
    static ReadResult<StoreMember> fromMap(const QString& id, const QVariantMap& data,
                                           const Clock& clock = Clock::system());
    // Unset optional fields are left out rather than written as nulls.
    QVariantMap toFirestore() const;

    // A custom role's own name when it has one, else the role's label.
    QString roleLabel() const;
    // Panel-normalised; an owner record always has the full owner map.
    PermissionMap effectivePermissions() const;

    friend bool operator==(const StoreMember&, const StoreMember&) = default;
};
