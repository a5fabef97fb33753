#pragma once
#include "core/async/completion.h"
#include "core/async/single_flight.h"
#include "core/data/db/database.h"
#include "core/data/db/snapshot_stream.h"
#include "core/data/demo/seed/staff_member_record.h"
#include "domain/records/transaction_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <memory>

class AppDatabase;
class Clock;
class LocalDemoDatabase;
struct CustomerModel;
struct ExpenseModel;
struct ProductModel;

// The data of one demo session: seeds the demo database once (every caller of a running load
// shares it), mirrors the store's credit-ledger entries in memory, writes the few records the
// features create during a demo, and ends the session's data. Owned by the app context, so it
// outlives every screen that waits on it.
class DemoDataService
{
public:
    // Calendar days of the seed are those of `zone`; each seeded staff member gets the member
    // record `memberOf` gives.
    DemoDataService(AppDatabase& database, Clock& clock, StaffMemberRecord memberOf,
                    QTimeZone zone = QTimeZone::systemTimeZone());
    ~DemoDataService();
    DemoDataService(const DemoDataService&) = delete;
    DemoDataService& operator=(const DemoDataService&) = delete;

    // "users/demo_restaurant/<name>" of the current demo database; a state error when no demo
    // database is current.
    CollectionReference collection(const QString& name) const;

    // The current demo database holds the seed and the mirror follows it.
    bool isLoaded() const { return m_loaded; }
    // Completes at once when loaded; otherwise joins the running load or starts one.
    QCoro::Task<> loadDemoData();
    // Starts building the seed off the UI thread for a load soon after (the demo's store list
    // shows meanwhile); that load takes it if it was begun in the last few minutes.
    void prepareSeed();
    // Stops the mirror, forgets the session's data and ends the demo database.
    QCoro::Task<> clearDemoData();

    // The mirrored ledger entries of one customer, in mirror order.
    QList<TransactionModel> getCustomerTransactions(const QString& customerId) const;

    QCoro::Task<QString> addProduct(const ProductModel& product);
    QCoro::Task<> updateProduct(const ProductModel& product);
    QCoro::Task<> deleteProduct(const QString& id);
    QCoro::Task<> decrementStock(const QString& productId, qint64 quantity);
    QCoro::Task<QString> addCustomer(const CustomerModel& customer);
    QCoro::Task<> updateCustomer(const CustomerModel& customer);
    // The customer and every ledger entry of theirs, in one batch.
    QCoro::Task<> deleteCustomer(const QString& id);
    QCoro::Task<QString> addTransaction(const QString& customerId, const QString& note, TransactionType type,
                                        double amount);
    // A negative amount lowers the balance.
    QCoro::Task<> updateCustomerBalance(const QString& customerId, double amount);
    QCoro::Task<QString> addExpense(const ExpenseModel& expense);

private:
    QCoro::Task<> load();
    // Follows the ledger; completes with its first snapshot, or fails when the session ends
    // before it.
    QCoro::Task<> mirrorTransactions(Database database);
    void setTransactions(const QList<DocumentSnapshot>& documents);
    void failIfEnded(const std::shared_ptr<LocalDemoDatabase>& database) const;
    Database demoDatabase() const;
    QString newId(const QString& kind);
    // Sets the document under "demo_new_<kind>_<n>" and gives that id.
    QCoro::Task<QString> addWithNewId(QString collectionName, QString kind, QVariantMap document);

    AppDatabase& m_database;
    Clock& m_clock;
    StaffMemberRecord m_memberOf;
    QTimeZone m_zone;

    bool m_loaded = false;
    SingleFlight<void> m_load;
    struct PreparedSeed;
    std::unique_ptr<PreparedSeed> m_prepared;
    QList<StreamSubscription> m_subscriptions;
    Completion m_firstMirrorRead;
    QList<TransactionModel> m_transactions;
    qint64 m_idCounter = 0;
};
