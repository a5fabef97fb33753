#include "app/app_redirect_sources.h"

#include "app/app_context.h"
#include "core/config/deployment_settings.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/modules/service_set.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/permissions/providers/current_member_provider.h"
#include "features/permissions/providers/current_store_owner_provider.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/permissions/services/permission_center.h"
#include "features/super_admin/providers/admin_providers.h"

AppRedirectSources::AppRedirectSources(AppContext& context, QObject* parent)
    : RedirectSources(parent),
      m_context(context),
      m_chosen(context.providers().watch<CurrentHotelIdProvider>()),
      m_owner(context.providers().watch<CurrentStoreOwnerProvider>()),
      m_staff(context.providers().watch<LoggedInStaffProvider>()),
      m_member(context.providers().watch<CurrentMemberProvider>()),
      m_operatorList(context.providers().watch<AdminEmailsProvider>())
{
    // The operator list arriving decides again.
    connect(m_operatorList.get(), &ProviderBase::changed, this, &RedirectSources::operatorListChanged);
    connect(&context.auth(), &FirebaseAuthNotifier::stateChanged, this, &RedirectSources::signInChanged);
    // A store choice, an ownership answer, a PIN staff session or a member record decides again.
    for (ProviderBase* provider :
         std::initializer_list<ProviderBase*>{m_chosen.get(), m_owner.get(), m_staff.get(), m_member.get()})
        connect(provider, &ProviderBase::changed, this, &RedirectSources::memberChanged);
}

AppRedirectSources::~AppRedirectSources() = default;

void AppRedirectSources::fill(RedirectInput& input) const
{
    const AuthState& state = m_context.auth().state();
    input.isLoading = state.isLoading;
    input.signedIn = state.isLoggedIn;
    input.isDemo = state.isDemoMode;
    input.isEmailVerified = state.isEmailVerified;
    input.isShopSetupComplete = state.isShopSetupComplete;
    input.requiresShopSetup = state.requiresShopSetup;
    input.desktopLoginUrl = state.desktopLoginUrl.value_or(QString());
    input.email = state.firebaseUser ? state.firebaseUser->email : QString();
    input.uid = state.firebaseUser ? state.firebaseUser->uid : QString();
    // Judged from the list as it stands: its change may reach here before the gate's.
    input.isSuperAdmin = IsSuperAdminProvider::decide(state, m_context.services().get<const DeploymentSettings>(),
                                                      *m_operatorList);
    input.operatorListLoading = m_operatorList->awaitedBy(IsSuperAdminProvider::verifiedEmail(state));

    input.chosenStoreId = m_chosen->value();
    // The demo owner owns the demo store: a demo reset, which rebuilds every provider, keeps the
    // page instead of waiting for the answer again.
    const bool ownershipKnown = state.isDemoMode || (m_owner->hasValue() && !m_owner->isLoading());
    input.chosenStoreEntryIsOwner = state.isDemoMode || (ownershipKnown && m_owner->value());

    // A PIN staff member on the device decides instead of the signed-in account; otherwise the
    // member record does. The answers are taken from copies, as the decision may outlive them.
    const std::optional<StaffModel> staff = m_staff->value();
    const std::optional<StoreMember> member = staff ? std::nullopt : m_member->value();
    input.staffSignedIn = staff.has_value();
    if (!input.chosenStoreId.isEmpty() && !ownershipKnown)
        // Until ownership is known the store pages wait, as they do for a member record.
        input.member = RedirectInput::Member::Loading;
    else if (m_member->hasValue())
        input.member = m_member->value() ? RedirectInput::Member::Present : RedirectInput::Member::Absent;
    else
        // A record stream that fails counts as loaded without a record.
        input.member = m_member->hasError() ? RedirectInput::Member::Absent : RedirectInput::Member::Loading;
    input.canView = [staff, member](const QString& path) {
        return PermissionCenter::canView(false, path, member ? &*member : nullptr, staff ? &*staff : nullptr);
    };
    input.homeRoute = [staff, member] {
        return PermissionCenter::homeRoute(false, member ? &*member : nullptr, staff ? &*staff : nullptr);
    };
}
