#pragma once
#include "domain/records/enum_traits.h"

// The job of a PIN staff member, also copied onto each planned shift.
enum class StaffRole { waiter, chef, manager, cashier };

template <>
struct EnumTraits<StaffRole>
{
    static constexpr const char* typeName = "StaffRole";
    static constexpr std::array names{"waiter", "chef", "manager", "cashier"};
    static constexpr std::array labels{"Waiter", "Chef", "Manager", "Cashier"};
    static constexpr std::array emojis{"🧑🍽️", "👨🍳", "👔", "💰"};
    static constexpr StaffRole fallback = StaffRole::waiter;
};
