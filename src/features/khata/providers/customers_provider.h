#pragma once
#include "core/providers/provider.h"
#include "models/customer_model.h"

#include "domain/records/transaction_model.h"

#include <QList>
#include <QMap>
#include <QVariantList>
#include <optional>

// The store's credit customers, live: during a demo every demo customer by name, else the
// device side's customer stream (polled). Made again on a demo's start, end or
// reset, on a store switch and on a sign-in change; screens that changed a customer refresh it.
class CustomersProvider : public StreamProvider<QList<CustomerModel>>
{
    Q_OBJECT
    // The list as gadget values, for QML; empty while there is none.
    Q_PROPERTY(QVariantList customers READ qmlCustomers NOTIFY changed)
public:
    QVariantList qmlCustomers() const { return qmlList(value()); }
    // The list's stream as this provider follows it, for the lists made from it.
    static SnapshotStream<QList<CustomerModel>> streamFor(ProviderRef& ref);

private:
    SnapshotStream<QList<CustomerModel>> build(ProviderRef ref) override;
};

// One customer, keyed by its id; none when the document does not exist. Live during a demo,
// polled otherwise.
class CustomerProvider : public StreamProvider<std::optional<CustomerModel>>
{
    SnapshotStream<std::optional<CustomerModel>> build(ProviderRef ref) override;
};

// One customer's ledger entries, newest first: keyed by the customer id, the newest 100 outside
// a demo; keyed by pageKey(id, limit), the newest `limit`. Every demo entry either way.
class CustomerTransactionsProvider : public StreamProvider<QList<TransactionModel>>
{
public:
    static QVariant pageKey(const QString& customerId, int limit);

private:
    SnapshotStream<QList<TransactionModel>> build(ProviderRef ref) override;
};

// How many ledger entries one customer has, keyed by the customer id, every one counted.
class CustomerEntryCountProvider : public AsyncProvider<qint64>
{
    QCoro::Task<qint64> build(ProviderRef ref) override;
};

// Which customers still have writes this device has not sent, by id; empty during a demo.
class CustomersSyncStatusProvider : public StreamProvider<QMap<QString, bool>>
{
    SnapshotStream<QMap<QString, bool>> build(ProviderRef ref) override;
};
