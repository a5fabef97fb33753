/*
 * Turns the onboarding progress into what the checklist card displays. attach finds the service
 * and watches the progress provider, and each change there runs follow, which sets the status and
 * signals the bindings to read again. The card keeps no copy of the steps.
 */
#include "features/onboarding/widgets/onboarding_checklist_model.h"

#include "core/modules/service_set.h"
#include "features/onboarding/providers/onboarding_progress_provider.h"
#include "features/onboarding/services/onboarding_service.h"
#include "core/providers/provider_scope.h"

OnboardingChecklistModel::OnboardingChecklistModel(QObject* parent) : ScreenModel(parent) {}

OnboardingChecklistModel::OnboardingChecklistModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

OnboardingChecklistModel::~OnboardingChecklistModel() = default;

void OnboardingChecklistModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Empty);
        return;
    }
    m_service = services->find<OnboardingService>();
    m_progress = services->get<ProviderScope>().watch<OnboardingProgressProvider>();
    connect(m_progress.get(), &ProviderBase::changed, this, &OnboardingChecklistModel::follow);
    // Called once directly, because the provider may already hold a value and the connection only
    // reports later changes.
    follow();
}

void OnboardingChecklistModel::follow()
{
    // The order matters: without a value shows() is false too, so testing it first would report
    // Empty while the profile is still loading.
    setStatus(!m_progress->hasValue() ? Status::Loading : shows() ? Status::Ready : Status::Empty);
    emit changed();
}

bool OnboardingChecklistModel::shows() const
{
    return m_progress && m_progress->hasValue() && m_progress->value().shows();
}

// Two finished steps give "2/3"; before a provider is attached the count is 0.
QString OnboardingChecklistModel::progressText() const
{
    const int done = m_progress ? m_progress->value().doneCount() : 0;
    return QString::number(done) + QStringLiteral("/3");
}

QVariantList OnboardingChecklistModel::items() const
{
    const OnboardingProgress progress = m_progress ? m_progress->value() : OnboardingProgress{};
    const auto item = [](const QString& text, bool done, const QString& route) {
        return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("done"), done},
                           {QStringLiteral("route"), route}};
    };
    return {item(QStringLiteral("Add your first menu item"), progress.firstProductAdded, QStringLiteral("/products")),
            item(QStringLiteral("Create your first bill"), progress.firstBillCreated, QStringLiteral("/billing")),
            item(QStringLiteral("Add your first guest"), progress.firstCustomerAdded, QStringLiteral("/khata"))};
}

// Does not hide the card itself; the status changes only when the provider reports new progress.
void OnboardingChecklistModel::dismiss()
{
    if (m_service)
        m_service->dismissOnboarding();
}
