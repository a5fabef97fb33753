#pragma once
#include "models/customer_model.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class AppDatabase;
class Clock;
class DemoDataService;
class LoyaltyService;
class ModuleMutationGuard;
class OfflineStorageService;

// Adds, edits and removes the store's credit customers and books their credit and payments.
// Each write is checked against the right on "/khata" first; during a demo it goes to the demo
// database, otherwise through the device's ledger, which waits online at most 8 seconds.
// Refusals and failures reach the caller.
class KhataService
{
public:
    KhataService(const AppDatabase& database, DemoDataService& demoData, OfflineStorageService& storage,
                 const LoyaltyService& loyalty, const ModuleMutationGuard& guard, const Clock& clock)
        : m_database(database), m_demoData(demoData), m_storage(storage), m_loyalty(loyalty), m_guard(guard),
          m_clock(clock) {}

    // The new customer's id. The record's id, `createdAt`, `updatedAt` and last activity are
    // not taken outside a demo: the customer is new as of now.
    QCoro::Task<QString> addCustomer(CustomerModel customer) const;
    // Writes the name, phone and address over the customer with its id; a balance other than
    // `openedBalance` (what the form opened with) is booked as a correction of the difference.
    QCoro::Task<> updateCustomer(CustomerModel customer, double openedBalance) const;
    // The customer and all their ledger entries; then the entries of customers whose deletion a
    // till left halfway.
    QCoro::Task<> deleteCustomer(QString customerId) const;
    // Outside a demo, with the delete right: the entries of customers whose deletion a till left
    // halfway (it stopped or lost its connection), which no list shows any more.
    QCoro::Task<> finishDeletions() const;
    // Whether a customer other than `exceptId` has exactly this phone, asked of the store: every
    // customer counts, also while a list of them is still loading.
    QCoro::Task<bool> phoneTaken(QString phone, QString exceptId) const;
    // Credit given outside a sale (create on "/khata").
    QCoro::Task<> addCredit(QString customerId, std::optional<QString> note, double amount) const;
    // Money a customer pays back (update on "/khata"). Allocated to one of the customer's credit
    // bills (a collection id required, so a retry books it once) it goes to the loyalty service,
    // which books the payment and the bill's points together; otherwise the device's payment
    // batch writes it.
    QCoro::Task<> recordPaymentAtomic(std::optional<QString> creditBillId, std::optional<QString> collectionId,
                                      QString customerId, std::optional<QString> note, QString paymentMode,
                                      double amount) const;

private:
    const AppDatabase& m_database;
    DemoDataService& m_demoData;
    OfflineStorageService& m_storage;
    const LoyaltyService& m_loyalty;
    const ModuleMutationGuard& m_guard;
    const Clock& m_clock;
};
