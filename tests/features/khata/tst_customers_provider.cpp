/*
 * Runs the credit customer providers against a LedgerStore rebuilt for each test, so nothing
 * written in one case reaches the next. Data goes in through seeding, the offline storage or the
 * credit ledger service, and comes back through a watched provider handle. A watched list starts
 * out loading, so its contents are awaited with the QTRY macros, which keep the event loop
 * turning. In the cloud cases a write is followed by refresh() or by moving the store's clock; in
 * the demo cases the list has to change without either.
 */
#include "features/khata/providers/customers_provider.h"
#include "features/khata/services/khata_service.h"
#include "core/modules/service_set.h"
#include "ledger_store.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// The credit customers as the tills see them: loading then the demo store's list, the list
// after a save and a delete, the cloud list over its poll, and a failed read.
class TestCustomersProvider : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;

    // Phone and creation time are the same for each customer, so tests tell records apart by id,
    // name and balance alone.
    static CustomerModel customer(const QString& id, const QString& name, double balance = 0)
    {
        CustomerModel c;
        c.id = id;
        c.name = name;
        c.phone = QStringLiteral("9000000001");
        c.balance = balance;
        c.createdAt = Timestamp::fromMicroseconds(1797304564000000);
        return c;
    }

    static QStringList names(const QList<CustomerModel>& customers)
    {
        QStringList out;
        for (const CustomerModel& c : customers)
            out.append(c.name);
        return out;
    }

    // Gives -1 when the id is absent, which the demo test relies on to show that a deleted
    // customer has left the list.
    static qsizetype indexOf(const QList<CustomerModel>& customers, const QString& id)
    {
        for (qsizetype i = 0; i < customers.size(); ++i)
            if (customers.at(i).id == id)
                return i;
        return -1;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<LedgerStore>();
        m_store->start();
    }
    // Provider handles are locals of the test functions, so they are already gone when the store
    // is dropped here.
    void cleanup() { m_store.reset(); }

    void demoListLoadsThenFollowsWrites()
    {
        m_store->startDemo();
        AppContext& context = *m_store->context;
        auto customers = context.providers().watch<CustomersProvider>();
        // Checked before anything turns the event loop, while the load is still pending: loading
        // and having no value must hold together.
        QVERIFY(customers->isLoading());
        QVERIFY(!customers->hasValue());
        QTRY_VERIFY(customers->hasValue());
        QVERIFY(!customers->isLoading());
        QCOMPARE(customers->value().size(), 200);
        // The expected order comes from QString's own less-than, which compares code units and is
        // case sensitive. The provider has to deliver that same order.
        QStringList sorted = names(customers->value());
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names(customers->value()), sorted);

        awaitTask(context.offlineStorage().addCustomer(customer("c_new", "Aaron Fresh", 120)));
        // No refresh and no clock step comes between the write and this wait, so the list must
        // notice a demo write by itself: 200 customers become 201.
        QTRY_COMPARE(customers->value().size(), 201);
        const qsizetype at = indexOf(customers->value(), "c_new");
        QVERIFY(at >= 0);
        QCOMPARE(customers->value().at(at).balance, 120.0);

        awaitTask(context.offlineStorage().deleteCustomer("c_new"));
        QTRY_COMPARE(customers->value().size(), 200);
        QCOMPARE(indexOf(customers->value(), "c_new"), qsizetype(-1));
    }

    void cloudListFollowsItsPoll()
    {
        m_store->seed("users/store1/customers/c1", customer("c1", "Meena").toFirestore());
        AppContext& context = *m_store->context;
        auto customers = context.providers().watch<CustomersProvider>();
        QTRY_VERIFY(customers->hasValue());
        QCOMPARE(names(customers->value()), QStringList{"Meena"});

        awaitTask(context.offlineStorage().addCustomer(customer("c2", "Farhan", 40)));
        // Asks for a new read at once, so the second customer shows up without the clock being
        // moved.
        customers->refresh();
        QTRY_COMPARE(customers->value().size(), 2);

        awaitTask(context.offlineStorage().deleteCustomer("c1"));
        // No refresh this time: the deletion has to arrive through the poll, and moving the
        // store's clock by five seconds lets it come due without a real wait.
        m_store->advance(5s);
        QTRY_COMPARE(names(customers->value()), QStringList{"Farhan"});
    }

    void storeSwitchRebuilds()
    {
        m_store->seed("users/store1/customers/c1", customer("c1", "Meena").toFirestore());
        m_store->seed("users/store2", {{"shopName", "Second"}, {"ownerUid", "owner1"}});
        m_store->seed("users/store2/customers/c9", customer("c9", "Zoya").toFirestore());
        AppContext& context = *m_store->context;
        auto customers = context.providers().watch<CustomersProvider>();
        QTRY_COMPARE(names(customers->value()), QStringList{"Meena"});
        // Choosing the store comes first, then the scope keys are synced to it. The handle watched
        // before the switch is kept, so it must itself turn from Meena to Zoya.
        context.activeStore().setChosenStoreId("store2");
        context.syncScopeKeys();
        QTRY_COMPARE(names(customers->value()), QStringList{"Zoya"});
    }

    // A build that cannot reach the store's services is an error, shown until the next build.
    void failedBuildIsTheError()
    {
        // A bare scope with no AppContext behind it. The error is expected as soon as watch
        // returns, hence plain QVERIFY rather than a wait.
        ProviderScope scope;
        auto customers = scope.watch<CustomersProvider>();
        QVERIFY(customers->hasError());
        QVERIFY(!customers->hasValue());
        QVERIFY(!customers->isLoading());
        QVERIFY(!customers->errorText().isEmpty());
    }

    void qmlSeesTheList()
    {
        m_store->seed("users/store1/customers/c1", customer("c1", "Meena", 75).toFirestore());
        auto customers = m_store->context->providers().watch<CustomersProvider>();
        const QMetaObject* meta = customers->metaObject();
        // An unknown name gives index -1 and then an invalid property, so renaming the property
        // fails at isValid() below instead of reading nothing.
        const QMetaProperty list = meta->property(meta->indexOfProperty("customers"));
        QVERIFY(list.isValid());
        QVERIFY(list.hasNotifySignal());
        // Attached before the event loop turns, so the change announced when the list arrives is
        // recorded.
        QSignalSpy changed(customers.get(), &ProviderBase::changed);
        QTRY_VERIFY(customers->hasValue());
        QVERIFY(!changed.isEmpty());
        const QVariantList rows = list.read(customers.get()).toList();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value<CustomerModel>().balance, 75.0);
    }

    // One customer and its entries, in the cloud and during a demo: the customer yields
    // nothing once deleted, the entries come newest first, and a demo has no unsent writes.
    void oneCustomerAndItsEntries_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("cloud") << false;
        QTest::newRow("demo") << true;
    }
    void oneCustomerAndItsEntries()
    {
        QFETCH(bool, demo);
        if (demo)
            m_store->startDemo();
        AppContext& context = *m_store->context;
        const KhataService& khata = context.services().get<const KhataService>();
        // The zero opening balance leads to no entry, so the credit and the payment below are the
        // two entries expected. The id set here is not used; later steps take the one addCustomer
        // returns.
        CustomerModel entered = customer("ignored", "Meena", 0);
        const QString id = awaitTask(khata.addCustomer(entered));
        auto one = context.providers().watch<CustomerProvider>(id);
        auto entries = context.providers().watch<CustomerTransactionsProvider>(id);
        auto unsent = context.providers().watch<CustomersSyncStatusProvider>();
        // Two levels are tested: the outer one says the read has finished, the inner one that the
        // customer exists.
        QTRY_VERIFY(one->hasValue() && one->value().has_value());
        QCOMPARE(one->value()->name, QString("Meena"));
        if (demo) {
            awaitTask(context.demoData().addTransaction(id, "first", TransactionType::purchase, 40));
            // A second between the bookings gives them different times, so newest first has one
            // right answer.
            m_store->advance(1s);
            awaitTask(context.demoData().addTransaction(id, "second", TransactionType::payment, 15));
        } else {
            awaitTask(khata.addCredit(id, QString("first"), 40));
            m_store->advance(1s);
            awaitTask(khata.recordPaymentAtomic(std::nullopt, std::nullopt, id, QString("second"), "cash", 15));
            entries->refresh();
        }
        QTRY_COMPARE(entries->value().size(), 2);
        QCOMPARE(entries->value().first().note, std::optional<QString>("second"));
        QTRY_VERIFY(unsent->hasValue());
        if (demo)
            QVERIFY(unsent->value().isEmpty());
        awaitTask(khata.deleteCustomer(id));
        if (!demo) {
            one->refresh();
            entries->refresh();
        }
        // After the deletion the provider still has a value, but that value is an empty optional:
        // a missing customer is a result, not an error or an endless load.
        QTRY_VERIFY(one->hasValue() && !one->value().has_value());
        QTRY_VERIFY(entries->value().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCustomersProvider)
#include "tst_customers_provider.moc"
