#include "features/auth/widgets/shop_setup_reminder_banner_model.h"

#include "app/app_context.h"
#include "core/platform/identity_service.h"
#include "features/auth/providers/firebase_auth_notifier.h"

ShopSetupReminderBannerModel::ShopSetupReminderBannerModel(QObject* parent) : ScreenModel(parent) {}

ShopSetupReminderBannerModel::ShopSetupReminderBannerModel(AppContext& context, QObject* parent)
    : ScreenModel(parent)
{
    attachTo(&context);
}

void ShopSetupReminderBannerModel::attach(AppContext* context)
{
    setStatus(Status::Ready);
    if (!context)
        return;
    m_context = context;
    connect(&context->auth(), &FirebaseAuthNotifier::stateChanged, this, &ShopSetupReminderBannerModel::changed);
    emit changed();
}

bool ShopSetupReminderBannerModel::shown() const
{
    if (m_dismissed || !m_context)
        return false;
    const FirebaseAuthNotifier& auth = m_context->auth();
    const AuthState& state = auth.state();
    if (state.isDemoMode)
        return false;
    const IdentityService::MaybeUser user = auth.identity() ? auth.identity()->currentUser() : std::nullopt;
    if (!user || !auth.isShopSetupSkipped(user->uid))
        return false;
    return !state.user || state.user->shopName.trimmed().isEmpty();
}

void ShopSetupReminderBannerModel::dismiss()
{
    m_dismissed = true;
    emit changed();
}
