#include "store_member_rights.h"

#include "domain/permissions/permission_config.h"
#include "domain/permissions/store_member.h"
#include "features/permissions/services/permission_center.h"

namespace {
std::optional<StoreMember> memberOf(const QVariantMap& memberRecord)
{
    ReadResult<StoreMember> read = StoreMember::fromMap(QString(), memberRecord);
    if (!read)
        return std::nullopt;
    return read.take();
}

QVariantMap storedMap(const PermissionMap& map)
{
    QVariantMap stored;
    for (auto route = map.begin(); route != map.end(); ++route)
        stored.insert(route.key(), route.value());
    return stored;
}
}

StoreRules::ModuleRights storeMemberRights(const QVariantMap& memberRecord)
{
    const std::optional<StoreMember> member = memberOf(memberRecord);
    if (!member || member->status != MemberStatus::active)
        return {};
    return member->effectivePermissions();
}

MemberRules storeMemberRules()
{
    MemberRules rules;
    rules.refusal = [](const std::optional<QVariantMap>& memberRecord, const QString& route,
                       const QString& actionKey) -> std::optional<QString> {
        std::optional<PermissionAction> found;
        for (PermissionAction candidate : allPermissionActions()) {
            if (enumName(candidate) == actionKey)
                found = candidate;
        }
        if (!found)
            return QStringLiteral("Unknown action.");
        const PermissionAction action = *found;
        const std::optional<StoreMember> member = memberRecord ? memberOf(*memberRecord) : std::nullopt;
        if (member && PermissionCenter::hasAction(action, false, route, &*member))
            return std::nullopt;
        return PermissionCenter::deniedActionMessage(route, action);
    };
    rules.newMemberPermissions = storedMap(PermissionConfig::minimalAssignedPermissions());
    return rules;
}
