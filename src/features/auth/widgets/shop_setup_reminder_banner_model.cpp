/*
 * Decides whether the set-up reminder shows by asking the auth notifier afresh at each call of
 * shown(). The notifier's state changes and dismiss() both emit changed, which makes QML read it
 * again.
 */
#include "features/auth/widgets/shop_setup_reminder_banner_model.h"

#include "core/modules/service_set.h"
#include "core/platform/identity_service.h"
#include "features/auth/providers/firebase_auth_notifier.h"

ShopSetupReminderBannerModel::ShopSetupReminderBannerModel(QObject* parent) : ScreenModel(parent) {}

ShopSetupReminderBannerModel::ShopSetupReminderBannerModel(const ServiceSet& services, QObject* parent)
    : ScreenModel(parent)
{
    attachTo(&services);
}

void ShopSetupReminderBannerModel::attach(const ServiceSet* services)
{
    // Set before the null check, so a model without services is Ready too, with shown() false.
    setStatus(Status::Ready);
    if (!services)
        return;
    m_services = services;
    connect(&services->get<FirebaseAuthNotifier>(), &FirebaseAuthNotifier::stateChanged, this, &ShopSetupReminderBannerModel::changed);
    emit changed();
}

bool ShopSetupReminderBannerModel::shown() const
{
    if (m_dismissed || !m_services)
        return false;
    const FirebaseAuthNotifier& auth = m_services->get<FirebaseAuthNotifier>();
    const AuthState& state = auth.state();
    if (state.isDemoMode)
        return false;
    // The skip flag is kept per uid, so the account comes from the identity service, which may be
    // null.
    const IdentityService::MaybeUser user = auth.identity() ? auth.identity()->currentUser() : std::nullopt;
    if (!user || !auth.isShopSetupSkipped(user->uid))
        return false;
    // A missing profile counts as having no shop name, and so does a name of spaces only.
    return !state.user || state.user->shopName.trimmed().isEmpty();
}

void ShopSetupReminderBannerModel::dismiss()
{
    m_dismissed = true;
    emit changed();
}
