/*
 * Exercises the credit ledger service's writes and checks what ends up in the store rather than
 * what the service reports. Each test gets a fresh LedgerStore; entries are read back through the
 * cloud's inner database, apart from the service under test. Balances and entries are checked
 * together, since a change of balance is expected to leave an entry explaining it. The refusal
 * cases first seed a customer, then sign in a member with limited rights, attempt one write and
 * confirm that the stored data is as it was.
 */
#include "core/data/db/app_field_value.h"
#include "core/utils/error_text.h"
#include "features/khata/services/khata_service.h"
#include "features/permissions/permission_test_store.h"
#include "features/permissions/services/module_permission_denied.h"
#include "ledger_store.h"
#include "core/modules/service_set.h"

#include <QTest>

// Adding, editing and removing credit customers and booking their credit and payments: the
// new id and record outside a demo, the demo database's own id during one, the right on
// "/khata" checked before any write, and a deletion that leaves no entry of the customer behind.
class TestKhataService : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;

    const KhataService& service() { return m_store->context->services().get<const KhataService>(); }

    // The id and the three timestamps are deliberately implausible: a test that finds "ignored" or
    // a time of 1 to 3 microseconds in a new record knows the form's value was stored instead of
    // the service's own.
    static CustomerModel entered(const QString& name, double balance)
    {
        CustomerModel c;
        c.id = QStringLiteral("ignored");
        c.name = name;
        c.phone = QStringLiteral("9876543210");
        c.address = QStringLiteral("MG Road");
        c.balance = balance;
        c.createdAt = Timestamp::fromMicroseconds(1);
        c.updatedAt = Timestamp::fromMicroseconds(2);
        c.lastTransactionAt = Timestamp::fromMicroseconds(3);
        return c;
    }

    // Reads the whole collection and filters by customer here, so the result does not depend on a
    // query the service might share. Each entry must parse, as the model is dereferenced
    // unchecked.
    QList<TransactionModel> entriesOf(const QString& customerId)
    {
        QList<TransactionModel> entries;
        const QuerySnapshot all = awaitTask(Database(m_store->cloud->inner()).collection("users/store1/transactions").get());
        for (const DocumentSnapshot& entry : all.docs()) {
            const TransactionModel read = *TransactionModel::fromFirestore(*entry.data());
            if (read.customerId == customerId)
                entries.append(read);
        }
        return entries;
    }

    // Custom-only mode with a single "/khata" key makes the given actions the member's whole
    // grant. The uid set at the end must match the id in the seeded path, or the record would not
    // belong to the signed-in user.
    void signInMemberWith(const QStringList& khataActions)
    {
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = PermissionMap{{"/khata", khataActions}};
        m_store->seed("users/store1/members/member1", member.toFirestore());
        m_store->user.uid = "member1";
    }

private slots:
    void init()
    {
        m_store = std::make_unique<LedgerStore>();
        m_store->start();
    }
    void cleanup() { m_store.reset(); }

    void addMakesANewCustomerAsOfNow()
    {
        // A negative balance is money the customer paid ahead, so this takes the advance path
        // rather than opening with a debt.
        const QString id = awaitTask(service().addCustomer(entered("Meena", -250)));
        QVERIFY2(id.startsWith("customer_"), qPrintable(id));
        const auto stored = m_store->stored("users/store1/customers/" + id);
        QVERIFY(stored);
        const CustomerModel saved = *CustomerModel::fromFirestore(id, *stored);
        QCOMPARE(saved.name, QString("Meena"));
        QCOMPARE(saved.phone, QString("9876543210"));
        QCOMPARE(saved.address, std::optional<QString>("MG Road"));
        QCOMPARE(saved.balance, -250.0);
        // Exact equality works because the test does not move the clock between the add and this
        // check.
        QCOMPARE(saved.createdAt, m_store->clock.now());
        QVERIFY(!saved.updatedAt);
        QCOMPARE(saved.lastTransactionAt, std::optional(m_store->clock.now()));
        QVERIFY(!m_store->stored("users/store1/customers/ignored"));
        // The opening balance is an entry of the same batch; an advance is booked as a payment
        // that collected nothing.
        const QList<TransactionModel> booked = entriesOf(id);
        QCOMPARE(booked.size(), 1);
        QCOMPARE(booked.first().type, TransactionType::payment);
        // The amount is stored without a sign; the direction is in the type. An opening balance of
        // -250 therefore becomes a payment of 250.
        QCOMPARE(booked.first().amount, 250.0);
        QCOMPARE(booked.first().note, std::optional<QString>("Opening balance"));
        QCOMPARE(booked.first().paymentMode, std::optional<QString>("adjustment"));
    }

    // The sheet opened at 100 while a sale took the balance to 125: setting 40 books the
    // difference from 100, and the sale stays counted.
    void editWritesTheDetailsAndBooksTheCorrection()
    {
        // The stored balance is 125 while the edit below passes 100 as the figure the form opened
        // with, which stands for a sale of 25 landing in between.
        CustomerModel before = entered("Meena", 125);
        before.id = "c1";
        m_store->seed("users/store1/customers/c1", before.toFirestore());
        CustomerModel after = before;
        after.name = "Meena K";
        after.address.reset();
        after.balance = 40;
        awaitTask(service().updateCustomer(after, 100));
        const CustomerModel saved = *CustomerModel::fromFirestore("c1", *m_store->stored("users/store1/customers/c1"));
        QCOMPARE(saved.name, QString("Meena K"));
        QCOMPARE(saved.address, std::nullopt);
        // 40 less the opening 100 is a correction of -60, and 125 - 60 = 65. Writing the typed
        // figure outright would leave 40 and lose the sale of 25.
        QCOMPARE(saved.balance, 65.0);
        QCOMPARE(saved.createdAt, before.createdAt);
        QCOMPARE(saved.lastTransactionAt, std::optional(m_store->clock.now()));
        const QList<TransactionModel> booked = entriesOf("c1");
        QCOMPARE(booked.size(), 1);
        QCOMPARE(booked.first().type, TransactionType::payment);
        QCOMPARE(booked.first().amount, 60.0);
        QCOMPARE(booked.first().note, std::optional<QString>("Balance correction"));
        QCOMPARE(booked.first().paymentMode, std::optional<QString>("adjustment"));
        // An edit leaving the balance books nothing and keeps the last activity.
        after.name = "Meena Kumari";
        // The typed balance equals the opening figure passed along, so the difference is 0 even
        // though the store holds 65. The name changes, the balance stays at 65 and no second entry
        // appears.
        after.balance = 100;
        awaitTask(service().updateCustomer(after, 100));
        QCOMPARE(entriesOf("c1").size(), 1);
        QCOMPARE(m_store->stored("users/store1/customers/c1")->value("name").toString(), QString("Meena Kumari"));
        QCOMPARE(m_store->stored("users/store1/customers/c1")->value("balance").toDouble(), 65.0);
    }

    void demoAddTakesTheDemoId()
    {
        m_store->startDemo();
        const QString id = awaitTask(service().addCustomer(entered("Demo Guest", 10)));
        QVERIFY(!id.isEmpty());
        // The "customer_" prefix marks ids made outside a demo, so its absence shows that the demo
        // database chose this one.
        QVERIFY2(!id.startsWith("customer_"), qPrintable(id));
        const DocumentSnapshot saved =
            awaitTask(m_store->context->demoData().collection("customers").doc(id).get());
        QCOMPARE(saved.data()->value("name").toString(), QString("Demo Guest"));
    }

    // Another till's credit sale lands after the deletion read the customer's entries and before
    // its batch commits: its entry goes with the customer too.
    void aDeletionTakesTheEntriesBookedWhileItRan()
    {
        const QString id = awaitTask(service().addCustomer(entered("Meena", 100)));
        // Holds the deletion's commit back for 50 ms of the store's clock, opening a gap between
        // its reads and its commit for the sale to land in.
        m_store->cloud->commitDelay = std::chrono::milliseconds(50);
        // A QCoro task starts running when called, so the deletion is under way before it is
        // awaited. The one millisecond step that follows lets it get as far as the delayed commit.
        QCoro::Task<> deletion = service().deleteCustomer(id);
        m_store->advance(std::chrono::milliseconds(1));
        TransactionModel sale;
        sale.customerId = id;
        sale.type = TransactionType::purchase;
        sale.amount = 240;
        sale.billId = QStringLiteral("bill_9");
        sale.createdAt = m_store->clock.now();
        // Goes to the inner database directly, so this batch is not held by the delay and commits
        // ahead of the deletion.
        const Database other(m_store->cloud->inner());
        WriteBatch batch = other.batch();
        batch.update(other.doc("users/store1/customers/" + id), {{"balance", AppFieldValue::increment(other, 240.0)}});
        batch.set(other.doc("users/store1/transactions/credit_bill_9"), sale.toFirestore());
        awaitTask(batch.commit());
        m_store->cloud->commitDelay.reset();
        // 1 ms has passed already, so 60 more takes the clock to 61 ms, beyond the 50 ms delay,
        // and the held commit can go through.
        m_store->advance(std::chrono::milliseconds(60));
        awaitTask(std::move(deletion));
        QVERIFY(!m_store->stored("users/store1/customers/" + id));
        // Both entries must be gone: the opening balance of 100, which the deletion could read at
        // its start, and the sale of 240, which it could not.
        QCOMPARE(entriesOf(id).size(), 0);
    }

    void refusedWithoutTheRight_data()
    {
        // Each row grants three of the four actions and leaves out the one its write needs. Credit
        // needs create while a payment needs update, so neither right stands in for the other.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("write");
        QTest::newRow("add without create") << QStringList{"view", "update", "delete"} << "add";
        QTest::newRow("edit without update") << QStringList{"view", "create", "delete"} << "edit";
        QTest::newRow("delete without delete") << QStringList{"view", "create", "update"} << "delete";
        QTest::newRow("credit without create") << QStringList{"view", "update", "delete"} << "credit";
        QTest::newRow("payment without update") << QStringList{"view", "create", "delete"} << "payment";
    }

    void refusedWithoutTheRight()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, write);
        CustomerModel existing = entered("Meena", 100);
        existing.id = "c1";
        m_store->seed("users/store1/customers/c1", existing.toFirestore());
        signInMemberWith(actions);
        CustomerModel changed = existing;
        // Differs from the stored 100, so an edit that slipped past the check would show up as a
        // changed balance or a booked entry.
        changed.balance = 0;
        QString failure;
        try {
            if (write == "edit")
                awaitTask(service().updateCustomer(changed, 100));
            else if (write == "add")
                awaitTask(service().addCustomer(changed));
            else if (write == "delete")
                awaitTask(service().deleteCustomer("c1"));
            else if (write == "credit")
                awaitTask(service().addCredit("c1", std::nullopt, 50));
            else
                awaitTask(service().recordPaymentAtomic(std::nullopt, std::nullopt, "c1", std::nullopt, "cash", 50));
        } catch (const ModulePermissionDenied& denied) {
            // current_exception() is set only inside a handler, so the text is taken here. If
            // nothing is thrown, failure stays empty and the prefix check fails; another exception
            // type is not caught here.
            failure = errorText(std::current_exception());
        }
        QVERIFY2(failure.startsWith("You do not have permission"), qPrintable(failure));
        // The three checks cover the five writes between them: the customer is still there with
        // 100, no second customer was added, and no credit, payment or correction was booked.
        QCOMPARE(CustomerModel::fromFirestore("c1", *m_store->stored("users/store1/customers/c1"))->balance, 100.0);
        QCOMPARE(awaitTask(Database(m_store->cloud->inner()).collection("users/store1/customers").get()).size(), 1);
        QVERIFY(entriesOf("c1").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKhataService)
#include "tst_khata_service.moc"
