#pragma once
#include "core/providers/provider.h"
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_settings.h"

#include <optional>

// The store's loyalty rules, live; the defaults (programme off) while no settings are stored.
// Made again on a demo's start, end or reset and on a store switch.
class LoyaltySettingsProvider : public StreamProvider<LoyaltySettings>
{
private:
    SnapshotStream<LoyaltySettings> build(ProviderRef ref) override;
};

// One enrolled customer, keyed by the customer id; none while the customer is not enrolled.
// A branch of a shared programme reads the customer from the server's shared data instead.
class LoyaltyCustomerProvider : public StreamProvider<std::optional<LoyaltyCustomer>>
{
public:
    static inline const QString ambiguousCustomer = QStringLiteral("More than one loyalty customer has this id.");

private:
    SnapshotStream<std::optional<LoyaltyCustomer>> build(ProviderRef ref) override;
};
