/*
 * Runs the demo data service against a demo database, through loading, writing, reading back and
 * ending the session. The cases share one clock, one database and one service, and cleanup ends
 * the session after each of them, so every case starts with no current demo. Most cases load
 * first, since the collections can be reached only while a demo is current. They then check the
 * stored documents directly, the snapshots a listener receives, or the error a task ends with. The
 * cases on prepared seeds move the clock between the steps and tell the seeds apart by their
 * timestamps.
 */
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/data/demo/local_demo_database.h"
#include "core/services/demo/demo_data_service.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "models/customer_model.h"
#include "models/expense_model.h"
#include "models/product_model.h"
#include "models/staff_model.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QSet>
#include <QTest>

namespace {

// The clock starts here in every case. The value ends in 123456 microseconds, so a timestamp cut
// to milliseconds on its way through the database would no longer compare equal.
const Timestamp seedNow = Timestamp::fromMicroseconds(Q_INT64_C(1797325200123456));

QString storeDoc(const QString& collectionAndId)
{
    // The demo store's data lies below one document: "staff/staff_0001" becomes
    // "users/demo_restaurant/staff/staff_0001".
    return QStringLiteral("users/demo_restaurant/") + collectionAndId;
}

bool exists(AppDatabase& database, const QString& path)
{
    // Reads whichever database is current at the call, so after a reset it looks in the new demo
    // database and not the old one.
    return awaitTask(database.database().doc(path).get()).exists();
}

bool waitDone(const auto& probe)
{
    // Runs the event loop while it waits, which the loading tasks need to get on, and gives false
    // after 60 seconds so a stuck load fails instead of hanging.
    return QTest::qWaitFor([&] { return probe.isDone(); }, 60000);
}

CustomerModel customerNamed(const QString& name)
{
    // The id is left unset: addCustomer makes one and returns it.
    CustomerModel customer;
    customer.name = name;
    customer.phone = QStringLiteral("0001234567");
    customer.createdAt = seedNow;
    return customer;
}

}  // namespace

// The demo session's data: one seed per load however many callers wait, the ledger mirror, the
// writes features make during a demo, and the end of the session.
class TestDemoDataService : public QObject
{
    Q_OBJECT

    FakeClock m_clock{seedNow};
    // Stands between the clock and the service because members are built in order: it needs the
    // clock, and the service needs both. They are torn down in reverse, so the service goes first.
    AppDatabase m_database{m_clock, nullptr};
    // One service for all cases, as in the program: the staff PIN hashes are made once.
    DemoDataService m_service{m_database, m_clock, &DemoStaffLinkService::seededMember};

private slots:
    void cleanup()
    {
        // Qt Test runs this after each test function and each data row, also after a failed one.
        // Without it a loaded session would make the next load complete at once.
        awaitTask(m_service.clearDemoData());
        // Some cases move the clock, and later ones compare stored times with the starting time.
        m_clock.set(seedNow);
    }

    void overlappingLoadsSeedOnce()
    {
        AppDatabase& database = m_database;
        DemoDataService& service = m_service;
        // As the sign-in state does, the demo database is begun before the store is opened.
        const std::shared_ptr<LocalDemoDatabase> demo = database.beginDemo();
        SnapshotRecorder<QuerySnapshot> products(Database(demo).collection(storeDoc(QStringLiteral("products"))).snapshots());
        // Waits for the snapshot of the still empty collection, so that the seed is certain to
        // show as a second one.
        QVERIFY(products.waitForValues(1));

        TaskProbe<void> first(service.loadDemoData());
        // Called before the first load has been waited for, so the two overlap unless the first
        // finishes at once.
        TaskProbe<void> second(service.loadDemoData());
        QVERIFY(waitDone(first));
        QVERIFY(waitDone(second));
        QVERIFY2(!first.hasError(), qPrintable(first.errorText()));
        QVERIFY(!second.hasError());
        QVERIFY(service.isLoaded());
        // The load fills the demo that was already begun. Replacing it would leave listeners such
        // as the recorder above on a database nobody writes to.
        QCOMPARE(database.demoDatabase(), demo);

        // Once loaded, a call completes at once and seeds nothing.
        TaskProbe<void> third(service.loadDemoData());
        // Checked before any event runs, so the call must have finished without waiting.
        QVERIFY(third.isDone());
        QVERIFY(!third.hasError());
        // Lets late snapshots arrive before they are counted, or an extra seed could go unnoticed.
        settleEvents(Database(demo));
        // One empty snapshot and one with all 150 products: the products arrive in a single
        // commit, and the second and third calls add none.
        QCOMPARE(products.values().size(), 2);
        QCOMPARE(products.values().constLast().size(), 150);
    }

    // The PINs are hashed when the program is built: a demo load waits for no hashing, and each
    // seeded member still signs in with their own PIN only.
    void seededStaffSignInWithTheirOwnPins_data()
    {
        QTest::addColumn<QString>("staffId");
        QTest::addColumn<QString>("pin");
        // The other PIN belongs to another seeded member, so accepting it would mean that members
        // can sign in as each other. The last four digits of the id and the PIN run together: 0016
        // goes with 4116.
        QTest::addColumn<QString>("otherPin");
        QTest::newRow("first") << "staff_0001" << "4101" << "4102";
        QTest::newRow("middle") << "staff_0016" << "4116" << "4101";
        QTest::newRow("last") << "staff_0030" << "4130" << "4129";
    }

    void seededStaffSignInWithTheirOwnPins()
    {
        QFETCH(QString, staffId);
        QFETCH(QString, pin);
        QFETCH(QString, otherPin);
        awaitTask(m_service.loadDemoData());
        const DocumentSnapshot stored = awaitTask(m_service.collection(QStringLiteral("staff")).doc(staffId).get());
        // The document is read into a model the way the program reads it, so the check covers the
        // stored form of the hash as well.
        const ReadResult<StaffModel> staff = StaffModel::fromFirestore(stored.id(), *stored.data(), m_clock);
        QVERIFY(staff.ok());
        QVERIFY(staff->pinHash && staff->pinHash->startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(staff->verifyPin(pin));
        QVERIFY(!staff->verifyPin(otherPin));
    }

    void seededPinHashesAreSaltedEachTheirOwn()
    {
        awaitTask(m_service.loadDemoData());
        const QuerySnapshot staff = awaitTask(m_service.collection(QStringLiteral("staff")).get());
        QSet<QString> hashes;
        QSet<QString> salts;
        for (const DocumentSnapshot& member : staff.docs()) {
            const QString hash = member.get(QStringLiteral("pinHash")).toString();
            hashes.insert(hash);
            // The encoded hash begins with a dollar sign, so section 0 is empty. Then come the
            // algorithm, the version, the cost parameters and, as section 4, the salt.
            salts.insert(hash.section(QLatin1Char('$'), 4, 4));
        }
        QCOMPARE(staff.size(), 30);
        // A set drops duplicates, so 30 entries for 30 members means that no two share a hash, and
        // likewise a salt below.
        QCOMPARE(hashes.size(), 30);
        QCOMPARE(salts.size(), 30);
    }

    // A seed begun as the demo starts is the one the store's opening loads, with that start's
    // days and times; one begun longer ago is made again for the time of the load.
    void aPreparedSeedIsLoadedWhileRecent_data()
    {
        QTest::addColumn<qint64>("minutesLater");
        QTest::addColumn<bool>("prepared");
        QTest::newRow("a minute later") << qint64(1) << true;
        QTest::newRow("ten minutes later") << qint64(10) << false;
        // With the clock set back the seed would carry times that lie ahead of the load, so it is
        // made again however small the step.
        QTest::newRow("the clock set back") << qint64(-1) << false;
    }
    void aPreparedSeedIsLoadedWhileRecent()
    {
        QFETCH(qint64, minutesLater);
        QFETCH(bool, prepared);
        m_database.beginDemo();
        // The seed is begun while the clock still shows the starting time. The clock must move
        // only afterwards, or both seeds would carry the same time.
        m_service.prepareSeed();
        // Minutes become microseconds: ten minutes add 600,000,000.
        const Timestamp loadedAt = Timestamp::fromMicroseconds(seedNow.microsecondsSinceEpoch() + minutesLater * 60 * 1000 * 1000);
        m_clock.set(loadedAt);
        awaitTask(m_service.loadDemoData());
        QVERIFY(m_service.isLoaded());
        const DocumentSnapshot staff = awaitTask(m_database.database().doc(storeDoc(QStringLiteral("staff/staff_0001"))).get());
        QVERIFY(staff.exists());
        // The time on a staff record tells which seed was stored: the starting time for the
        // prepared one, the time of the load for one made afresh.
        QCOMPARE(staff.get(QStringLiteral("updatedAt")).value<Timestamp>(), prepared ? seedNow : loadedAt);
    }

    // Ending the session drops a prepared seed: the next session's load makes its own.
    void endingTheSessionDropsThePreparedSeed()
    {
        m_database.beginDemo();
        m_service.prepareSeed();
        awaitTask(m_service.clearDemoData());
        // One minute is short enough for a prepared seed to be used, as the case above shows. A
        // new time on the record can therefore come only from the seed having been dropped, not
        // from its age.
        m_clock.set(Timestamp::fromMicroseconds(seedNow.microsecondsSinceEpoch() + Q_INT64_C(60) * 1000 * 1000));
        awaitTask(m_service.loadDemoData());
        const DocumentSnapshot staff = awaitTask(m_database.database().doc(storeDoc(QStringLiteral("staff/staff_0001"))).get());
        QCOMPARE(staff.get(QStringLiteral("updatedAt")).value<Timestamp>(), m_clock.now());
    }

    void loadBeginsADemoWhenNoneIsCurrent()
    {
        AppDatabase& database = m_database;
        DemoDataService& service = m_service;
        // Nothing has begun a demo here, so the load must begin one itself before it can write.
        awaitTask(service.loadDemoData());
        QVERIFY(database.isDemo());
        QVERIFY(exists(database, QStringLiteral("users/demo_restaurant")));
        QVERIFY(exists(database, storeDoc(QStringLiteral("bills/bills_2000"))));
    }

    void failedLoadLeavesNoDemoAndTheNextStartsAfresh()
    {
        AppDatabase& database = m_database;
        DemoDataService& service = m_service;
        const std::shared_ptr<LocalDemoDatabase> broken = database.beginDemo();
        // A closed database stays the current demo, so the load picks it up and fails when it
        // tries to use it.
        awaitTask(broken->close());

        TaskProbe<void> failed(service.loadDemoData());
        QVERIFY(waitDone(failed));
        QCOMPARE(failed.errorText(), QStringLiteral("This demo session has ended."));
        QVERIFY(!service.isLoaded());
        // The failed load ends the demo as well. If the closed database stayed current, the next
        // load would take it up again and fail the same way.
        QVERIFY(!database.isDemo());
        QCOMPARE(errorOf([&] { service.collection(QStringLiteral("bills")); })->message(),
                 QStringLiteral("No local demo session is active."));

        awaitTask(service.loadDemoData());
        QVERIFY(service.isLoaded());
        // The test still holds the old database, so its address cannot be used again and comparing
        // the pointers is sound.
        QVERIFY(database.demoDatabase() != broken);
        QVERIFY(exists(database, storeDoc(QStringLiteral("bills/bills_0001"))));
    }

    void overlappingCallersShareTheFailure()
    {
        // A service of its own: its first load waits for the PIN hashes, so both calls overlap.
        AppDatabase database(m_clock, nullptr);
        // It also gets its own database, since a database has one current demo and this one is
        // broken on purpose. Only the clock is shared with the other cases.
        DemoDataService service(database, m_clock, &DemoStaffLinkService::seededMember);
        const std::shared_ptr<LocalDemoDatabase> broken = database.beginDemo();
        awaitTask(broken->close());

        TaskProbe<void> first(service.loadDemoData());
        TaskProbe<void> second(service.loadDemoData());
        // Proves that the first load was still running when the second call was made, so the
        // second joined it rather than starting after the failure.
        QVERIFY(!first.isDone());
        QVERIFY(waitDone(first));
        QVERIFY(waitDone(second));
        QCOMPARE(first.errorText(), QStringLiteral("This demo session has ended."));
        QCOMPARE(second.errorText(), first.errorText());
        QVERIFY(!database.isDemo());
    }

    void endingTheSessionBeforeTheLedgerIsReadFailsTheLoad()
    {
        AppDatabase& database = m_database;
        DemoDataService& service = m_service;
        awaitTask(service.loadDemoData());   // the PIN hashes are made: the next load seeds at once
        awaitTask(service.clearDemoData());

        TaskProbe<void> loading(service.loadDemoData());
        QVERIFY(!loading.isDone());   // seeded, waiting for the ledger's first snapshot
        // The load is left unfinished on purpose. Ending the session must finish it with an error,
        // or its caller would wait for a snapshot that never comes.
        awaitTask(service.clearDemoData());
        QVERIFY(waitDone(loading));
        QCOMPARE(loading.errorText(), QStringLiteral("This demo session has ended."));
        // The cancelled load must not mark the service as loaded, or the next load would return at
        // once with no data behind it.
        QVERIFY(!service.isLoaded());
        QVERIFY(!database.isDemo());
    }

    void newIdsShareOneCounterAndResetRestoresTheSeed()
    {
        AppDatabase& database = m_database;
        DemoDataService& service = m_service;
        awaitTask(service.loadDemoData());

        QCOMPARE(awaitTask(service.addCustomer(customerNamed(QStringLiteral("Asha Rao")))), QStringLiteral("demo_new_customer_1"));
        QCOMPARE(awaitTask(service.addCustomer(customerNamed(QStringLiteral("Ravi Rao")))), QStringLiteral("demo_new_customer_2"));
        ProductModel product = sampleProduct();
        // The number goes on across kinds: two customers took 1 and 2, so the first product gets
        // 3.
        QCOMPARE(awaitTask(service.addProduct(product)), QStringLiteral("demo_new_product_3"));
        // A seeded record is removed and new ones are added, so the reset can be checked both
        // ways: the product returns and the customer is gone.
        awaitTask(service.deleteProduct(QStringLiteral("products_0001")));
        QVERIFY(!exists(database, storeDoc(QStringLiteral("products/products_0001"))));
        const std::shared_ptr<LocalDemoDatabase> before = database.demoDatabase();

        // Reset as the sign-in state runs it: clear, then load on a new demo database.
        awaitTask(service.clearDemoData());
        // The pointer taken before the clear keeps the old database alive, so its closed state can
        // still be read.
        QVERIFY(before->isClosed());
        awaitTask(service.loadDemoData());
        QVERIFY(database.demoDatabase() != before);
        QVERIFY(exists(database, storeDoc(QStringLiteral("products/products_0001"))));
        QVERIFY(!exists(database, storeDoc(QStringLiteral("customers/demo_new_customer_1"))));
        // The counter starts again with the session. Had it gone on from the three records above,
        // this id would end in 4.
        QCOMPARE(awaitTask(service.addTransaction(QStringLiteral("customers_0001"), QStringLiteral("Paid"),
                                                  TransactionType::payment, 10.0)),
                 QStringLiteral("demo_new_transaction_1"));
    }

    void mirrorFollowsTheLedger()
    {
        DemoDataService& service = m_service;
        awaitTask(service.loadDemoData());
        const QString customer = QStringLiteral("customers_0001");
        // The stored entries are counted by a query of the database, to compare with what the
        // service holds in memory.
        const qint64 seeded = awaitTask(service.collection(QStringLiteral("transactions"))
                                            .where(QStringLiteral("customerId"), FilterOperator::IsEqualTo, customer)
                                            .count()
                                            .get())
                                  .count;
        QVERIFY(seeded > 0);
        // This call returns a list at once and not a task. It can do so because the load waits for
        // the ledger's first snapshot before it completes.
        QCOMPARE(service.getCustomerTransactions(customer).size(), seeded);

        const Timestamp later = Timestamp::fromMicroseconds(seedNow.microsecondsSinceEpoch() + 60000000);
        // Moved on by 60 seconds so that the new entry's time differs from the start. The service
        // takes that time from the clock, not from the caller.
        m_clock.set(later);
        awaitTask(service.addTransaction(customer, QStringLiteral("Settled at the counter"), TransactionType::payment, 125.5));
        // The ledger in memory follows the database's snapshots, so the new entry may show up a
        // little after the write has finished.
        QVERIFY(QTest::qWaitFor([&] { return service.getCustomerTransactions(customer).size() == seeded + 1; }, 5000));
        const QList<TransactionModel> entries = service.getCustomerTransactions(customer);
        // Found by its note, so the test does not depend on the order of the entries.
        const auto added = std::find_if(entries.cbegin(), entries.cend(), [](const TransactionModel& t) {
            return t.note == QStringLiteral("Settled at the counter");
        });
        QVERIFY(added != entries.cend());
        QCOMPARE(added->amount, 125.5);
        QCOMPARE(added->type, TransactionType::payment);
        QCOMPARE(added->createdAt, later);
        // No bill and no payment mode were passed, and both must stay unset rather than become
        // empty values.
        QVERIFY(!added->billId);
        QVERIFY(!added->paymentMode);

        awaitTask(service.clearDemoData());
        // After the session this gives an empty list, while collection fails with an error.
        QVERIFY(service.getCustomerTransactions(customer).isEmpty());
    }

    void deletingACustomerRemovesTheirLedgerInOneBatch()
    {
        AppDatabase& database = m_database;
        DemoDataService& service = m_service;
        awaitTask(service.loadDemoData());
        const QString customer = QStringLiteral("customers_0002");
        const CollectionReference transactions = service.collection(QStringLiteral("transactions"));
        SnapshotRecorder<QuerySnapshot> ledger(transactions.snapshots());
        QVERIFY(ledger.waitForValues(1));
        const qsizetype before = ledger.values().constFirst().size();
        const qsizetype theirs = service.getCustomerTransactions(customer).size();
        // A customer without entries would make the checks below pass with nothing deleted from
        // the ledger.
        QVERIFY(theirs > 0);

        awaitTask(service.deleteCustomer(customer));
        settleEvents(database.database());
        QVERIFY(!exists(database, storeDoc(QStringLiteral("customers/") + customer)));
        // The first snapshot and one more for the whole deletion. Removing the entries one by one
        // would send a snapshot for each of them.
        QCOMPARE(ledger.values().size(), 2);
        // Exactly this customer's entries are gone. With none left over and none of the others
        // missing, the size is the old one less theirs.
        QCOMPARE(ledger.values().constLast().size(), before - theirs);
        QVERIFY(service.getCustomerTransactions(customer).isEmpty());
        QVERIFY(exists(database, storeDoc(QStringLiteral("customers/customers_0003"))));
    }

    void incrementsAndRecordWrites()
    {
        DemoDataService& service = m_service;
        awaitTask(service.loadDemoData());
        const DocumentReference product = service.collection(QStringLiteral("products")).doc(QStringLiteral("products_0002"));
        const qint64 stock = awaitTask(product.get()).get(QStringLiteral("stock")).toLongLong();
        awaitTask(service.decrementStock(QStringLiteral("products_0002"), 3));
        const QVariant after = awaitTask(product.get()).get(QStringLiteral("stock"));
        // The stock must remain a 64-bit integer after the decrement. A floating-point value would
        // pass the next check but change the type of the stored field.
        QCOMPARE(after.metaType(), QMetaType::fromType<qint64>());
        QCOMPARE(after.toLongLong(), stock - 3);

        const DocumentReference customer = service.collection(QStringLiteral("customers")).doc(QStringLiteral("customers_0004"));
        const double balance = awaitTask(customer.get()).get(QStringLiteral("balance")).toDouble();
        // The amount is added with its sign, so -20.25 lowers the balance. It is a change and not
        // the new balance.
        awaitTask(service.updateCustomerBalance(QStringLiteral("customers_0004"), -20.25));
        QCOMPARE(awaitTask(customer.get()).get(QStringLiteral("balance")).toDouble(), balance - 20.25);

        ExpenseModel expense;
        expense.id = QStringLiteral("expense_from_form");
        expense.amount = 480.0;
        expense.createdAt = seedNow;
        expense.date = QStringLiteral("2026-12-15");
        // An expense that brings its own id keeps it, unlike the customers and products above, and
        // takes no number from the counter.
        QCOMPARE(awaitTask(service.addExpense(expense)), expense.id);
        const DocumentSnapshot stored = awaitTask(service.collection(QStringLiteral("expenses")).doc(expense.id).get());
        QCOMPARE(ExpenseModel::fromFirestore(stored.id(), *stored.data())->amount, 480.0);

        // An update of a missing document fails as the demo database defines it.
        ProductModel missing = sampleProduct();
        missing.id = QStringLiteral("no_such_product");
        // An update must not create the document, so a product that was never stored gives an
        // error.
        QVERIFY(errorOf([&] { return service.updateProduct(missing); }).has_value());
    }

    void collectionAfterExitIsAStateError()
    {
        AppDatabase& database = m_database;
        DemoDataService& service = m_service;
        awaitTask(service.loadDemoData());
        // Taken before the session ends, because afterwards the database no longer hands it out.
        const std::shared_ptr<LocalDemoDatabase> demo = database.demoDatabase();
        awaitTask(service.clearDemoData());
        QVERIFY(!service.isLoaded());
        QVERIFY(!database.isDemo());
        QVERIFY(demo->isClosed());
        const std::optional<DatabaseError> error = errorOf([&] { service.collection(QStringLiteral("products")); });
        QVERIFY(error);
        // The kind matters as well as the text, since it lets callers tell a missing session from
        // other database errors.
        QCOMPARE(error->kind(), DatabaseError::Kind::State);
        QCOMPARE(error->message(), QStringLiteral("No local demo session is active."));
        // Writes fail in the same way as direct access, so a form saved after the demo has ended
        // gets an error and is not silently lost.
        QCOMPARE(errorOf([&] { return service.addCustomer(customerNamed(QStringLiteral("Late"))); })->message(),
                 QStringLiteral("No local demo session is active."));
    }

private:
    static ProductModel sampleProduct()
    {
        ProductModel product;
        // The id is left unset so that addProduct makes one. The failing update sets its own.
        product.name = QStringLiteral("Chef's Thali");
        product.price = 240.0;
        product.createdAt = seedNow;
        return product;
    }
};

QTEST_GUILESS_MAIN(TestDemoDataService)
#include "tst_demo_data_service.moc"
