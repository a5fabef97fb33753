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

    static inline const QString openingBalanceNote = QStringLiteral("Opening balance");
    static inline const QString correctionNote = QStringLiteral("Balance correction");
    // The payment mode of opening and correction entries, which collect nothing.
    static inline const QString adjustmentMode = QStringLiteral("adjustment");

    // A new customer, its opening balance booked as an entry in the same batch.
    QCoro::Task<> addCustomer(const CustomerModel& customer);
    // Writes the name, phone and address only; a balance other than `openedBalance` (what the
    // form opened with) books the difference as a correction, so sales and payments made
    // meanwhile stay counted.
    QCoro::Task<> updateCustomerDetails(const CustomerModel& customer, double openedBalance);
    // The customer goes first, in one batch with a mark in "deletedCustomers"; once it is gone
    // no till can book to it, and its entries, read then, go in batches of at most 500 writes,
    // each carrying the customer's delete, as an entry goes only with its customer. The mark
    // goes with the last batch, so a till that stops halfway leaves it for finishDeletions.
    QCoro::Task<> deleteCustomer(const QString& customerId);
    // Removes the entries of every customer still marked as deleted (a till stopped or lost its
    // connection halfway), then the mark. A mark beside a customer still there removes nothing
    // but itself.
    QCoro::Task<> finishDeletions();
    QCoro::Task<> addCreditAtomic(const QString& customerId, const std::optional<QString>& note, double amount);
    QCoro::Task<> recordPaymentAtomic(const std::optional<QString>& creditBillId,
                                      const std::optional<QString>& collectionId, const QString& customerId,
                                      const std::optional<QString>& note, const QString& paymentMode,
                                      double amount);
    // The payments since local midnight, midnight included, adjustments left out; a failed read
    // is passed on.
    QCoro::Task<double> getTodayPaymentTotal();
    QCoro::Task<std::optional<CustomerModel>> getCachedCustomerAsync(const QString& customerId);
    // The ids of every customer of the store with exactly this phone.
    QCoro::Task<QStringList> customerIdsWithPhone(const QString& phone);
    SnapshotStream<QList<CustomerModel>> customersStream();
    SnapshotStream<std::optional<CustomerModel>> customerStream(const QString& customerId);
    SnapshotStream<QMap<QString, bool>> customersSyncStream();
    // The newest `limit` entries of one customer, newest first; the pages grow as a list scrolls.
    SnapshotStream<QList<TransactionModel>> customerTransactionsStream(const QString& customerId, int limit);
    // How many entries the customer has, every one counted.
    QCoro::Task<qint64> customerTransactionCount(const QString& customerId);

    // Fails when the customer is known to be missing, or is not known at all while offline, so
    // that no credit batch is queued for the store to refuse later.
    QCoro::Task<> requireKnownCustomer(const DocumentReference& customer);

private:
    QCoro::Task<> removeEntriesOf(QString storePath, QString customerId);
    // A ledger entry made now; amounts are always positive.
    TransactionModel ledgerEntry(const QString& customerId, TransactionType type, double amount, const QString& note,
                                 const std::optional<QString>& paymentMode) const;
    QCoro::Task<> commitLedgerBatch(const QString& basePath, const QString& customerId, double balanceChange,
                                    const TransactionModel& entry, const QString& timeoutLine);
    // An entry moving the balance by `change` (of either sign) outside a sale or a payment.
    TransactionModel adjustmentEntry(const QString& customerId, double change, const QString& note) const;

    StorageContext& m_context;
};
