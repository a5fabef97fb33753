/*
 * Loads the guests' average ratings on each query and shows them as four coloured rows, then keeps
 * a list of low-rated entries current from a stream. A successful query stores the averages and
 * starts followNewest() unless m_following is already set. From then on showNewest() rebuilds the
 * list on every delivery, and after an error retryLowRated() opens the stream again.
 */
#include "features/reports/screens/feedback_report_screen_model.h"

#include "features/feedback/models/feedback_figures.h"

#include "core/modules/service_set.h"
#include "core/utils/error_text.h"

namespace {

// The colour comes from the unrounded rating: 4.0 is green, 3.99 is amber and 2.9 is red.
QVariantMap ratingRow(const QString& label, double rating, bool emphasised)
{
    const char* colour = rating >= 4 ? "#22C55E" : rating >= 3 ? "#F59E0B" : "#EF4444";
    return {{"label", label},
            {"rating", rating},
            {"ratingText", FeedbackFigures::oneDecimal(rating)},
            {"colour", QString::fromLatin1(colour)},
            {"emphasised", emphasised}};
}

}  // namespace

FeedbackReportScreenModel::FeedbackReportScreenModel(QObject* parent) : ReportPageModel(0, parent)
{
}

FeedbackReportScreenModel::FeedbackReportScreenModel(const ServiceSet& services, QObject* parent)
    : FeedbackReportScreenModel(parent)
{
    attachTo(&services);
}

void FeedbackReportScreenModel::attach(const ServiceSet* services)
{
    ReportPageModel::attach(services);
    // query() dereferences m_feedback, so services must be attached before the first query.
    if (services)
        m_feedback = &services->get<const FeedbackService>();
}

void FeedbackReportScreenModel::query()
{
    run(
        m_feedback->getAverageRatings(),
        [this](AverageRatings averages) {
            // Stored before finish(), since ratings() reads the averages as soon as loaded()
            // holds.
            m_averages = averages;
            finish(true);
            // The low-rated list follows the store from the first report on; the averages stay
            // as loaded.
            if (!m_following)
                followNewest();
        },
        [this](const QString& error) { finish(false, error); });
}

void FeedbackReportScreenModel::retryLowRated()
{
    // A press while the stream is loading does nothing, because followNewest() clears the error
    // first.
    if (m_following && !m_lowRatedError.isEmpty())
        followNewest();
}

void FeedbackReportScreenModel::followNewest()
{
    // Stays true even if the stream fails, so a later query does not restart it; only
    // retryLowRated() does.
    m_following = true;
    m_lowRatedLoading = true;
    m_lowRatedError.clear();
    emit lowRatedChanged();
    // The previous subscription ends before a new one is opened, so two never fill the same list.
    m_newest.cancel();
    try {
        m_newest = m_feedback->recentFeedbackStream().listen(
            this, [this](const QList<FeedbackModel>& entries) { showNewest(entries); },
            [this](std::exception_ptr failure) {
                m_lowRatedLoading = false;
                m_lowRatedError = ::errorText(failure);
                m_lowRated.clear();
                emit lowRatedChanged();
            });
    } catch (...) {
        // Opening the stream can itself throw; without this the loading flag would stay set.
        m_lowRatedLoading = false;
        m_lowRatedError = ::errorText(std::current_exception());
        emit lowRatedChanged();
    }
}

void FeedbackReportScreenModel::showNewest(const QList<FeedbackModel>& entries)
{
    // Each delivery replaces the list, so an entry that is no longer delivered also leaves the
    // screen.
    m_lowRated.clear();
    for (const FeedbackModel& entry : entries) {
        if (!FeedbackFigures::isLowRated(entry))
            continue;
        // Trimmed before the empty test, so a name of blanks alone shows as "Anonymous".
        const QString name = entry.customerName.value_or(QString()).trimmed();
        const QString comments = entry.comments.value_or(QString()).trimmed();
        m_lowRated.append(QVariantMap{{"meanText", FeedbackFigures::oneDecimal(FeedbackService::meanOf(entry))},
                                      {"name", name.isEmpty() ? QStringLiteral("Anonymous") : name},
                                      {"comments", comments.isEmpty() ? QStringLiteral("No comments") : comments},
                                      {"entry", QVariant::fromValue(entry)}});
    }
    m_lowRatedLoading = false;
    m_lowRatedError.clear();
    emit lowRatedChanged();
}

QVariantList FeedbackReportScreenModel::ratings() const
{
    if (!loaded())
        return {};
    return {ratingRow(QStringLiteral("Food"), m_averages.food, false),
            ratingRow(QStringLiteral("Service"), m_averages.service, false),
            ratingRow(QStringLiteral("Ambiance"), m_averages.ambiance, false),
            ratingRow(QStringLiteral("Overall"), m_averages.overall, true)};
}
