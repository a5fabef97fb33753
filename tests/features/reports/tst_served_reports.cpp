/*
 * Checks what a restricted member can read through a till connected to a served store, using the
 * real report and feedback services. The store is filled once, and each test then opens a till as
 * one of two members and queries the same one-day period. One test expects values from every call;
 * the other expects the first call to succeed and the rest to throw DatabaseError.
 */
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "features/feedback/services/feedback_service.h"
#include "features/reports/services/advanced_reports_service.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"

#include <QTest>
#include <memory>

namespace {

const QDateTime periodStart(QDate(2026, 12, 14), QTime(0, 0));
// Built from periodStart, which must stay above it because file-level constants are initialised in
// order. The tests' clock is set to this moment, just after the day's records.
const QDateTime periodEnd = periodStart.addDays(1);

// The member's rights are a single route with view on it, so whatever the tests can read has been
// granted by that route.
QVariantMap memberWith(const QString& email, const QString& route)
{
    return {{"email", email},
            {"role", "custom"},
            {"status", "active"},
            {"permissionMode", "custom_only"},
            {"customPermissions", QVariantMap{{route, QVariantList{"view"}}}}};
}

QVariant at(int hour)
{
    return QVariant::fromValue(Timestamp::fromDateTime(periodStart.addSecs(hour * 3600)));
}

}  // namespace

// A member granted only the reports' view reads, from a till on the restaurant's network,
// what the reports hub and the feedback report read; a right that does not reach them is
// refused by the store of record.
class TestServedReports : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromDateTime(periodEnd)};
    // Shared by all tests, which only read from it. It is declared after the clock it is built
    // with, so it is destroyed first.
    std::unique_ptr<ServedStoreFixture> m_served;

    // Each test signs in on a till of its own, so the rights of one member cannot carry over to
    // the other.
    std::unique_ptr<ServedTill> tillOf(const QString& uid, const QString& email)
    {
        return std::make_unique<ServedTill>(*m_served, m_clock, uid, email, "ownerA");
    }

private slots:
    void initTestCase()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        m_served->put({
            {"users/ownerA", {{"shopName", "Annapurna"}, {"status", "active"}, {"ownerUid", "ownerA"}}},
            {"users/ownerA/members/m-reports", memberWith("reports@quelmo.test", "/reports")},
            {"users/ownerA/members/m-dashboard", memberWith("dashboard@quelmo.test", "/dashboard")},
            {"users/ownerA/bills/b1",
             {{"billNumber", qint64(1)}, {"total", 250.0}, {"date", "2026-12-14"}, {"createdAt", at(13)},
              {"paymentMethod", "upi"}, {"waiterName", "Ravi"}}},
            {"users/ownerA/orders/o1",
             {{"tableId", "t1"}, {"status", "billed"}, {"orderType", "takeaway"}, {"createdAt", at(13)}}},
            {"users/ownerA/feedback/f1", {{"foodRating", 3.0}, {"serviceRating", 4.0}, {"ambianceRating", 2.0}, {"createdAt", at(14)}}},
        });
    }

    void aReportsViewerReadsTheOverviewAndTheFeedback()
    {
        const auto till = tillOf("m-reports", "reports@quelmo.test");
        const AdvancedReportsService reports(till->context->database(), till->context->activeStore());
        // One bill and one order were stored, so each report has exactly one row. Stored codes
        // come back as labels, upi as UPI and takeaway as Takeaway, and the order at 13:00 is
        // counted under hour 13.
        QCOMPARE(awaitTask(reports.dailyRevenue(periodStart, periodEnd)),
                 (QList<ReportAmount>{{"2026-12-14", 250.0}}));
        QCOMPARE(awaitTask(reports.revenueByPaymentMethod(periodStart, periodEnd)),
                 (QList<ReportAmount>{{"UPI", 250.0}}));
        QCOMPARE(awaitTask(reports.waiterPerformance(periodStart, periodEnd)).size(), 1);
        QCOMPARE(awaitTask(reports.hourlyOrderCounts(periodStart, periodEnd)), (QList<HourCount>{{13, 1}}));
        QCOMPARE(awaitTask(reports.orderTypeDistribution(periodStart, periodEnd)),
                 (QList<ReportCount>{{"Takeaway", 1}}));
        const FeedbackService feedback(till->context->database(), till->context->activeStore(), m_clock);
        // With one feedback entry the average is simply its food rating of 3.
        QCOMPARE(awaitTask(feedback.getAverageRatings()).food, 3.0);
    }

    void aRightThatDoesNotReachOrdersIsRefused()
    {
        const auto till = tillOf("m-dashboard", "dashboard@quelmo.test");
        const AdvancedReportsService reports(till->context->database(), till->context->activeStore());
        // The dashboard right does reach the bills. This success also shows that the till is
        // connected, so the errors below are refusals and not a lost connection.
        QCOMPARE(awaitTask(reports.dailyRevenue(periodStart, periodEnd)).size(), 1);
        // The refusal surfaces when the task is awaited, as an exception; an empty result would
        // look like a day without orders.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(reports.hourlyOrderCounts(periodStart, periodEnd)));
        const FeedbackService feedback(till->context->database(), till->context->activeStore(), m_clock);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(feedback.getAverageRatings()));
    }
};

QTEST_GUILESS_MAIN(TestServedReports)
#include "tst_served_reports.moc"
