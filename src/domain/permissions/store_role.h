/*
 * Defines the member roles and the texts tied to them. The traits arrays run parallel to the
 * enumerators, and storeRoleDescription picks from them by role.
 */
#pragma once
#include "domain/records/enum_traits.h"

#include <array>

// A member's role in a store, stored by its value name.
enum class StoreRole { owner, manager, accountant, cashier, staff, custom };

template <>
struct EnumTraits<StoreRole>
{
    static constexpr const char* typeName = "StoreRole";
    // A new role needs an entry at the same position in names, labels and descriptions: accountant
    // has value 2, so its texts stand third in each. Renaming an entry here changes the stored
    // form.
    static constexpr std::array names{"owner", "manager", "accountant", "cashier", "staff", "custom"};
    static constexpr StoreRole fallback = StoreRole::staff;
    static constexpr std::array labels{"Owner", "Manager", "Accountant", "Cashier", "Staff", "Custom"};
    static constexpr std::array descriptions{
        "Full access — cannot be removed",
        "All features except user management",
        "Finance, reports, and billing access",
        "POS, billing, and order access",
        "View-only on assigned modules",
        "Manually assigned permissions",
    };
};

inline QString storeRoleDescription(StoreRole role)
{
    return enum_traits_detail::textAt(EnumTraits<StoreRole>::descriptions, role);
}
