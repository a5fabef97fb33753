#include "features/feedback/screens/feedback_dashboard_screen_model.h"

#include "core/data/active_store_manager.h"
#include "core/modules/service_set.h"
#include "core/platform/clipboard.h"
#include "core/platform/cloud_network.h"
#include "features/feedback/models/feedback_link.h"
#include "features/feedback/services/feedback_service.h"
#include "features/menu/models/guest_address.h"

FeedbackDashboardScreenModel::FeedbackDashboardScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

FeedbackDashboardScreenModel::FeedbackDashboardScreenModel(const ServiceSet& services, QObject* parent)
    : FeedbackDashboardScreenModel(parent)
{
    attachTo(&services);
}

void FeedbackDashboardScreenModel::attach(const ServiceSet* services)
{
    m_services = services;
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Unable to load feedback: no services"));
        return;
    }
    if (CloudNetwork* network = services->find<CloudNetwork>())
        connect(network, &CloudNetwork::changed, this, &FeedbackDashboardScreenModel::linkChanged);
    m_store = services->get<ProviderScope>().watch<CurrentHotelProvider>();
    connect(m_store.get(), &ProviderBase::changed, this, &FeedbackDashboardScreenModel::linkChanged);
    const FeedbackService& feedback = services->get<const FeedbackService>();
    run(feedback.getAverageRatings(),
        [this](const AverageRatings& averages) {
            m_averages = FeedbackRows::averageTexts(averages);
            m_averagesLoading = false;
            emit averagesChanged();
        },
        // The list below stands on its own: the averages stay out.
        [this](const QString&) {
            m_averagesLoading = false;
            emit averagesChanged();
        });
    try {
        m_recent = feedback.recentFeedbackStream().listen(
            this,
            [this](const QList<FeedbackModel>& entries) {
                m_rows.setRecords(FeedbackRows::of(entries));
                setStatus(entries.isEmpty() ? Status::Empty : Status::Ready);
            },
            [this](std::exception_ptr error) {
                setStatus(Status::Failed, QStringLiteral("Unable to load feedback: ") + ::errorText(error));
            });
    } catch (...) {
        setStatus(Status::Failed, QStringLiteral("Unable to load feedback: ") + ::errorText(std::current_exception()));
    }
    emit linkChanged();
}

QString FeedbackDashboardScreenModel::feedbackUrl() const
{
    if (!m_services)
        return {};
    const QString storeId = m_services->get<ActiveStoreManager>().storeId().value_or(QString());
    const std::optional<HotelInfo> store = m_store ? m_store->value() : std::nullopt;
    return FeedbackLink::url(GuestAddress::base(*m_services), storeId, store ? store->slug : QString(),
                             store ? store->name : QString());
}

QString FeedbackDashboardScreenModel::qrNote() const
{
    return m_services && GuestAddress::onlyThisMachine(*m_services) ? thisMachineOnlyText : QString();
}

bool FeedbackDashboardScreenModel::showFeedbackQrCode()
{
    if (feedbackUrl().isEmpty()) {
        say(noStoreText);
        return false;
    }
    emit linkChanged();
    return true;
}

void FeedbackDashboardScreenModel::copyLink()
{
    Clipboard* clipboard = m_services ? m_services->find<Clipboard>() : nullptr;
    if (!clipboard) {
        say(QStringLiteral("Copying is not available on this device."), SnackBarTone::error);
        return;
    }
    clipboard->setText(feedbackUrl());
    say(QStringLiteral("Feedback link copied"));
}
