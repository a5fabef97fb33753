#pragma once
#include "features/permissions/models/store_member.h"
#include "models/staff_model.h"

#include <QString>

#include <optional>

// In a demo every person of the store is both PIN staff and a member, under one id: this derives
// the member record from the staff record and maps member roles to staff roles.
class DemoStaffLinkService
{
public:
    // The member record that belongs to a staff record; an existing member keeps its role, its
    // custom role name and its joining time where they still fit.
    static StoreMember memberForStaff(const StaffModel& staff, const std::optional<StoreMember>& existing = std::nullopt);
    // The staff role a member works as; throws for the owner.
    static StaffRole staffRole(const StoreMember& member, StaffRole fallback);
};
