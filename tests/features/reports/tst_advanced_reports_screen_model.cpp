/*
 * Drives the reports overview page without QML, over a ReportStore whose clock stands at a fixed
 * local time. Tests store bills first, then construct the page, which starts loading by itself,
 * and wait with settled() before reading its texts. Period bounds can be read as soon as a range
 * is set, but the figures need another wait.
 */
#include "features/reports/screens/advanced_reports_screen_model.h"

#include "report_store.h"

#include <QTest>
#include <memory>

namespace {

// Wednesday 16 December 2026, 15:00 local time.
const QDateTime now(QDate(2026, 12, 16), QTime(15, 0));

}  // namespace

// The hub's overview driven without QML: it loads the last seven days when it opens, a picked
// range runs to the midnight after its last day, and a failed load is the page's error until
// a retry succeeds.
class TestAdvancedReportsScreenModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportStore> m_store;

    // Stores a bill without items, which is why the top seller reads "-".
    void bill(const QString& id, const QDateTime& created, double total)
    {
        const QVariantMap fields{{"createdAt", QVariant::fromValue(Timestamp::fromDateTime(created))},
                                 {"date", created.date().toString(Qt::ISODate)},
                                 {"billNumber", qint64(1)},
                                 {"total", total}};
        m_store->put("bills/" + id, fields);
    }

    // Waits until the page is neither loading nor in the Loading status, and returns false after 5
    // seconds.
    static bool settled(const AdvancedReportsScreenModel& page)
    {
        return QTest::qWaitFor([&] { return !page.loading() && page.status() != ScreenModel::Status::Loading; }, 5000);
    }

private slots:
    void init() { m_store = std::make_unique<ReportStore>(now); }
    void cleanup() { m_store.reset(); }

    void opensOnTheLastSevenDays()
    {
        // Eight days back is 8 December, before the period's first day, so its 999 must not be
        // counted.
        bill("old", now.addDays(-8), 999.0);
        bill("b1", now.addDays(-6), 150.0);
        bill("b2", now.addSecs(-60), 250.5);
        AdvancedReportsScreenModel page(m_store->context->services());
        QVERIFY(settled(page));
        QCOMPARE(page.status(), ScreenModel::Status::Ready);
        QCOMPARE(page.periodText(), QStringLiteral("9/12 - 16/12"));
        // 150 + 250.5 = 400.5, shown rounded to whole rupees.
        QCOMPARE(page.totalRevenueText(), QStringLiteral("₹401"));
        QCOMPARE(page.topSellerText(), QStringLiteral("-"));
        // Days without bills get no entry: only the 10th and the 16th appear.
        QCOMPARE(page.dailyRevenue().size(), 2);
        QCOMPARE(page.dailyRevenue().first().toMap().value("label").toString(), QStringLiteral("2026-12-10"));
    }

    void aPickedRangeHoldsItsLastDayWhole()
    {
        // Half a second past 23:59:59, so an end set at the last whole second would lose this
        // bill.
        bill("last second", QDateTime(QDate(2026, 12, 1), QTime(23, 59, 59, 500)), 80.0);
        bill("next day", QDateTime(QDate(2026, 12, 2), QTime(0, 0)), 30.0);
        AdvancedReportsScreenModel page(m_store->context->services());
        QVERIFY(settled(page));
        // The times of day are dropped: the period runs from midnight on 25 November up to
        // midnight on 2 December, while the text still names 1 December.
        page.setRange(QDateTime(QDate(2026, 11, 25), QTime(10, 0)), QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        QCOMPARE(page.periodStart(), QDateTime(QDate(2026, 11, 25), QTime(0, 0)));
        QCOMPARE(page.periodEnd(), QDateTime(QDate(2026, 12, 2), QTime(0, 0)));
        QCOMPARE(page.periodText(), QStringLiteral("25/11 - 1/12"));
        QVERIFY(settled(page));
        QCOMPARE(page.totalRevenueText(), QStringLiteral("₹80"));
    }

    void aFailedLoadIsAnErrorUntilARetry()
    {
        bill("b1", now.addSecs(-3600), 120.0);
        // Only the orders query fails; the bills can still be read, yet the whole load counts as
        // failed.
        m_store->cloud->failQuery = [](const QString& path) { return path.endsWith("/orders"); };
        AdvancedReportsScreenModel page(m_store->context->services());
        QVERIFY(settled(page));
        QCOMPARE(page.status(), ScreenModel::Status::Failed);
        QVERIFY(!page.errorText().isEmpty());
        QVERIFY(!page.loaded());

        m_store->cloud->failQuery = nullptr;
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(page.status(), ScreenModel::Status::Ready);
        QCOMPARE(page.totalRevenueText(), QStringLiteral("₹120"));
    }
};

QTEST_GUILESS_MAIN(TestAdvancedReportsScreenModel)
#include "tst_advanced_reports_screen_model.moc"
