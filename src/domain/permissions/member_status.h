#pragma once
#include "domain/records/enum_traits.h"

#include <array>

// Whether a member may act in the store; stored by its value name.
enum class MemberStatus { active, invited, disabled };

template <>
struct EnumTraits<MemberStatus>
{
    static constexpr const char* typeName = "MemberStatus";
    static constexpr std::array names{"active", "invited", "disabled"};
    static constexpr MemberStatus fallback = MemberStatus::invited;
    static constexpr std::array labels{"Active", "Invited", "Disabled"};
};
