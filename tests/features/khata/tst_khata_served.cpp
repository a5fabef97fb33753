#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/modules/service_set.h"
#include "features/khata/services/khata_service.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/member_listing.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"

#include <QTest>
#include <cmath>
#include <memory>

namespace {

const QString kStore = QStringLiteral("users/ownerA");

QVariantMap khataMember(const QString& email, const QVariantList& actions = {"view", "create", "update", "delete"})
{
    return {{"email", email},
            {"role", "custom"},
            {"status", "active"},
            {"permissionMode", "custom_only"},
            {"customPermissions", QVariantMap{{"/khata", actions}}}};
}

}  // namespace

// A customer's balance is the sum of its ledger entries in the store of record: a client
// over the loopback network writes one only with the other, and every change the credit
// ledger service makes lands as one such commit that a second till reads back.
class TestKhataServed : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(9, 0)))};
    std::unique_ptr<ServedStoreFixture> m_served;
    std::unique_ptr<ServedTill> m_till;
    std::unique_ptr<ServedTill> m_owner;
    std::unique_ptr<ServedTill> m_keeper;   // khata without the delete right

    static Database databaseOf(ServedTill& till) { return till.context->database().database(); }
    const KhataService& khata() { return m_till->context->services().get<const KhataService>(); }

    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }
    // The customer's entries in the store of record, as a balance: purchases less payments.
    std::pair<double, int> bookedFor(const QString& customerId)
    {
        QuerySpec spec;
        spec.path = kStore + "/transactions";
        double sum = 0;
        int count = 0;
        for (const StoredDocument& entry : awaitTask(m_served->cloud().store()->runQuery(spec))) {
            if (entry.data.value("customerId").toString() != customerId)
                continue;
            const double amount = entry.data.value("amount").toDouble();
            sum += entry.data.value("type") == QVariant("payment") ? -amount : amount;
            ++count;
        }
        return {sum, count};
    }
    void verifyBalanced(const QString& customerId, double balance)
    {
        const std::optional<QVariantMap> customer = stored(kStore + "/customers/" + customerId);
        QVERIFY(customer);
        QCOMPARE(customer->value("balance").toDouble(), balance);
        QVERIFY(std::abs(bookedFor(customerId).first - balance) < 0.005);
    }
    static bool refused(QCoro::Task<> write)
    {
        try {
            awaitTask(std::move(write));
        } catch (const DatabaseError& error) {
            return error.kind() == DatabaseError::Kind::PermissionDenied;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        QList<std::pair<QString, QVariantMap>> documents{
            {kStore, {{"shopName", "Annapurna"}, {"status", "active"}, {"ownerUid", "ownerA"}}},
            {kStore + "/members/m-khata", khataMember("khata@quelmo.test")},
            {kStore + "/members/m-keeper", khataMember("keeper@quelmo.test", {"view", "create", "update"})},
            {kStore + "/customers/g1", {{"name", "Meena"}, {"phone", "9876543210"}, {"balance", 100.0}}},
            {kStore + "/transactions/e1", {{"customerId", "g1"}, {"type", "purchase"}, {"amount", 100.0}}},
            // A customer whose deletion stopped after its first batch: gone, marked, entries left.
            {kStore + "/deletedCustomers/g2", {{"deletedAt", QVariant::fromValue(m_clock.now())}}},
            {kStore + "/transactions/e2", {{"customerId", "g2"}, {"type", "purchase"}, {"amount", 80.0}, {"createdAt", QVariant::fromValue(m_clock.now())}}},
            {kStore + "/transactions/e3", {{"customerId", "g2"}, {"type", "payment"}, {"amount", 30.0}, {"createdAt", QVariant::fromValue(m_clock.now())}}},
        };
        for (const auto& [path, member] : QList(documents)) {
            if (const auto entry = storeListEntryFor(path, member))
                documents.append(*entry);
        }
        m_served->put(documents);
        m_till = std::make_unique<ServedTill>(*m_served, m_clock, "m-khata", "khata@quelmo.test", "ownerA");
        m_owner = std::make_unique<ServedTill>(*m_served, m_clock, "ownerA", "owner@quelmo.test", "ownerA");
        m_keeper = std::make_unique<ServedTill>(*m_served, m_clock, "m-keeper", "keeper@quelmo.test", "ownerA");
    }
    void cleanupTestCase()
    {
        m_till.reset();
        m_owner.reset();
        m_keeper.reset();
    }

    // A deletion mark is set and cleared with the delete right only: a till that may not delete
    // customers cannot have another till remove a customer's entries through one.
    void aDeletionMarkTakesTheDeleteRight()
    {
        const Database keeper = databaseOf(*m_keeper);
        const QVariantMap mark{{"deletedAt", QVariant::fromValue(m_clock.now())}};
        QVERIFY(refused(keeper.doc(kStore + "/deletedCustomers/g1").set(mark)));
        QVERIFY(refused(keeper.doc(kStore + "/deletedCustomers/g2").remove()));
        const Database member = databaseOf(*m_till);
        awaitTask(member.doc(kStore + "/deletedCustomers/g9").set(mark));
        awaitTask(member.doc(kStore + "/deletedCustomers/g9").remove());
        QVERIFY(!stored(kStore + "/deletedCustomers/g9"));
    }

    // A deletion left halfway is finished by another till: the gone customer's entries go, then
    // its mark; a mark beside a customer still there removes only itself.
    void aDeletionLeftHalfwayIsFinished()
    {
        awaitTask(databaseOf(*m_till).doc(kStore + "/deletedCustomers/g1").set({{"deletedAt", QVariant::fromValue(m_clock.now())}}));
        awaitTask(khata().finishDeletions());
        QCOMPARE(bookedFor("g2").second, 0);
        QVERIFY(!stored(kStore + "/deletedCustomers/g2"));
        QVERIFY(!stored(kStore + "/deletedCustomers/g1"));
        verifyBalanced("g1", 100);
    }

    // The client's own writes, refused by the store of record unless balance and entry come
    // together with the same figure; the owner's too.
    void aBalanceIsWrittenOnlyWithItsEntry()
    {
        for (ServedTill* till : {m_till.get(), m_owner.get()}) {
            const Database db = databaseOf(*till);
            const DocumentReference customer = db.doc(kStore + "/customers/g1");
            const DocumentReference entry = db.doc(kStore + "/transactions/raw1");
            const QVariantMap credit{{"customerId", "g1"}, {"type", "purchase"}, {"amount", 40.0}};
            QVERIFY(refused(customer.update({{"balance", AppFieldValue::increment(db, 40.0)}})));
            QVERIFY(refused(customer.update({{"balance", 0.0}})));
            QVERIFY(refused(entry.set(credit)));
            WriteBatch apart = db.batch();
            apart.update(customer, {{"balance", AppFieldValue::increment(db, 41.0)}});
            apart.set(entry, credit);
            QVERIFY(refused(apart.commit()));
            QVERIFY(refused(db.doc(kStore + "/transactions/e1").remove()));
            QVERIFY(refused(db.doc(kStore + "/transactions/e1").update({{"amount", 1.0}})));
            verifyBalanced("g1", 100);
        }
        const Database db = databaseOf(*m_till);
        WriteBatch together = db.batch();
        together.update(db.doc(kStore + "/customers/g1"), {{"balance", AppFieldValue::increment(db, 40.0)}});
        together.set(db.doc(kStore + "/transactions/raw1"), {{"customerId", "g1"}, {"type", "purchase"}, {"amount", 40.0}});
        awaitTask(together.commit());
        verifyBalanced("g1", 140);
        // The same entry booked again is refused: it is booked once.
        WriteBatch again = db.batch();
        again.update(db.doc(kStore + "/customers/g1"), {{"balance", AppFieldValue::increment(db, 40.0)}});
        again.set(db.doc(kStore + "/transactions/raw1"), {{"customerId", "g1"}, {"type", "purchase"}, {"amount", 40.0}});
        QVERIFY(refused(again.commit()));
        verifyBalanced("g1", 140);
    }

    // Every change through the credit ledger service: the opening balance, credit, a payment, a
    // correction over what the form opened with, then the customer's removal with its entries.
    void theServiceBooksEachChangeWithItsEntry()
    {
        CustomerModel entered;
        entered.name = "Ravi";
        entered.phone = "9123456780";
        entered.balance = 200;
        const QString id = awaitTask(khata().addCustomer(entered));
        verifyBalanced(id, 200);
        awaitTask(khata().addCredit(id, QString("rice"), 50));
        m_clock.advance(std::chrono::seconds(1));
        awaitTask(khata().recordPaymentAtomic(std::nullopt, std::nullopt, id, std::nullopt, "upi", 70.25));
        verifyBalanced(id, 179.75);
        CustomerModel edited = entered;
        edited.id = id;
        edited.name = "Ravi S";
        edited.balance = 120;
        m_clock.advance(std::chrono::seconds(1));
        awaitTask(khata().updateCustomer(edited, 200));   // the form opened at 200: 80 less
        verifyBalanced(id, 99.75);
        QCOMPARE(bookedFor(id).second, 4);
        QCOMPARE(stored(kStore + "/customers/" + id)->value("name").toString(), QString("Ravi S"));
        // A second till reads the balance the store holds.
        const DocumentSnapshot seen = awaitTask(databaseOf(*m_owner).doc(kStore + "/customers/" + id).get(Source::Server));
        QCOMPARE(seen.data()->value("balance").toDouble(), 99.75);
        awaitTask(khata().deleteCustomer(id));
        QVERIFY(!stored(kStore + "/customers/" + id));
        QCOMPARE(bookedFor(id).second, 0);
    }
};

QTEST_GUILESS_MAIN(TestKhataServed)
#include "tst_khata_served.moc"
