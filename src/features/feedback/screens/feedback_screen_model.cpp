#include "features/feedback/screens/feedback_screen_model.h"

#include "core/modules/service_set.h"

FeedbackScreenModel::FeedbackScreenModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

void FeedbackScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    ProviderScope& providers = services->get<ProviderScope>();
    m_averages = providers.watch<AverageRatingsProvider>();
    m_recent = providers.watch<RecentFeedbackProvider>();
    connect(m_averages.get(), &ProviderBase::changed, this, &FeedbackScreenModel::averagesChanged);
    connect(m_recent.get(), &ProviderBase::changed, this, &FeedbackScreenModel::showList);
    showList();
}

QVariantMap FeedbackScreenModel::averages() const
{
    if (!m_averages || !m_averages->hasValue() || m_averages->isLoading() || m_averages->hasError())
        return {};
    return FeedbackRows::averageTexts(m_averages->value());
}

void FeedbackScreenModel::showList()
{
    if (m_recent->hasError()) {
        setStatus(Status::Failed, QStringLiteral("Error: ") + ::errorText(m_recent->error()));
        return;
    }
    if (!m_recent->hasValue()) {
        setStatus(Status::Loading);
        return;
    }
    m_rows.setRecords(FeedbackRows::of(m_recent->value()));
    setStatus(m_recent->value().isEmpty() ? Status::Empty : Status::Ready);
}
