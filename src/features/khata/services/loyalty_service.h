#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/services/callable_function.h"
#include "domain/loyalty/credit_collection_rules.h"
#include "domain/loyalty/loyalty_credit_bill.h"
#include "domain/loyalty/loyalty_enrollment_rules.h"
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_settings.h"
#include "domain/records/bill_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class CloudFunctionHelper;
class ModuleMutationGuard;
class StoreWrites;

// Saves the bills that carry an offer or redeemed points, and reads the programme for the
// loyalty providers. Live, the server's "saveRewardBill" books the bill, the offer's use, the
// points and any credit together on the domain's rules (RewardBillRules), and nothing counts as
// saved until it confirms; during a demo the same rules run in one transaction of the demo
// database. Errors reach the caller; the service neither logs nor shows them.
class LoyaltyService
{
public:
    LoyaltyService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                   const ModuleMutationGuard& guard, const CloudFunctionHelper& functions, Clock& clock)
        : m_database(database), m_activeStore(activeStore), m_guard(guard), m_functions(functions), m_clock(clock) {}

    static inline const QString noStore = QStringLiteral("Select a restaurant first.");
    static inline const QString notConfirmed = QStringLiteral("The server did not confirm this action.");
    static constexpr std::chrono::seconds sharedPollInterval{30};

    // The create right on "/billing", and the update right on "/khata" when credit is given.
    // Saving a bill that was saved before changes nothing.
    QCoro::Task<> saveBill(BillModel bill, double creditAmount = 0) const;

    // A payment that settles (part of) one credit bill of the customer. The update right on
    // "/khata"; live, the server's "collectLoyaltyCredit" books it on the domain's rules
    // (CreditCollectionRules), during a demo the same rules run in one transaction of the demo
    // database. The collection id makes a repeat book nothing.
    QCoro::Task<> collectCredit(CreditCollection collection) const;

    // The customer's credit bills with something left to collect (their credit part less what
    // was collected): the update right on "/khata"; live, the server's "getLoyaltyCreditBills".
    QCoro::Task<QList<LoyaltyCreditBill>> creditBills(QString customerId) const;

    // A credit customer joins the programme, or changes what they gave at joining: the create
    // right on "/coupons"; live, the server's "enrollLoyaltyCustomer", during a demo the same
    // rules (LoyaltyEnrollmentRules) in one transaction of the demo database.
    QCoro::Task<> enroll(LoyaltyEnrollment enrollment) const;
    // Replaces the programme's rules: the update right on "/coupons"; live, the server's
    // "saveLoyaltySettings", during a demo the same rules (LoyaltySettingsRules), which refuse
    // figures no programme can run on.
    QCoro::Task<> saveSettings(LoyaltySettings settings) const;

    // Makes this store a branch sharing the programme of the store `programStoreId`, on the
    // server's "linkLoyaltyBranch" alone (refused during a demo): the update right on "/coupons".
    QCoro::Task<> linkBranch(QString programStoreId) const;

    // Takes back what a bill did to its customer's points, on the server's "voidLoyaltyRewards"
    // alone (refused during a demo): the update right on "/coupons".
    QCoro::Task<> voidRewards(QString billId, QString reason) const;

    // Live settings of the active store; an absent document gives the defaults.
    SnapshotStream<LoyaltySettings> settingsStream() const;
    // Every enrolled customer of the store, live, in the database's order.
    SnapshotStream<QList<LoyaltyCustomer>> customersStream() const;
    // The 100 newest ledger entries, newest first, live: each entry's map with its "id".
    SnapshotStream<QList<QVariantMap>> ledgerStream() const;
    static constexpr int ledgerLimit = 100;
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
    QCoro::Task<QVariantMap> request(CallableFunction function, QVariantMap data) const;
    QCoro::Task<QVariantMap> requestFor(QString storeId, CallableFunction function, QVariantMap data) const;
    QCoro::Task<QList<LoyaltyCustomer>> loadShared(QString storeId, std::optional<QString> customerId) const;
    // Runs the domain's rules in one transaction of the demo database: the documents at `reads`
    // (paths below the store), then the writes `decide` makes of them.
    using Decision = std::function<StoreWrites(const QList<std::optional<QVariantMap>>& documents)>;
    QCoro::Task<> bookInDemo(QStringList reads, Decision decide) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
    const CloudFunctionHelper& m_functions;
    Clock& m_clock;   // its timers pace the shared-data polling
};
