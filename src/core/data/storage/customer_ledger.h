#pragma once
#include "core/data/db/snapshot_stream.h"
#include "models/customer_model.h"
#include "domain/records/transaction_model.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <optional>

class DocumentReference;
class StorageContext;

// The credit customers and their ledger. A customer's balance changes only by atomic
// increments, always in one batch with the ledger entry that explains it.
class CustomerLedger
{
public:
    explicit CustomerLedger(StorageContext& context) : m_context(context) {}

    static inline const QString collectionIdRequired =
        QStringLiteral("Allocated collections require a retry-safe collection ID.");
    static inline const QString creditBillRefused =
        QStringLiteral("Collections against a credit bill are recorded through the credit ledger service.");
    // A payment allocated to a credit bill moves the bill's loyalty points with it, which the
    // loyalty service books (through its cloud function, or its demo rules); the device store
    // refuses one rather than book half of it.
    static void refuseCreditBillCollection(const std::optional<QString>& creditBillId,
                                           const std::optional<QString>& collectionId);

    QCoro::Task<> saveCustomer(const CustomerModel& customer);
    QCoro::Task<> deleteCustomer(const QString& customerId);
    QCoro::Task<> addCreditAtomic(const QString& customerId, const std::optional<QString>& note, double amount);
    QCoro::Task<> recordPaymentAtomic(const std::optional<QString>& creditBillId,
                                      const std::optional<QString>& collectionId, const QString& customerId,
                                      const std::optional<QString>& note, const QString& paymentMode,
                                      double amount);
    QCoro::Task<double> getTodayPaymentTotal();
    QCoro::Task<std::optional<CustomerModel>> getCachedCustomerAsync(const QString& customerId);
    SnapshotStream<QList<CustomerModel>> customersStream();
    SnapshotStream<std::optional<CustomerModel>> customerStream(const QString& customerId);
    SnapshotStream<QMap<QString, bool>> customersSyncStream();
    SnapshotStream<QList<TransactionModel>> customerTransactionsStream(const QString& customerId);

    // Fails when the customer is known to be missing, or is not known at all while offline, so
    // that no credit batch is queued for the store to refuse later.
    QCoro::Task<> requireKnownCustomer(const DocumentReference& customer);

private:
    // A ledger entry made now; amounts are always positive.
    TransactionModel ledgerEntry(const QString& customerId, TransactionType type, double amount, const QString& note,
                                 const std::optional<QString>& paymentMode) const;
    QCoro::Task<> commitLedgerBatch(const QString& basePath, const QString& customerId, double balanceChange,
                                    const TransactionModel& entry, const QString& timeoutLine);

    StorageContext& m_context;
};
