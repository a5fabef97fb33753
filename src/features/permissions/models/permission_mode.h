#pragma once
#include "models/enum_traits.h"

#include <array>

// How a principal's rights are formed from its role defaults and its own maps. Member and staff
// records store it under "permissionMode" by its key, which is what `names` holds.
enum class PermissionMode { roleOnly, customOnly, rolePlusCustom };

template <>
struct EnumTraits<PermissionMode>
{
    static constexpr const char* typeName = "PermissionMode";
    static constexpr std::array names{"role_only", "custom_only", "role_plus_custom"};
    static constexpr PermissionMode fallback = PermissionMode::customOnly;
};
