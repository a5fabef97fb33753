#pragma once
#include "models/bill_model.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class CloudFunctionHelper;
class ModuleMutationGuard;

// Saves the bills that carry an offer or redeemed points. Live, the server's "saveRewardBill"
// writes the bill, the offer's use, the points and any credit together, and nothing counts as
// saved until it confirms; during a demo the same rules run locally in one transaction of the
// demo database. Errors reach the caller; the service neither logs nor shows them.
class LoyaltyService
{
public:
    LoyaltyService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                   const ModuleMutationGuard& guard, const CloudFunctionHelper& functions, const Clock& clock)
        : m_database(database), m_activeStore(activeStore), m_guard(guard), m_functions(functions), m_clock(clock) {}

    static inline const QString noStore = QStringLiteral("Select a restaurant first.");
    static inline const QString notConfirmed = QStringLiteral("The server did not confirm this action.");
    static inline const QString offerGone = QStringLiteral("Offer no longer exists.");
    static inline const QString offerNotUsable = QStringLiteral("Offer is expired or its minimum spend is not reached.");
    static inline const QString notEligible = QStringLiteral("This bill is not eligible for points redemption.");
    static inline const QString overLimit = QStringLiteral("Points exceed the redemption limit.");
    static inline const QString creditNeedsCustomer = QStringLiteral("Select a customer for a credit bill.");

    // The create right on "/billing", and the update right on "/khata" when credit is given.
    // Saving a bill that was saved before changes nothing.
    QCoro::Task<> saveBill(BillModel bill, double creditAmount = 0) const;

private:
    // The cloud function's reply when it says "success": true; fails otherwise.
    QCoro::Task<QVariantMap> request(QString functionName, QVariantMap data) const;
    QCoro::Task<> saveDemoBill(BillModel bill, double creditAmount) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
    const CloudFunctionHelper& m_functions;
    const Clock& m_clock;
};
