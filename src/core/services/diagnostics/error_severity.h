#pragma once
#include "domain/records/enum_traits.h"

// How bad a logged error is; stored by name, anything else reads as `error`.
enum class ErrorSeverity { warning, error, critical };

template <>
struct EnumTraits<ErrorSeverity>
{
    static constexpr const char* typeName = "ErrorSeverity";
    static constexpr std::array<const char*, 3> names{"warning", "error", "critical"};
    static constexpr ErrorSeverity fallback = ErrorSeverity::error;
};
