/*
 * Checks the khata figures and customer orders in two layers. The plain functions KhataStats::of,
 * sortedCustomers and paymentsSince are first run on models built by hand. Then the providers and
 * the web page's model run over a LedgerStore: documents are seeded, a provider is watched or a
 * page made, and the result is awaited with the QTRY macros because the reads finish through the
 * event loop. Each store test starts a LedgerStore of its own, so no data passes between them.
 */
#include "features/khata/providers/khata_stats.h"
#include "features/khata/providers/ledger_reloads.h"
#include "features/khata/screens/khata_web_screen_model.h"
#include "ledger_store.h"

#include <QTest>

using namespace std::chrono_literals;

// Lets the sort option travel in a QVariant, which is how the orders table carries its values. The
// macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(CustomerSortOption)

namespace {

// A positive balance is money owed and a negative one an advance. Without activeAt, which is in
// microseconds, lastTransactionAt keeps its default, and that makes the customer without activity
// in the orders test.
CustomerModel customer(const QString& id, const QString& name, double balance, std::optional<qint64> activeAt = {})
{
    CustomerModel c;
    c.id = id;
    c.name = name;
    c.phone = QStringLiteral("9000000001");
    c.balance = balance;
    // The creation time is the same for all of them, so no expected order can come from it.
    c.createdAt = Timestamp::fromMicroseconds(1);
    if (activeAt)
        c.lastTransactionAt = Timestamp::fromMicroseconds(*activeAt);
    return c;
}

// Reduces a list to its ids in order, so that a failed comparison prints the two orders.
QStringList idsOf(const QList<CustomerModel>& customers)
{
    QStringList ids;
    for (const CustomerModel& c : customers)
        ids.append(c.id);
    return ids;
}

// The defaults make an entry that counts as collected. A caller overrides the mode or the type to
// make one that must not.
TransactionModel payment(const QDateTime& at, double amount, const QString& mode = QStringLiteral("cash"),
                         TransactionType type = TransactionType::payment)
{
    TransactionModel t;
    t.customerId = QStringLiteral("c1");
    t.type = type;
    t.amount = amount;
    t.paymentMode = mode;
    t.createdAt = Timestamp::fromDateTime(at);
    return t;
}

}  // namespace

// The ledger's figures and the customer list's four orders, and the statistics provider over a
// store: midnight counts, a failed read is an error rather than zeros, on the page's cards too.
class TestKhataStats : public QObject
{
    Q_OBJECT

private slots:
    void figures_data()
    {
        QTest::addColumn<QList<double>>("balances");
        QTest::addColumn<double>("outstanding");
        QTest::addColumn<int>("withDue");
        QTest::newRow("no customers") << QList<double>{} << 0.0 << 0;
        // A zero balance counts as a customer but not as one with a due: 250.5 + 0 + 100 is 350.5,
        // and two of the three owe.
        QTest::newRow("owing and settled") << QList<double>{250.5, 0, 100} << 350.5 << 2;
        // An advance does not offset what others owe: -80 and 40 give 40 outstanding, not -40.
        QTest::newRow("an advance owes nothing") << QList<double>{-80, 40} << 40.0 << 1;
    }
    void figures()
    {
        QFETCH(QList<double>, balances);
        QFETCH(double, outstanding);
        QFETCH(int, withDue);
        QList<CustomerModel> customers;
        // The list's size before each append serves as the id, giving 0, 1, 2 without duplicates.
        for (double balance : balances)
            customers.append(customer(QString::number(customers.size()), "Guest", balance));
        // The day's collection is handed in, not worked out from the customers, so 12.5 must come
        // back unchanged.
        const KhataStats stats = KhataStats::of(customers, 12.5);
        QCOMPARE(stats.totalOutstanding, outstanding);
        QCOMPARE(stats.customersWithDue, withDue);
        QCOMPARE(stats.totalCustomers, int(balances.size()));
        QCOMPARE(stats.collectedToday, 12.5);
    }

    void orders_data()
    {
        QTest::addColumn<CustomerSortOption>("option");
        QTest::addColumn<QStringList>("ids");
        // Balances falling: 300, 60, 50 and then the advance of -10.
        QTest::newRow("highest debt") << CustomerSortOption::highestDebt << QStringList{"apple", "never", "mango", "zed"};
        // Activity falling: 300, 200, 100, with the customer who has none at the end.
        QTest::newRow("recently active") << CustomerSortOption::recentlyActive << QStringList{"zed", "mango", "apple", "never"};
        // Case is ignored: by raw character codes "mango" would come after "Zed".
        QTest::newRow("alphabetical") << CustomerSortOption::alphabetical << QStringList{"apple", "mango", "never", "zed"};
        // Activity rising: 100, 200, 300. The customer without activity is last here too, although
        // it owes 60, and the one in advance stays in the list.
        QTest::newRow("oldest due") << CustomerSortOption::oldestDue << QStringList{"apple", "mango", "zed", "never"};
    }
    void orders()
    {
        QFETCH(CustomerSortOption, option);
        QFETCH(QStringList, ids);
        // The input order matches none of the four expected orders, so a sort that does nothing
        // fails each row.
        const QList<CustomerModel> list{customer("mango", "mango", 50, 200), customer("never", "Nobody", 60),
                                        customer("apple", "Apple", 300, 100), customer("zed", "Zed", -10, 300)};
        QCOMPARE(idsOf(sortedCustomers(list, option)), ids);
    }

    void paymentsFromMidnight()
    {
        const QDate day(2026, 12, 17);
        const QDateTime midnight(day, QTime(0, 0));
        const QList<TransactionModel> entries{
            payment(midnight, 10),                                    // midnight itself counts
            payment(midnight.addMSecs(-1), 100),                      // yesterday
            payment(QDateTime(day, QTime(9, 30)), 2.5),
            payment(QDateTime(day, QTime(10, 0)), 30, "adjustment"),  // a correction collects nothing
            payment(QDateTime(day, QTime(11, 0)), 40, "cash", TransactionType::purchase),
        };
        // 10 at midnight and 2.5 at 09:30 make 12.5. The 100, 30 and 40 drop out by time, mode and
        // type in turn.
        QCOMPARE(paymentsSince(entries, midnight), 12.5);
    }

    void providerOverTheStore()
    {
        LedgerStore store;
        store.start();
        // Local time makes now.date() the local day. A UTC date could be a day off near midnight
        // and put the seeded payments on the wrong side of it.
        const QDateTime now = store.clock.nowDateTime().toLocalTime();
        const QDateTime midnight(now.date(), QTime(0, 0));
        store.seed("users/store1/customers/c1", customer("c1", "Meena", 300).toFirestore());
        store.seed("users/store1/customers/c2", customer("c2", "Farhan", -50).toFirestore());
        store.seed("users/store1/transactions/t1", payment(midnight, 20).toFirestore());
        // One second before midnight belongs to yesterday, so the day's figure is 20 and not 520.
        store.seed("users/store1/transactions/t2", payment(midnight.addSecs(-1), 500).toFirestore());
        auto stats = store.context->providers().watch<KhataStatsProvider>();
        // Waiting for the count as well keeps a value taken before both customers are in from
        // being compared below.
        QTRY_VERIFY(stats->hasValue() && !stats->isLoading() && stats->value().totalCustomers == 2);
        QCOMPARE(stats->value().totalOutstanding, 300.0);
        QCOMPARE(stats->value().customersWithDue, 1);
        QCOMPARE(stats->value().collectedToday, 20.0);

        // A failed read of the day's payments is the provider's error, not a zero.
        store.cloud->failQuery = [](const QString& path) { return path == "users/store1/transactions"; };
        // The failure is set before the refresh, so that the refreshed read is the one to meet it.
        stats->refresh();
        QTRY_VERIFY(stats->hasError());
    }

    // The page's cards: the figures once read, the list's error text on each when the day's
    // payments could not be read.
    void cardsSayAFailedRead()
    {
        LedgerStore store;
        store.start();
        store.seed("users/store1/customers/c1", customer("c1", "Meena", -300).toFirestore());
        KhataWebScreenModel page(store.context->services());
        QTRY_COMPARE(page.customerCountText(), QString("1"));
        QVERIFY(page.statsShown());
        // The only customer is 300 in advance, and the card shows zero rather than a negative
        // figure.
        QCOMPARE(page.outstandingText(), QString("₹0"));
        QVERIFY(!page.statsFailed());

        store.cloud->failQuery = [](const QString& path) { return path == "users/store1/transactions"; };
        // The customers can still be read at this point, yet the loop below expects the error on
        // their count too: the three figures fail together.
        store.context->providers().watch<KhataStatsProvider>()->refresh();
        QTRY_VERIFY(page.statsFailed());
        QVERIFY(!page.statsShown());
        for (const QString& figure : {page.outstandingText(), page.collectedText(), page.customerCountText()})
            QCOMPARE(figure, KhataWebScreenModel::listFailed);
        QVERIFY(page.reportText().isEmpty());
    }

    void sortedListFollowsTheChoice()
    {
        LedgerStore store;
        store.start();
        store.seed("users/store1/customers/c1", customer("c1", "mango", 10).toFirestore());
        store.seed("users/store1/customers/c2", customer("c2", "Apple", 90).toFirestore());
        auto sorted = store.context->providers().watch<SortedCustomersProvider>();
        QTRY_COMPARE(idsOf(sorted->value()), (QStringList{"c2", "c1"}));
        auto sort = store.context->providers().watch<CustomerSortProvider>();
        QCOMPARE(sort->value(), CustomerSortOption::highestDebt);
        // Lowering Apple from 90 to 5 makes the two choices differ: by name c2 still leads, by
        // debt c1 does with 10 against 5.
        store.seed("users/store1/customers/c2", customer("c2", "Apple", 5).toFirestore());
        sort->choose(CustomerSortOption::alphabetical);
        QTRY_COMPARE(idsOf(sorted->value()), (QStringList{"c2", "c1"}));
        sort->choose(CustomerSortOption::highestDebt);
        QTRY_COMPARE(idsOf(sorted->value()), (QStringList{"c1", "c2"}));
    }

    // A sale to a guest reads the figures and the sorted list again at once, before their next
    // poll, so the guest's new balance counts and moves them up.
    void aSaleToAGuestReloadsTheFiguresAndTheOrder()
    {
        LedgerStore store;
        store.start();
        store.seed("users/store1/customers/c1", customer("c1", "mango", 10).toFirestore());
        store.seed("users/store1/customers/c2", customer("c2", "Apple", 90).toFirestore());
        auto stats = store.context->providers().watch<KhataStatsProvider>();
        auto sorted = store.context->providers().watch<SortedCustomersProvider>();
        QTRY_COMPARE(idsOf(sorted->value()), (QStringList{"c2", "c1"}));
        QTRY_COMPARE(stats->value().totalOutstanding, 100.0);

        store.seed("users/store1/customers/c1", customer("c1", "mango", 510).toFirestore());
        BillModel sale;
        sale.customerId = QStringLiteral("c1");
        // The bill carries nothing but the customer's id, and that must be enough to set off both
        // reloads.
        reloadLedgerAfterSale(store.context->providers(), sale);
        QTRY_COMPARE(idsOf(sorted->value()), (QStringList{"c1", "c2"}));
        // 510 and 90 make 600, where the figure was 100 before the sale.
        QTRY_COMPARE(stats->value().totalOutstanding, 600.0);
    }
};

QTEST_GUILESS_MAIN(TestKhataStats)
#include "tst_khata_stats.moc"
