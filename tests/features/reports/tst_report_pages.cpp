/*
 * Checks two report pages that load on request and share the ReportPageModel interface. Each test
 * writes orders or bills into a fresh ReportStore, builds a page on its services, triggers a load,
 * waits for it to end and compares the rows as the page would show them. The cloud's failQuery
 * hook serves both to count queries and to make chosen ones fail. The order matters: records and
 * hooks are set up before the load that should meet them.
 */
#include "features/reports/screens/item_sales_screen_model.h"
#include "features/reports/screens/peak_hours_screen_model.h"

#include "report_store.h"

#include <QTest>
#include <memory>

namespace {

// The orders and bills below are placed relative to this moment, so they fall inside the pages'
// default periods, which end here.
const QDateTime pagesNow(QDate(2026, 12, 16), QTime(15, 0));
const QDate pagesDay = pagesNow.date();

}  // namespace

// The item sales and peak hours pages driven without QML: nothing loads before the page's
// button, the rows are as the pages show them, and a failed load is the page's error.
class TestReportPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportStore> m_store;
    // Not reset between tests, which does no harm: ids need only differ within one store, and each
    // test gets a new one.
    int m_made = 0;

    // Placed at a quarter past, so the order lies clearly inside its hour and not on the border
    // between two.
    void order(int hour)
    {
        const QDateTime at(pagesDay, QTime(hour, 15));
        const QVariantMap fields{{"createdAt", QVariant::fromValue(Timestamp::fromDateTime(at))},
                                 {"tableId", "t1"},
                                 {"status", "billed"}};
        m_store->put(QStringLiteral("orders/o%1").arg(++m_made), fields);
    }

    // The stored total is fixed at 1 and does not match the items, so the revenue a test sees must
    // have been worked out from the lines.
    void bill(const QVariantList& items)
    {
        const QVariantMap fields{{"createdAt", QVariant::fromValue(Timestamp::fromDateTime(pagesNow.addSecs(-600)))},
                                 {"date", pagesDay.toString(Qt::ISODate)},
                                 {"billNumber", qint64(1)},
                                 {"total", 1.0},
                                 {"items", items}};
        m_store->put(QStringLiteral("bills/b%1").arg(++m_made), fields);
    }

    static QVariantMap line(const QString& name, qint64 quantity, double price)
    {
        return {{"name", name}, {"quantity", quantity}, {"price", price}};
    }

    // True after a failed load as well, so a test that cares must also look at the page's status.
    static bool settled(const ReportPageModel& page)
    {
        return QTest::qWaitFor([&] { return !page.loading(); }, 5000);
    }

private slots:
    void init() { m_store = std::make_unique<ReportStore>(pagesNow); }
    void cleanup() { m_store.reset(); }

    void nothingLoadsBeforeTheButton()
    {
        int queries = 0;
        // The hook serves as a counter here: returning false lets the query go ahead.
        m_store->cloud->failQuery = [&](const QString&) {
            ++queries;
            return false;
        };
        PeakHoursScreenModel hours(m_store->context->services());
        ItemSalesScreenModel items(m_store->context->services());
        // Gives a query started late by a constructor time to show up before the count is checked.
        QTest::qWait(50);
        QCOMPARE(queries, 0);
        QVERIFY(!hours.loaded());
        QVERIFY(!items.loaded());
        QCOMPARE(hours.periodStart(), pagesNow.addDays(-7));
        QCOMPARE(items.periodStart(), pagesNow.addDays(-30));
        hours.load();
        QVERIFY(settled(hours));
        QCOMPARE(queries, 1);
    }

    void hoursAgainstTheBusiestHour_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("bold");
        // The shares are measured against 25 orders: 18 / 25 is 0.72 and 15 / 25 is 0.60. Both get
        // the same colour but only the first is bold, so the limit for bold lies between them and
        // differs from the one for the colour.
        QTest::newRow("the busiest hour") << 13 << qint64(25) << "#EF4444" << true;
        QTest::newRow("72 % of it") << 9 << qint64(18) << "#F97316" << true;
        QTest::newRow("60 % of it") << 10 << qint64(15) << "#F97316" << false;
        QTest::newRow("an hour without orders") << 3 << qint64(0) << "#22C55E" << false;
    }

    void hoursAgainstTheBusiestHour()
    {
        QFETCH(int, hour);
        QFETCH(qint64, count);
        QFETCH(QString, colour);
        QFETCH(bool, bold);
        // Each data row runs on a new store, so all 58 orders are written again every time.
        for (int i = 0; i < 25; ++i)
            order(13);
        for (int i = 0; i < 18; ++i)
            order(9);
        for (int i = 0; i < 15; ++i)
            order(10);
        PeakHoursScreenModel page(m_store->context->services());
        page.load();
        QVERIFY(settled(page));
        const QVariantList rows = page.hourRows();
        QCOMPARE(rows.size(), 24);
        // The rows cover hours 0 to 23 in order, including those without orders, so the hour can
        // be used as the index.
        const QVariantMap row = rows.at(hour).toMap();
        QCOMPARE(row.value("hour").toString(), QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
        QCOMPARE(row.value("count").toLongLong(), count);
        QCOMPARE(row.value("colour").toString(), colour);
        QCOMPARE(row.value("bold").toBool(), bold);
    }

    void aPeriodWithoutOrdersShowsEveryHourEmpty()
    {
        PeakHoursScreenModel page(m_store->context->services());
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(page.hourRows().size(), 24);
        // With no orders the busiest hour has 0, and the ratio must still be 0 and not 0 / 0.
        for (const QVariant& row : page.hourRows())
            QCOMPARE(row.toMap().value("ratio").toDouble(), 0.0);
    }

    void itemSalesSortsByTheKeyItsButtonNames()
    {
        // Each sort key has its own winner: Tea leads by quantity, 10 to 2, and Biryani by
        // revenue, 500 to 100. The line with an empty name is shown as Unknown.
        bill({line("Tea", 10, 10.0), line("Biryani", 2, 250.0), line("", 1, 5.0)});
        ItemSalesScreenModel page(m_store->context->services());
        // Sorting starts by quantity, so one toggle gives revenue. It is done before the load to
        // show that the choice applies to rows that arrive later.
        page.toggleSort();
        QCOMPARE(page.sortText(), QStringLiteral("By Revenue"));
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(page.rows().first().toMap().value("name").toString(), QStringLiteral("Biryani"));
        QCOMPARE(page.rows().first().toMap().value("revenueText").toString(), QStringLiteral("₹500"));
        QCOMPARE(page.rows().last().toMap().value("name").toString(), QStringLiteral("Unknown"));
        // No load or wait follows, so the rows already held must be sorted again at once.
        page.toggleSort();
        QCOMPARE(page.sortText(), QStringLiteral("By Qty"));
        QCOMPARE(page.rows().first().toMap().value("name").toString(), QStringLiteral("Tea"));
        QCOMPARE(page.rows().first().toMap().value("quantityText").toString(), QStringLiteral("Quantity: 10"));
        page.toggleSort();
        QCOMPARE(page.sortText(), QStringLiteral("By Revenue"));
        QCOMPARE(page.rows().first().toMap().value("name").toString(), QStringLiteral("Biryani"));
    }

    void aPickedDayLoadsThatWholeDay()
    {
        order(23);
        PeakHoursScreenModel page(m_store->context->services());
        // Noon to noon on one day is a range of no length. It is widened to run from midnight to
        // the next midnight, which brings in the order at 23:15, and setRange starts the load
        // itself.
        page.setRange(QDateTime(pagesDay, QTime(12, 0)), QDateTime(pagesDay, QTime(12, 0)));
        QCOMPARE(page.periodStart(), QDateTime(pagesDay, QTime(0, 0)));
        QCOMPARE(page.periodEnd(), QDateTime(pagesDay.addDays(1), QTime(0, 0)));
        QVERIFY(settled(page));
        QCOMPARE(page.hourRows().at(23).toMap().value("count").toLongLong(), 1);
    }

    void aFailedLoadShowsRetry()
    {
        // Fails just the queries whose path ends in /bills. The hook is removed further down, and
        // the same page must then recover with a second load.
        m_store->cloud->failQuery = [](const QString& path) { return path.endsWith("/bills"); };
        ItemSalesScreenModel page(m_store->context->services());
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(page.status(), ScreenModel::Status::Failed);
        QVERIFY(!page.errorText().isEmpty());
        m_store->cloud->failQuery = nullptr;
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(page.status(), ScreenModel::Status::Ready);
        QVERIFY(page.loaded());
    }
};

QTEST_GUILESS_MAIN(TestReportPages)
#include "tst_report_pages.moc"
