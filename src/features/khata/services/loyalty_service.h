#pragma once
#include "core/data/db/snapshot_stream.h"
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_settings.h"
#include "domain/records/bill_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class CloudFunctionHelper;
class ModuleMutationGuard;

// Saves the bills that carry an offer or redeemed points, and reads the programme for the
// loyalty providers. Live, the server's "saveRewardBill"
// writes the bill, the offer's use, the points and any credit together, and nothing counts as
// saved until it confirms; during a demo the same rules run locally in one transaction of the
// demo database. Errors reach the caller; the service neither logs nor shows them.
class LoyaltyService
{
public:
    LoyaltyService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                   const ModuleMutationGuard& guard, const CloudFunctionHelper& functions, Clock& clock)
        : m_database(database), m_activeStore(activeStore), m_guard(guard), m_functions(functions), m_clock(clock) {}

    static inline const QString noStore = QStringLiteral("Select a restaurant first.");
    static inline const QString notConfirmed = QStringLiteral("The server did not confirm this action.");
    static inline const QString offerGone = QStringLiteral("Offer no longer exists.");
    static inline const QString offerNotUsable = QStringLiteral("Offer is expired or its minimum spend is not reached.");
    static inline const QString notEligible = QStringLiteral("This bill is not eligible for points redemption.");
    static inline const QString overLimit = QStringLiteral("Points exceed the redemption limit.");
    static inline const QString creditNeedsCustomer = QStringLiteral("Select a customer for a credit bill.");
    static constexpr std::chrono::seconds sharedPollInterval{30};

    // The create right on "/billing", and the update right on "/khata" when credit is given.
    // Saving a bill that was saved before changes nothing.
    QCoro::Task<> saveBill(BillModel bill, double creditAmount = 0) const;

    // A payment that settles (part of) one credit bill of the customer. The update right on
    // "/khata"; live, the server's "collectLoyaltyCredit" books it, during a demo the same rules
    // run in one transaction of the demo database. The collection id makes a repeat book nothing.
    struct CreditCollection
    {
        QString creditBillId;
        QString collectionId;
        QString customerId;
        std::optional<QString> note;
        QString paymentMode;
        double amount = 0;
    };
    static inline const QString notCustomersCreditBill = QStringLiteral("Select a credit bill belonging to this customer.");
    static inline const QString overRemaining = QStringLiteral("Collection exceeds the remaining bill balance.");
    QCoro::Task<> collectCredit(CreditCollection collection) const;

    // Live settings of the active store; an absent document gives the defaults.
    SnapshotStream<LoyaltySettings> settingsStream() const;
    // Live record of one enrolled customer; none while the customer is not enrolled.
    SnapshotStream<std::optional<LoyaltyCustomer>> customerStream(const QString& customerId) const;
    // A branch's customers from the shared programme on the server (one customer when an id is
    // given): loaded when listened to, then again 30 seconds after each finished load while
    // listened to, one load at a time. A failed first load ends the stream; later failures are
    // delivered and the polling goes on. During a demo the function call is refused.
    SnapshotStream<QList<LoyaltyCustomer>> sharedCustomers(std::optional<QString> customerId = std::nullopt) const;

private:
    friend struct SharedCustomersPoll;

    QString basePath() const;
    // The cloud function's reply when it says "success": true; fails otherwise.
    QCoro::Task<QVariantMap> request(QString functionName, QVariantMap data) const;
    QCoro::Task<QVariantMap> requestFor(QString storeId, QString functionName, QVariantMap data) const;
    QCoro::Task<QList<LoyaltyCustomer>> loadShared(QString storeId, std::optional<QString> customerId) const;
    QCoro::Task<> saveDemoBill(BillModel bill, double creditAmount) const;
    QCoro::Task<> collectDemoCredit(CreditCollection collection) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
    const CloudFunctionHelper& m_functions;
    Clock& m_clock;   // its timers pace the shared-data polling
};
