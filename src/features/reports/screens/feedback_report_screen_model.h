#pragma once
#include "core/data/db/snapshot_stream.h"
#include "features/feedback/services/feedback_service.h"
#include "features/reports/screens/report_page_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/reports/feedback": the guests' average ratings over all their feedback, loaded on the
// button, and then, live, those of the 50 newest entries whose mean rating is below 3.
class FeedbackReportScreenModel : public ReportPageModel
{
    Q_OBJECT
    QML_ELEMENT
    // Maps {label, rating 0–5, ratingText "4.2", colour, emphasised}: Food, Service, Ambiance,
    // Overall.
    Q_PROPERTY(QVariantList ratings READ ratings NOTIFY resultChanged)
    // Maps {meanText "2.7", name, comments, entry}, newest first.
    Q_PROPERTY(QVariantList lowRated READ lowRated NOTIFY lowRatedChanged)
    // The newest entries have not arrived yet (or are being read again).
    Q_PROPERTY(bool lowRatedLoading READ lowRatedLoading NOTIFY lowRatedChanged)
    Q_PROPERTY(QString lowRatedError READ lowRatedError NOTIFY lowRatedChanged)
public:
    explicit FeedbackReportScreenModel(QObject* parent = nullptr);
    explicit FeedbackReportScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~FeedbackReportScreenModel() override { m_newest.cancel(); }

    QVariantList ratings() const;
    QVariantList lowRated() const { return m_lowRated; }
    bool lowRatedLoading() const { return m_lowRatedLoading; }
    QString lowRatedError() const { return m_lowRatedError; }

    // Follows the newest entries again after their stream failed.
    Q_INVOKABLE void retryLowRated();


signals:
    void lowRatedChanged();

protected:
    void attach(const ServiceSet* services) override;
    void query() override;

private:
    void followNewest();
    void showNewest(const QList<FeedbackModel>& entries);

    const FeedbackService* m_feedback = nullptr;
    AverageRatings m_averages;
    StreamSubscription m_newest;
    QVariantList m_lowRated;
    bool m_lowRatedLoading = false;
    bool m_following = false;
    QString m_lowRatedError;
};
