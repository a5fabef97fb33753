/*
 * Runs the local demo session: seeds its database, mirrors the transaction ledger in memory and
 * offers the writes the demo's screens need. loadDemoData() takes a prepared seed or builds one,
 * loads it, then waits for the ledger's first snapshot before the session counts as loaded. Writes
 * go to the database alone, and new ledger entries reach the in-memory list through the listener.
 * The session can end during a wait, so loading checks after each one that its database is still
 * the current one.
 */
#include "core/services/demo/demo_data_service.h"

#include "core/async/background.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/demo/local_demo_database.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/data/demo/seed/seed_run.h"
#include "core/utils/clock.h"
#include "core/utils/uncaught_errors.h"
#include "models/customer_model.h"
#include "models/expense_model.h"
#include "models/product_model.h"

#include <QCoroFuture>

#include <stdexcept>

namespace {

const QString customerIdField = QStringLiteral("customerId");

QFuture<SeedDocuments> buildDemoSeed(Timestamp now, const QTimeZone& zone, const StaffMemberRecord& memberOf)
{
    // Everything is captured by value, since the work runs on another thread and may outlast the
    // caller's arguments.
    return runInBackground([now, zone, memberOf] {
        return RestaurantDemoSeed::documents(now, zone, RestaurantDemoSeed::staffPinHashes(), memberOf);
    });
}

DatabaseError noSession()
{
    return DatabaseError::state(QStringLiteral("No local demo session is active."));
}

DatabaseError sessionEnded()
{
    return DatabaseError::state(QStringLiteral("This demo session has ended."));
}

CollectionReference storeCollection(const Database& database, const QString& name)
{
    return database.collection(DemoSeed::storePath() + QLatin1Char('/') + name);
}

}  // namespace

// A seed under construction and the moment it was built for, from which load() judges its age.
struct DemoDataService::PreparedSeed
{
    Timestamp at;
    QFuture<SeedDocuments> documents;
};

DemoDataService::DemoDataService(AppDatabase& database, Clock& clock, StaffMemberRecord memberOf, QTimeZone zone)
    : m_database(database), m_clock(clock), m_memberOf(std::move(memberOf)), m_zone(std::move(zone))
{
}

DemoDataService::~DemoDataService()
{
    // The listeners' callbacks hold a bare pointer to this object, so they must not fire after it
    // is gone.
    for (StreamSubscription& subscription : m_subscriptions)
        subscription.cancel();
}

Database DemoDataService::demoDatabase() const
{
    // Looked up on each call, so a write made after the session ended fails instead of reaching
    // the old database.
    if (!m_database.demoDatabase())
        throw noSession();
    return Database(m_database.demoDatabase());
}

CollectionReference DemoDataService::collection(const QString& name) const
{
    return storeCollection(demoDatabase(), name);
}

QCoro::Task<> DemoDataService::loadDemoData()
{
    if (m_loaded)
        return []() -> QCoro::Task<> { co_return; }();
    // The loaded flag is set only at the end of load(), so a failed load can be tried again.
    return m_load.run([this] { return load(); });
}

QCoro::Task<> DemoDataService::load()
{
    // A demo already begun is reused; otherwise this load begins it.
    std::shared_ptr<LocalDemoDatabase> database = m_database.demoDatabase();
    if (!database)
        database = m_database.beginDemo();
    // A catch block cannot contain co_await, so the error is kept and the cleanup awaited after
    // it.
    std::exception_ptr error;
    try {
        // Built off the UI thread; a session ended meanwhile is not seeded. One prepared a few
        // minutes ago at most keeps its own "now": the demo's days and times read the same.
        constexpr qint64 freshMicros = Q_INT64_C(5) * 60 * 1000 * 1000;
        const Timestamp now = m_clock.now();
        // Taken out of the member, so a prepared seed serves one load at most.
        const std::unique_ptr<PreparedSeed> prepared = std::exchange(m_prepared, nullptr);
        // No prepared seed gives -1, and a clock set back gives a negative age; both lead to a
        // fresh build. A seed prepared 4 minutes ago (240,000,000 µs) is used, one exactly 5
        // minutes old is not.
        const qint64 age = prepared ? now.microsecondsSinceEpoch() - prepared->at.microsecondsSinceEpoch() : -1;
        QFuture<SeedDocuments> building = age >= 0 && age < freshMicros ? prepared->documents
                                                                        : buildDemoSeed(now, m_zone, m_memberOf);
        const SeedDocuments documents = co_await building;
        failIfEnded(database);
        database->loadSeedData(documents);
        co_await mirrorTransactions(Database(database));
        // Waiting for the first snapshot gave the session another chance to end, so it is checked
        // again before it counts as loaded.
        failIfEnded(database);
        m_loaded = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    // A session begun since then is not this load's to end.
    if (m_database.demoDatabase() == database)
        co_await clearDemoData();
    std::rethrow_exception(error);
}

void DemoDataService::prepareSeed()
{
    if (m_loaded || m_load.isRunning())
        return;
    const Timestamp now = m_clock.now();
    // A second call replaces the earlier preparation, so the newest "now" is the one kept.
    m_prepared = std::make_unique<PreparedSeed>(PreparedSeed{now, buildDemoSeed(now, m_zone, m_memberOf)});
}

void DemoDataService::failIfEnded(const std::shared_ptr<LocalDemoDatabase>& database) const
{
    // Comparing the pointers also catches a session that was ended and followed by a new one.
    if (m_database.demoDatabase() != database || database->isClosed())
        throw sessionEnded();
}

QCoro::Task<> DemoDataService::mirrorTransactions(Database database)
{
    // The listener's first snapshot is the first read; what goes wrong later is only reported.
    Completion firstRead;
    // Kept as a member so that clearDemoData() can end the wait below.
    m_firstMirrorRead = firstRead;
    // Before the first read is settled an error fails the load; afterwards nobody is waiting, so
    // it goes to the uncaught error report.
    auto failFirstOrReport = [firstRead](std::exception_ptr error) mutable {
        if (firstRead.isDone())
            UncaughtErrors::report(error);
        else
            firstRead.fail(error);
    };
    const StreamSubscription subscription = storeCollection(database, QStringLiteral("transactions")).snapshots().listen(
        nullptr,
        [this, firstRead, failFirstOrReport](const QuerySnapshot& snapshot) mutable {
            try {
                setTransactions(snapshot.docs());
                // Reached only when every entry was readable, so load() never goes on with a
                // ledger that failed to parse.
                firstRead.finish();
            } catch (...) {
                failFirstOrReport(std::current_exception());
            }
        },
        failFirstOrReport,
        [firstRead]() mutable { firstRead.fail(std::make_exception_ptr(sessionEnded())); });
    // A listener that is already inactive would bring no first snapshot to wait for.
    if (!subscription.isActive())
        firstRead.fail(std::make_exception_ptr(sessionEnded()));
    // Stored before the wait, so that clearing the session can cancel it at any point.
    m_subscriptions.append(subscription);
    co_await firstRead.wait();
}

void DemoDataService::setTransactions(const QList<DocumentSnapshot>& documents)
{
    QList<TransactionModel> records;
    records.reserve(documents.size());
    for (const DocumentSnapshot& document : documents) {
        ReadResult<TransactionModel> record = TransactionModel::fromFirestore(document.data().value_or(QVariantMap()), m_clock);
        // One unreadable entry would make the ledger's totals wrong: keep the last good list.
        if (!record)
            throw std::runtime_error(QStringLiteral("Demo transaction %1: %2").arg(document.id(), record.error()).toStdString());
        records.append(record.take());
    }
    // Replaced in one step after the whole snapshot was read, so readers never see half a ledger.
    m_transactions = std::move(records);
}

// Nothing in here suspends, so the session is already over when the call returns its task.
QCoro::Task<> DemoDataService::clearDemoData()
{
    const QList<StreamSubscription> subscriptions = std::exchange(m_subscriptions, {});
    // Cancelling is immediate: a cancelled subscription delivers nothing queued.
    for (StreamSubscription subscription : subscriptions)
        subscription.cancel();
    m_transactions.clear();
    // Numbering starts over, as the next session begins with a database of its own.
    m_idCounter = 0;
    m_loaded = false;
    m_prepared.reset();
    m_database.endDemo();
    // A load still waiting for the ledger's first snapshot would otherwise wait for ever.
    m_firstMirrorRead.fail(std::make_exception_ptr(sessionEnded()));
    co_return;
}

QList<TransactionModel> DemoDataService::getCustomerTransactions(const QString& customerId) const
{
    // Reads the mirror and not the database, so a new entry shows up once the listener has
    // delivered it.
    QList<TransactionModel> matching;
    for (const TransactionModel& transaction : m_transactions) {
        if (transaction.customerId == customerId)
            matching.append(transaction);
    }
    return matching;
}

QString DemoDataService::newId(const QString& kind)
{
    // One counter serves all kinds: a first product gets "demo_new_product_1" and a customer after
    // it "demo_new_customer_2".
    return QStringLiteral("demo_new_") + kind + QLatin1Char('_') + QString::number(++m_idCounter);
}

QCoro::Task<QString> DemoDataService::addWithNewId(QString collectionName, QString kind,
                                                   QVariantMap document)
{
    // Comes before the id is drawn, so a call without a session fails without using up a number.
    const CollectionReference target = collection(collectionName);
    const QString id = newId(kind);
    co_await target.doc(id).set(document);
    co_return id;
}

QCoro::Task<QString> DemoDataService::addProduct(const ProductModel& product)
{
    // The model is turned into a map before the coroutine starts, so the product need not outlive
    // this call.
    return addWithNewId(QStringLiteral("products"), QStringLiteral("product"), product.toFirestore());
}

QCoro::Task<> DemoDataService::updateProduct(const ProductModel& product)
{
    const DocumentReference document = collection(QStringLiteral("products")).doc(product.id);
    co_await document.update(product.toFirestore());
}

QCoro::Task<> DemoDataService::deleteProduct(const QString& id)
{
    const DocumentReference document = collection(QStringLiteral("products")).doc(id);
    co_await document.remove();
}

QCoro::Task<> DemoDataService::decrementStock(const QString& productId, qint64 quantity)
{
    const DocumentReference document = collection(QStringLiteral("products")).doc(productId);
    QVariantMap change;
    // Sent as a relative change, with no read beforehand: a quantity of 3 is an increment of -3,
    // taking a stock of 10 to 7.
    change.insert(QStringLiteral("stock"), AppFieldValue::increment(document.database(), QVariant::fromValue<qint64>(-quantity)));
    co_await document.update(change);
}

QCoro::Task<QString> DemoDataService::addCustomer(const CustomerModel& customer)
{
    return addWithNewId(QStringLiteral("customers"), QStringLiteral("customer"), customer.toFirestore());
}

QCoro::Task<> DemoDataService::updateCustomer(const CustomerModel& customer)
{
    const DocumentReference document = collection(QStringLiteral("customers")).doc(customer.id);
    co_await document.update(customer.toFirestore());
}

QCoro::Task<> DemoDataService::deleteCustomer(const QString& id)
{
    const CollectionReference customers = collection(QStringLiteral("customers"));
    const CollectionReference transactions = collection(QStringLiteral("transactions"));
    // The ledger entries are found by query first, because the batch needs a reference to each
    // document it removes.
    const QuerySnapshot entries = co_await transactions.where(customerIdField, FilterOperator::IsEqualTo, id).get();
    // The session is looked up again after the wait, so this throws when the demo has ended and
    // none is active.
    WriteBatch batch = demoDatabase().batch();
    batch.remove(customers.doc(id));
    for (const DocumentSnapshot& entry : entries.docs())
        batch.remove(entry.reference());
    // The customer and their entries go in one commit: a customer with 3 entries makes 4 removals.
    co_await batch.commit();
}

QCoro::Task<QString> DemoDataService::addTransaction(const QString& customerId, const QString& note,
                                                     TransactionType type, double amount)
{
    // Only the ledger entry is written here. The customer's balance stays as it is until
    // updateCustomerBalance() is called.
    TransactionModel transaction;
    transaction.customerId = customerId;
    transaction.type = type;
    transaction.amount = amount;
    transaction.note = note;
    transaction.createdAt = m_clock.now();
    return addWithNewId(QStringLiteral("transactions"), QStringLiteral("transaction"), transaction.toFirestore());
}

QCoro::Task<> DemoDataService::updateCustomerBalance(const QString& customerId, double amount)
{
    const DocumentReference document = collection(QStringLiteral("customers")).doc(customerId);
    QVariantMap change;
    // The amount is added to the stored balance, not put in its place: 50 on a balance of 200
    // gives 250, and a negative amount lowers it.
    change.insert(QStringLiteral("balance"), AppFieldValue::increment(document.database(), QVariant(amount)));
    co_await document.update(change);
}

QCoro::Task<QString> DemoDataService::addExpense(const ExpenseModel& expense)
{
    // An expense is stored under the id it brings along, so the shared counter is not touched.
    const DocumentReference document = collection(QStringLiteral("expenses")).doc(expense.id);
    co_await document.set(expense.toFirestore());
    co_return QString(expense.id);
}
