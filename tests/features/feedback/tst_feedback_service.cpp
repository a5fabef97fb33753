#include "features/feedback/services/feedback_service.h"

#include "core/modules/service_set.h"
#include "features/reports/report_store.h"

#include <QTest>
#include <memory>

namespace {

const QDateTime feedbackNow(QDate(2026, 12, 16), QTime(15, 0));

}  // namespace

// The feedback the reports read: the means over every entry, and the newest entries live.
class TestFeedbackService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportStore> m_store;
    int m_made = 0;

    void entry(double food, double service, double ambiance, int minutesAgo = 0)
    {
        const QVariantMap fields{
            {"createdAt", QVariant::fromValue(Timestamp::fromDateTime(feedbackNow.addSecs(-60 * minutesAgo)))},
            {"foodRating", food},
            {"serviceRating", service},
            {"ambianceRating", ambiance}};
        m_store->put(QStringLiteral("feedback/f%1").arg(++m_made, 3, 10, QLatin1Char('0')), fields);
    }

    const FeedbackService& service() { return m_store->context->services().get<const FeedbackService>(); }

private slots:
    void init()
    {
        m_store = std::make_unique<ReportStore>(feedbackNow);
        m_made = 0;
    }
    void cleanup() { m_store.reset(); }

    void averagesOverEveryEntry()
    {
        QCOMPARE(awaitTask(service().getAverageRatings()), AverageRatings());
        entry(5, 4, 3);
        entry(3, 2, 1);
        const AverageRatings averages = awaitTask(service().getAverageRatings());
        QCOMPARE(averages.food, 4.0);
        QCOMPARE(averages.service, 3.0);
        QCOMPARE(averages.ambiance, 2.0);
        // The mean of each entry's own mean: (4 + 2) / 2.
        QCOMPARE(averages.overall, 3.0);
    }

    void aFailedReadIsPassedOn()
    {
        m_store->cloud->failQuery = [](const QString& path) { return path.endsWith("/feedback"); };
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(service().getAverageRatings()));
    }

    void theNewestFiftyNewestFirst()
    {
        for (int i = 0; i < 52; ++i)
            entry(4, 4, 4, 52 - i);
        QList<FeedbackModel> newest;
        const StreamSubscription listening = service().recentFeedbackStream().listen(
            this, [&](const QList<FeedbackModel>& entries) { newest = entries; });
        QTRY_COMPARE(newest.size(), FeedbackService::recentCount);
        QCOMPARE(newest.first().id, QStringLiteral("f052"));
        QCOMPARE(newest.last().id, QStringLiteral("f003"));
        entry(1, 1, 1);
        QTRY_COMPARE(newest.first().id, QStringLiteral("f053"));
        StreamSubscription(listening).cancel();
    }

    void anUnreadableEntryFailsTheStream()
    {
        m_store->put("feedback/bad", {{"createdAt", QVariant::fromValue(Timestamp::fromDateTime(feedbackNow))},
                                      {"foodRating", "five"}});
        bool failed = false;
        const StreamSubscription listening = service().recentFeedbackStream().listen(
            this, [](const QList<FeedbackModel>&) {}, [&](std::exception_ptr) { failed = true; });
        QTRY_VERIFY(failed);
        StreamSubscription(listening).cancel();
    }
};

QTEST_GUILESS_MAIN(TestFeedbackService)
#include "tst_feedback_service.moc"
