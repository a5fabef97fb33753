#include "store_member_rights.h"

#include "features/permissions/models/store_member.h"

StoreRules::ModuleRights storeMemberRights(const QVariantMap& memberRecord)
{
    ReadResult<StoreMember> read = StoreMember::fromMap(QString(), memberRecord);
    if (!read)
        return {};
    const StoreMember member = read.take();
    if (member.status != MemberStatus::active)
        return {};
    return member.effectivePermissions();
}
