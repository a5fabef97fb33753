#pragma once
#include "domain/records/enum_traits.h"

// How a bill, a tender or an expense was paid. The order is part of the contract: the period
// summaries sum bills by index (0 cash, 1 UPI, 2 credit; unknown only in the total).
enum class PaymentMethod { cash, upi, udhar, unknown };

template <>
struct EnumTraits<PaymentMethod>
{
    static constexpr const char* typeName = "PaymentMethod";
    static constexpr std::array names{"cash", "upi", "udhar", "unknown"};
    static constexpr std::array labels{"Cash", "UPI", "Credit", "Unknown"};
    static constexpr std::array emojis{"💵", "📱", "📒", "❓"};
    static constexpr PaymentMethod fallback = PaymentMethod::unknown;
};
