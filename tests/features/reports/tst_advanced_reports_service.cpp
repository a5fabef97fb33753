/*
 * Checks the report queries by storing bills and orders around a fixed day and comparing the
 * grouped results exactly. Each test writes its documents through bill() or order(), asks the
 * service for a period and awaits the answer. Periods include their start and exclude their end,
 * and a read or a line that fails comes back as a DatabaseError, not as a partial report.
 */
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "features/reports/services/advanced_reports_service.h"

#include "report_store.h"

#include <QTest>
#include <memory>


namespace {

// Local midnight, so the hours and dates expected below follow local time.
const QDateTime dayStart(QDate(2026, 12, 14), QTime(0, 0));
const QDateTime dayEnd = dayStart.addDays(1);

Timestamp at(const QDateTime& time)
{
    return Timestamp::fromDateTime(time);
}

// An invalid variant leaves its key out altogether, which lets a test store a line with no
// quantity or no price.
QVariantMap item(const QString& name, const QVariant& quantity, const QVariant& price)
{
    QVariantMap line{{"name", name}};
    if (quantity.isValid())
        line.insert("quantity", quantity);
    if (price.isValid())
        line.insert("price", price);
    return line;
}

}  // namespace

class TestAdvancedReportsService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportStore> m_store;
    std::unique_ptr<AdvancedReportsService> m_reports;

    // Fills in a total of 100 when the test gives none, for tests where the amount does not
    // matter.
    void bill(const QString& id, const QDateTime& created, QVariantMap fields)
    {
        fields.insert("createdAt", QVariant::fromValue(at(created)));
        fields.insert("date", created.date().toString(Qt::ISODate));
        fields.insert("billNumber", qint64(1));
        if (!fields.contains("total"))
            fields.insert("total", 100.0);
        m_store->put("bills/" + id, fields);
    }

    // An empty type leaves orderType out of the document.
    void order(const QString& id, const QDateTime& created, const QString& type)
    {
        QVariantMap fields{{"createdAt", QVariant::fromValue(at(created))}, {"tableId", "t1"}, {"status", "placed"}};
        if (!type.isEmpty())
            fields.insert("orderType", type);
        m_store->put("orders/" + id, fields);
    }

private slots:
    void init()
    {
        // The clock stands two days after dayStart, so the bills and orders stored here lie in its
        // past.
        m_store = std::make_unique<ReportStore>(dayEnd.addDays(1));
        m_reports = std::make_unique<AdvancedReportsService>(m_store->context->database(), m_store->context->activeStore());
    }

    void cleanup()
    {
        // The service was built from the store's database and active store, so it goes first.
        m_reports.reset();
        m_store.reset();
    }

    void aPeriodHoldsItsStartAndNotItsEnd()
    {
        // One bill on each side of both bounds. Only those at the start and half a second before
        // the end count, 10 + 20 = 30; the one exactly at dayEnd belongs to the next day.
        bill("before", dayStart.addMSecs(-1), {{"total", 1.0}});
        bill("start", dayStart, {{"total", 10.0}});
        bill("last", dayEnd.addMSecs(-500), {{"total", 20.0}});
        bill("end", dayEnd, {{"total", 40.0}});
        const QList<ReportAmount> days = awaitTask(m_reports->dailyRevenue(dayStart, dayEnd));
        QCOMPARE(days, (QList<ReportAmount>{{"2026-12-14", 30.0}}));
    }

    void daysComeInTimeOrder()
    {
        // The later day is stored first, so the result's order cannot come from the order of
        // writing. The 14th adds up to 7 + 3 = 10.
        bill("b2", dayStart.addDays(1).addSecs(60), {{"total", 5.0}});
        bill("b1", dayStart.addSecs(60), {{"total", 7.0}});
        bill("b3", dayStart.addSecs(120), {{"total", 3.0}});
        const QList<ReportAmount> days = awaitTask(m_reports->dailyRevenue(dayStart, dayEnd.addDays(1)));
        QCOMPARE(days, (QList<ReportAmount>{{"2026-12-14", 10.0}, {"2026-12-15", 5.0}}));
    }

    void paymentMethods_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("label");
        // A bill with no method counts as cash, while a method that is present but not recognised
        // becomes "Unknown".
        QTest::newRow("none is cash") << QVariant() << "Cash";
        QTest::newRow("upi") << QVariant("upi") << "UPI";
        QTest::newRow("credit") << QVariant("udhar") << "Credit";
        QTest::newRow("not one of the four") << QVariant("cheque") << "Unknown";
    }

    void paymentMethods()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, label);
        QVariantMap fields{{"total", 250.0}};
        if (stored.isValid())
            fields.insert("paymentMethod", stored);
        bill("b1", dayStart.addSecs(3600), fields);
        const QList<ReportAmount> methods = awaitTask(m_reports->revenueByPaymentMethod(dayStart, dayEnd));
        QCOMPARE(methods, (QList<ReportAmount>{{label, 250.0}}));
    }

    void waitersAreMergedByName()
    {
        bill("b1", dayStart.addSecs(60), {{"total", 100.0}, {"waiterName", "Ravi"}});
        bill("b2", dayStart.addSecs(120), {{"total", 300.0}});
        bill("b3", dayStart.addSecs(180), {{"total", 50.0}, {"waiterName", "Ravi"}});
        const QList<WaiterSales> waiters = awaitTask(m_reports->waiterPerformance(dayStart, dayEnd));
        QCOMPARE(waiters.size(), 2);
        // The bill without a waiter is grouped as "Unknown". It leads with 300 although Ravi has
        // two bills, because his come to only 100 + 50 = 150: the order is by revenue.
        QCOMPARE(waiters[0].name, QStringLiteral("Unknown"));
        QCOMPARE(waiters[0].billCount, 1);
        QCOMPARE(waiters[0].totalRevenue, 300.0);
        QCOMPARE(waiters[1].name, QStringLiteral("Ravi"));
        QCOMPARE(waiters[1].billCount, 2);
        QCOMPARE(waiters[1].totalRevenue, 150.0);
    }

    void productsAddUpByName()
    {
        // The two Tea lines merge into 2 + 1 = 3 pieces and 2 × 10 + 1 × 10 = 30 in revenue. Dosa
        // has no quantity and counts as one.
        bill("b1", dayStart.addSecs(60),
             {{"items", QVariantList{item("Tea", qint64(2), 10.0), item("Dosa", QVariant(), 60.0),
                                     item("Tea", qint64(1), 10.0)}}});
        // A line without a price still counts its five pieces but adds no revenue.
        bill("b2", dayStart.addSecs(120), {{"items", QVariantList{item("Water", qint64(5), QVariant())}}});
        const QList<ProductSales> all = awaitTask(m_reports->topProducts(dayStart, dayEnd));
        QCOMPARE(all.size(), 3);
        // The order is by quantity, 5, 3, 1, not by revenue: Dosa earns the most and comes last.
        QCOMPARE(all[0].name, QStringLiteral("Water"));
        QCOMPARE(all[0].quantity, 5);
        QCOMPARE(all[0].revenue, 0.0);
        QCOMPARE(all[1].name, QStringLiteral("Tea"));
        QCOMPARE(all[1].quantity, 3);
        QCOMPARE(all[1].revenue, 30.0);
        QCOMPARE(all[2].name, QStringLiteral("Dosa"));
        QCOMPARE(all[2].quantity, 1);
        QCOMPARE(all[2].revenue, 60.0);
        // The optional last argument limits how many products come back.
        QCOMPARE(awaitTask(m_reports->topProducts(dayStart, dayEnd, 1)).size(), 1);
    }

    void anUnreadableLineFailsTheQuery_data()
    {
        QTest::addColumn<QVariant>("entry");
        QTest::newRow("not a map") << QVariant("Tea");
        // Quantities must be whole numbers; 1.5 is refused, not rounded.
        QTest::newRow("a real quantity") << QVariant(item("Tea", 1.5, 10.0));
        QTest::newRow("a text price") << QVariant(item("Tea", qint64(1), "ten"));
    }

    void anUnreadableLineFailsTheQuery()
    {
        QFETCH(QVariant, entry);
        bill("b1", dayStart.addSecs(60), {{"items", QVariantList{entry}}});
        // A single bad line fails the whole query, so the caller never gets totals that silently
        // leave it out.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(m_reports->topProducts(dayStart, dayEnd)));
    }

    void ordersByHourAndType()
    {
        // 23:30 and 23:50 fall in the same hour, so hour 23 counts two and the order at 00:10 goes
        // to hour 0. Hours without orders are left out.
        order("o1", dayStart.addSecs(23 * 3600 + 30 * 60), "takeaway");
        order("o2", dayStart.addSecs(10 * 60), "");
        order("o3", dayStart.addSecs(23 * 3600 + 50 * 60), "delivery");
        const QList<HourCount> hours = awaitTask(m_reports->hourlyOrderCounts(dayStart, dayEnd));
        QCOMPARE(hours, (QList<HourCount>{{0, 1}, {23, 2}}));
        const QList<ReportCount> types = awaitTask(m_reports->orderTypeDistribution(dayStart, dayEnd));
        // The order stored without a type counts as "Dine-in".
        QCOMPARE(types, (QList<ReportCount>{{"Dine-in", 1}, {"Takeaway", 1}, {"Delivery", 1}}));
    }

    void aFailedReadReachesTheCaller()
    {
        // With a bill in the period, the query has something to find; the failed read must surface
        // as an error and not look like a day without sales.
        bill("b1", dayStart.addSecs(60), {});
        m_store->cloud->failQuery = [](const QString& path) { return path.endsWith("/bills"); };
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(m_reports->dailyRevenue(dayStart, dayEnd)));
    }

    void anEmptyPeriodGivesNothing()
    {
        // A period without documents gives empty lists, not rows of zeros.
        QVERIFY(awaitTask(m_reports->dailyRevenue(dayStart, dayEnd)).isEmpty());
        QVERIFY(awaitTask(m_reports->hourlyOrderCounts(dayStart, dayEnd)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAdvancedReportsService)
#include "tst_advanced_reports_service.moc"
