#pragma once
#include "domain/records/enum_traits.h"

// How completing an order ended: the store of record confirmed its batch, or this device's
// copy already shows it billed with the batch held for sending.
enum class OrderCompletionResult { synced, pending };

template <>
struct EnumTraits<OrderCompletionResult>
{
    static constexpr const char* typeName = "OrderCompletionResult";
    static constexpr std::array names{"synced", "pending"};
    static constexpr OrderCompletionResult fallback = OrderCompletionResult::synced;
};
