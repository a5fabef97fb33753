#include "core/data/paginated_bills_provider.h"
#include "features/khata/ledger_store.h"

#include <QTest>

// The bill history's pages: the first 50 newest first, the next pages after the last loaded
// bill, the end, starting over, a failed first page and a failed further page.
class TestPaginatedBills : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;

    // Bills b0 (newest) to b<count - 1>, a minute apart.
    void seedBills(int count, qint64 newest = 1797304564000000)
    {
        for (int i = 0; i < count; ++i) {
            BillModel bill;
            bill.id = QStringLiteral("b%1").arg(i);
            bill.billNumber = 1000 + i;
            bill.total = 100;
            bill.createdAt = Timestamp::fromMicroseconds(newest - qint64(i) * 60000000);
            m_store->seed("users/store1/bills/" + bill.id, bill.toFirestore());
        }
    }

    ProviderHandle<PaginatedBillsProvider> watch()
    {
        return m_store->context->providers().watch<PaginatedBillsProvider>();
    }

    static void settled(PaginatedBillsProvider& pages)
    {
        QTRY_VERIFY(!pages.value().isLoading && !pages.value().isLoadingMore);
    }

private slots:
    void init()
    {
        m_store = std::make_unique<LedgerStore>();
        m_store->start();
    }
    void cleanup() { m_store.reset(); }

    void pagesToTheEnd()
    {
        seedBills(120);
        auto pages = watch();
        QVERIFY(pages->value().isLoading);
        QVERIFY(pages->value().items.isEmpty());
        settled(*pages);
        QCOMPARE(pages->value().items.size(), 50);
        QCOMPARE(pages->value().items.first().id, QString("b0"));
        QCOMPARE(pages->value().items.last().id, QString("b49"));
        QVERIFY(pages->value().hasMore);
        QVERIFY(!pages->value().error);

        pages->loadMore();
        settled(*pages);
        QCOMPARE(pages->value().items.size(), 100);
        QCOMPARE(pages->value().items.at(50).id, QString("b50"));
        QVERIFY(pages->value().hasMore);

        pages->loadMore();
        settled(*pages);
        QCOMPARE(pages->value().items.size(), 120);
        QCOMPARE(pages->value().items.last().id, QString("b119"));
        QVERIFY(!pages->value().hasMore);

        const PaginatedState<BillModel> atEnd = pages->value();
        pages->loadMore();   // nothing more to ask for
        QCOMPARE(pages->value(), atEnd);
    }

    void aFullLastPageEndsOnAnEmptyOne()
    {
        seedBills(50);
        auto pages = watch();
        settled(*pages);
        QCOMPARE(pages->value().items.size(), 50);
        QVERIFY(pages->value().hasMore);
        pages->loadMore();
        settled(*pages);
        QCOMPARE(pages->value().items.size(), 50);
        QVERIFY(!pages->value().hasMore);
    }

    void refreshStartsOver()
    {
        seedBills(120);
        auto pages = watch();
        settled(*pages);
        pages->loadMore();
        settled(*pages);
        QCOMPARE(pages->value().items.size(), 100);

        BillModel newest;
        newest.id = "b_new";
        newest.total = 10;
        newest.createdAt = Timestamp::fromMicroseconds(1797304564000000 + 60000000);
        m_store->seed("users/store1/bills/b_new", newest.toFirestore());
        pages->refresh();
        settled(*pages);
        QCOMPARE(pages->value().items.size(), 50);
        QCOMPARE(pages->value().items.first().id, QString("b_new"));
        QVERIFY(pages->value().hasMore);
    }

    void failedFirstPage()
    {
        seedBills(10);
        m_store->cloud->failQuery = [](const QString& path) { return path == "users/store1/bills"; };
        auto pages = watch();
        QTRY_VERIFY(pages->value().error.has_value());
        QVERIFY(!pages->value().isLoading);
        QVERIFY(pages->value().items.isEmpty());
        QVERIFY(pages->value().hasMore);
        QVERIFY(!pages->value().error->isEmpty());
    }

    void failedNextPageKeepsWhatWasLoaded()
    {
        seedBills(70);
        auto pages = watch();
        settled(*pages);
        m_store->cloud->failQuery = [](const QString& path) { return path == "users/store1/bills"; };
        pages->loadMore();
        settled(*pages);
        QVERIFY(pages->value().error.has_value());
        QCOMPARE(pages->value().items.size(), 50);
        QVERIFY(pages->value().hasMore);

        m_store->cloud->failQuery = {};
        pages->loadMore();
        QVERIFY(!pages->value().error);   // cleared as the load starts
        settled(*pages);
        QCOMPARE(pages->value().items.size(), 70);
        QCOMPARE(pages->value().items.at(50).id, QString("b50"));
        QVERIFY(!pages->value().hasMore);
    }

    void countsEveryBill()
    {
        seedBills(120);
        auto count = m_store->context->providers().watch<BillsCountProvider>();
        QTRY_VERIFY(count->hasValue());
        QCOMPARE(count->value(), qint64(120));
    }
};

QTEST_GUILESS_MAIN(TestPaginatedBills)
#include "tst_paginated_bills.moc"
