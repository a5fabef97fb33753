#pragma once
#include "core/providers/provider.h"
#include "models/customer_model.h"
#include "domain/records/transaction_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>

// The ledger's figures for its page: what is owed, what came in today, and by how many.
struct KhataStats
{
    Q_GADGET
    Q_PROPERTY(double totalOutstanding MEMBER totalOutstanding)
    Q_PROPERTY(double collectedToday MEMBER collectedToday)
    Q_PROPERTY(int totalCustomers MEMBER totalCustomers)
    Q_PROPERTY(int customersWithDue MEMBER customersWithDue)
public:
    double totalOutstanding = 0;   // rupees owed by the customers above zero
    double collectedToday = 0;     // payments since local midnight, rupees
    int totalCustomers = 0;
    int customersWithDue = 0;

    // An advance (a balance below zero) is counted as a customer, owing nothing.
    static KhataStats of(const QList<CustomerModel>& customers, double collectedToday);

    friend bool operator==(const KhataStats&, const KhataStats&) = default;
};

// The order of the customer list, in the order the page offers them.
enum class CustomerSortOption { highestDebt, recentlyActive, alphabetical, oldestDue };

// A sorted copy: by balance, largest first; by last activity, latest or earliest first, with
// customers who never had an entry last either way; or by name in lower case. Equal keys keep
// the list's order.
QList<CustomerModel> sortedCustomers(QList<CustomerModel> customers, CustomerSortOption option);

// The payments since local midnight, midnight itself included, of the given entries.
double paymentsSince(const QList<TransactionModel>& entries, const QDateTime& midnight);

// The ledger's figures over the customer list: computed again as it emits. A failed list or a
// failed read of the day's payments is this provider's error, never zeros.
class KhataStatsProvider : public AsyncProvider<KhataStats>
{
    QCoro::Task<KhataStats> build(ProviderRef ref) override;
};

// The order the ledger page chose, from highestDebt; held by the khata feature while the app
// runs, not stored.
class CustomerSortProvider : public Provider<CustomerSortOption>
{
public:
    void choose(CustomerSortOption option) { setValue(option); }

private:
    CustomerSortOption build(ProviderRef) override { return value(); }
};

// The customer list in the chosen order; loading and failures as the customer list's.
class SortedCustomersProvider : public StreamProvider<QList<CustomerModel>>
{
    SnapshotStream<QList<CustomerModel>> build(ProviderRef ref) override;
};
