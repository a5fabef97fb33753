/*
 * Drives the khata service with random but repeatable writes and keeps its own account beside it:
 * the expected balances in paise, the number of entries, and the customers still there. Each step
 * awaits one write and then books it in that account by the same rules. At the end the stored
 * documents are read directly and compared with the account and with one another. The second test
 * takes the clock out of play and checks that credits made at the same instant stay apart. init
 * makes a new store for each seed, so a sequence starts with no customers.
 */
#include "features/khata/services/khata_service.h"
#include "ledger_store.h"
#include "core/modules/service_set.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Whole paise add up exactly where doubles drift. Rounding is needed because 0.29 * 100 comes out
// just under 29, and a plain cast would make it 28.
qint64 paise(double rupees)
{
    return qRound64(rupees * 100);
}

}  // namespace

// Seeded random sequences of the ledger's writes through the service (customers added with an
// opening balance or an advance, credit, payments, balance corrections, deletions) on the
// store: afterwards every balance equals its purchase entries less its payment entries, every
// write reported done is booked exactly once, and a deleted customer leaves no entry behind.
// Each seed is printed; KHATA_SEED=<n> runs that one alone.
class TestLedgerSequences : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;

    // Looked up on each call because init replaces the store; a reference kept from one test would
    // dangle in the next.
    const KhataService& service() { return m_store->context->services().get<const KhataService>(); }

private slots:
    void init()
    {
        m_store = std::make_unique<LedgerStore>();
        m_store->start();
        m_store->user.uid = "owner1";
        m_store->context->providers().setKeys({"store1", "owner1", m_store->context->providers().demoGeneration()});
    }
    void cleanup() { m_store.reset(); }

    void balancesAreTheSumOfTheirEntries_data()
    {
        QTest::addColumn<quint32>("seed");
        // Text that is not a number runs seed 0, since toUInt returns 0 when it fails.
        const QByteArray chosen = qgetenv("KHATA_SEED");
        if (!chosen.isEmpty()) {
            QTest::newRow(chosen.constData()) << chosen.toUInt();
            return;
        }
        for (quint32 seed : {1u, 7u, 42u, 1234u, 99991u})
            QTest::newRow(QByteArray::number(seed).constData()) << seed;
    }
    void balancesAreTheSumOfTheirEntries()
    {
        QFETCH(quint32, seed);
        qInfo("seed %u", seed);
        // The order of the draws is part of the sequence: adding or moving one changes what a
        // known seed does from there on.
        QRandomGenerator random(seed);
        QMap<QString, qint64> expectedPaise;
        QMap<QString, int> expectedEntries;
        // Holds each living customer as last written, so that an edit starts from the latest name
        // and not the first one.
        QMap<QString, CustomerModel> known;
        // The upper bound is excluded, so amounts run from 0.01 to 4999.99 and are never zero.
        const auto amount = [&] { return double(random.bounded(1, 500000)) / 100; };
        for (int step = 0; step < 60; ++step) {
            m_store->advance(std::chrono::milliseconds(3));
            // Without customers the only possible step is to add one. Otherwise the kinds run from
            // 0 to 5, and credit has two of them, so it comes up twice as often.
            const int kind = known.isEmpty() ? 0 : random.bounded(6);
            const QStringList ids = known.keys();
            const QString id = ids.isEmpty() ? QString() : ids.at(random.bounded(int(ids.size())));
            if (kind == 0) {
                CustomerModel customer;
                customer.name = QStringLiteral("Guest %1").arg(step);
                // The step is padded to five digits, so step 7 gives 9000000007 and no two
                // customers share a number.
                customer.phone = QStringLiteral("90000%1").arg(step, 5, 10, QLatin1Char('0'));
                // One in three opens at zero; the others are split evenly between a debt and an
                // advance.
                customer.balance = random.bounded(3) == 0 ? 0 : (random.bounded(2) ? amount() : -amount());
                customer.id = awaitTask(service().addCustomer(customer));
                known.insert(customer.id, customer);
                expectedPaise[customer.id] = paise(customer.balance);
                // An opening balance is booked as one entry, an opening of zero as none.
                expectedEntries[customer.id] = paise(customer.balance) != 0 ? 1 : 0;
            } else if (kind == 1 || kind == 2) {
                const double given = amount();
                awaitTask(service().addCredit(id, std::nullopt, given));
                expectedPaise[id] += paise(given);
                ++expectedEntries[id];
            } else if (kind == 3) {
                const double paid = amount();
                // The amount is not held to the balance, so a payment can carry the customer into
                // an advance.
                awaitTask(service().recordPaymentAtomic(std::nullopt, std::nullopt, id, std::nullopt,
                                                        random.bounded(2) ? "cash" : "upi", paid));
                expectedPaise[id] -= paise(paid);
                ++expectedEntries[id];
            } else if (kind == 4) {
                // An edit that opened on the balance as it stands and changes it.
                CustomerModel edited = known.value(id);
                const double opened = double(expectedPaise.value(id)) / 100;
                // Half of the edits leave the balance alone and change only the name, which must
                // book no entry. The others pick from -3000.00 to 2999.99.
                edited.balance = random.bounded(2) ? opened : double(random.bounded(-300000, 300000)) / 100;
                edited.name += QLatin1Char('*');
                awaitTask(service().updateCustomer(edited, opened));
                // Compared before expectedPaise is overwritten below; the other way round no
                // correction would ever be counted.
                if (paise(edited.balance) != expectedPaise.value(id))
                    ++expectedEntries[id];
                expectedPaise[id] = paise(edited.balance);
                known[id] = edited;
            } else {
                awaitTask(service().deleteCustomer(id));
                known.remove(id);
                expectedPaise.remove(id);
                expectedEntries.remove(id);
            }
        }
        m_store->advance(std::chrono::milliseconds(10));

        const Database db(m_store->cloud->inner());
        QMap<QString, qint64> storedPaise;
        const QuerySnapshot customers = awaitTask(db.collection("users/store1/customers").get());
        const QuerySnapshot entries = awaitTask(db.collection("users/store1/transactions").get());
        for (const DocumentSnapshot& customer : customers.docs())
            storedPaise.insert(customer.id(), paise(customer.data()->value("balance").toDouble()));
        QMap<QString, qint64> entrySums;
        QMap<QString, int> entryCounts;
        for (const DocumentSnapshot& document : entries.docs()) {
            const TransactionModel entry = *TransactionModel::fromFirestore(*document.data());
            // An entry left behind by a deleted customer is caught here, as its id is not among
            // the stored customers.
            QVERIFY2(storedPaise.contains(entry.customerId),
                     qPrintable(QStringLiteral("seed %1: an entry of %2, which is gone").arg(seed).arg(entry.customerId)));
            // Each amount is turned into paise before it is added, so the sum is exact.
            entrySums[entry.customerId] += entry.type == TransactionType::purchase ? paise(entry.amount) : -paise(entry.amount);
            ++entryCounts[entry.customerId];
        }
        // The loop below visits only stored customers, so a lost or surplus one has to be found
        // here. QMap keeps its keys sorted, which makes the order of reading irrelevant.
        QCOMPARE(storedPaise.keys(), expectedPaise.keys());
        for (auto it = storedPaise.cbegin(); it != storedPaise.cend(); ++it) {
            const QString where = QStringLiteral("seed %1, customer %2").arg(seed).arg(it.key());
            // value gives 0 for a customer without entries, so such a customer must have a balance
            // of zero.
            QVERIFY2(it.value() == entrySums.value(it.key()), qPrintable(where + ": balance is not its entries' sum"));
            QVERIFY2(it.value() == expectedPaise.value(it.key()), qPrintable(where + ": balance is not what was booked"));
            QVERIFY2(entryCounts.value(it.key()) == expectedEntries.value(it.key()),
                     qPrintable(where + ": a write was not booked exactly once"));
        }
    }

    // A thousand credits in one millisecond of the clock each keep an entry of their own: none
    // replaces another, so the balance stays the sum of its entries.
    void creditsInOneMillisecondEachKeepTheirEntry()
    {
        // No opening balance is set, so the thousand credits are the only entries expected.
        CustomerModel customer;
        customer.name = QStringLiteral("Guest");
        customer.phone = QStringLiteral("9000000001");
        const QString id = awaitTask(service().addCustomer(customer));
        // The loop does not call advance, which is what keeps the clock on one millisecond.
        for (int i = 0; i < 1000; ++i)
            awaitTask(service().addCredit(id, std::nullopt, 1));
        const Database db(m_store->cloud->inner());
        // The count shows that no entry was replaced; the balance below shows that each credit of
        // 1 was added.
        QCOMPARE(awaitTask(db.collection("users/store1/transactions").get()).docs().size(), 1000);
        QCOMPARE(m_store->stored("users/store1/customers/" + id)->value("balance").toDouble(), 1000.0);
    }
};

QTEST_GUILESS_MAIN(TestLedgerSequences)
#include "tst_ledger_sequences.moc"
