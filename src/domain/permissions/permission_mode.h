#pragma once
#include "domain/records/enum_traits.h"

#include <QString>

#include <optional>

// How a staff member's or member's permissions are formed from the role's defaults and the
// custom maps. Unlike other enums it is stored by its key, not its value name.
enum class PermissionMode { roleOnly, customOnly, rolePlusCustom };

template <>
struct EnumTraits<PermissionMode>
{
    static constexpr const char* typeName = "PermissionMode";
    static constexpr std::array names{"roleOnly", "customOnly", "rolePlusCustom"};
    static constexpr std::array keys{"role_only", "custom_only", "role_plus_custom"};
    static constexpr PermissionMode fallback = PermissionMode::customOnly;
};

inline QString permissionModeKey(PermissionMode mode)
{
    return QString::fromLatin1(EnumTraits<PermissionMode>::keys[std::size_t(mode)]);
}

// Exact match on the key; none or any other text gives customOnly. Never fails.
inline PermissionMode permissionModeFromKey(const std::optional<QString>& key)
{
    const auto& keys = EnumTraits<PermissionMode>::keys;
    for (std::size_t i = 0; key && i < keys.size(); ++i) {
        if (*key == QLatin1String(keys[i]))
            return PermissionMode(i);
    }
    return EnumTraits<PermissionMode>::fallback;
}
