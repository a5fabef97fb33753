#pragma once
#include "core/providers/provider.h"
#include "domain/loyalty/loyalty_credit_bill.h"
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_settings.h"

#include <QList>
#include <QVariantMap>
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

// Every enrolled customer, live; a branch of a shared programme lists the shared programme's
// customers from the server's shared data instead.
class LoyaltyCustomersProvider : public StreamProvider<QList<LoyaltyCustomer>>
{
private:
    SnapshotStream<QList<LoyaltyCustomer>> build(ProviderRef ref) override;
};

// The open credit bills of one customer, keyed by the customer id, loaded once.
class LoyaltyCreditBillsProvider : public AsyncProvider<QList<LoyaltyCreditBill>>
{
private:
    QCoro::Task<QList<LoyaltyCreditBill>> build(ProviderRef ref) override;
};

// The 100 newest movements of points, newest first, live, as their documents' maps.
class LoyaltyLedgerProvider : public StreamProvider<QList<QVariantMap>>
{
private:
    SnapshotStream<QList<QVariantMap>> build(ProviderRef ref) override;
};
