#include "core/utils/error_text.h"
#include "features/khata/services/khata_service.h"
#include "features/permissions/permission_test_store.h"
#include "features/permissions/services/module_permission_denied.h"
#include "ledger_store.h"
#include "core/modules/service_set.h"

#include <QTest>

// Adding and editing credit customers: the new id and record outside a demo, the demo
// database's own id during one, the right on "/khata" checked before any write.
class TestKhataService : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;

    const KhataService& service() { return m_store->context->services().get<const KhataService>(); }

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
        const QString id = awaitTask(service().addCustomer(entered("Meena", -250)));
        QVERIFY2(id.startsWith("customer_"), qPrintable(id));
        const auto stored = m_store->stored("users/store1/customers/" + id);
        QVERIFY(stored);
        const CustomerModel saved = *CustomerModel::fromFirestore(id, *stored);
        QCOMPARE(saved.name, QString("Meena"));
        QCOMPARE(saved.phone, QString("9876543210"));
        QCOMPARE(saved.address, std::optional<QString>("MG Road"));
        QCOMPARE(saved.balance, -250.0);
        QCOMPARE(saved.createdAt, m_store->clock.now());
        QVERIFY(!saved.updatedAt);
        QVERIFY(!saved.lastTransactionAt);
        QVERIFY(!m_store->stored("users/store1/customers/ignored"));
    }

    void updateWritesTheWholeRecord()
    {
        CustomerModel before = entered("Meena", 100);
        before.id = "c1";
        m_store->seed("users/store1/customers/c1", before.toFirestore());
        CustomerModel after = before;
        after.name = "Meena K";
        after.address.reset();
        after.balance = 40;
        awaitTask(service().updateCustomer(after));
        const CustomerModel saved = *CustomerModel::fromFirestore("c1", *m_store->stored("users/store1/customers/c1"));
        QCOMPARE(saved, after);
    }

    void demoAddTakesTheDemoId()
    {
        m_store->startDemo();
        const QString id = awaitTask(service().addCustomer(entered("Demo Guest", 10)));
        QVERIFY(!id.isEmpty());
        QVERIFY2(!id.startsWith("customer_"), qPrintable(id));
        const DocumentSnapshot saved =
            awaitTask(m_store->context->demoData().collection("customers").doc(id).get());
        QCOMPARE(saved.data()->value("name").toString(), QString("Demo Guest"));
    }

    void refusedWithoutTheRight_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("editing");
        QTest::newRow("add without create") << QStringList{"view", "update"} << false;
        QTest::newRow("edit without update") << QStringList{"view", "create"} << true;
    }

    void refusedWithoutTheRight()
    {
        QFETCH(QStringList, actions);
        QFETCH(bool, editing);
        CustomerModel existing = entered("Meena", 100);
        existing.id = "c1";
        m_store->seed("users/store1/customers/c1", existing.toFirestore());
        signInMemberWith(actions);
        CustomerModel changed = existing;
        changed.balance = 0;
        QString failure;
        try {
            if (editing)
                awaitTask(service().updateCustomer(changed));
            else
                awaitTask(service().addCustomer(changed));
        } catch (const ModulePermissionDenied& denied) {
            failure = errorText(std::current_exception());
        }
        QVERIFY2(failure.startsWith("You do not have permission"), qPrintable(failure));
        QCOMPARE(CustomerModel::fromFirestore("c1", *m_store->stored("users/store1/customers/c1"))->balance, 100.0);
        QCOMPARE(awaitTask(Database(m_store->cloud->inner()).collection("users/store1/customers").get()).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestKhataService)
#include "tst_khata_service.moc"
