#include "app/app_redirect_sources.h"

#include "app/app_context.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/permissions/providers/current_store_owner_provider.h"
#include "core/data/current_hotel_id_provider.h"
#include "features/hotels/providers/hotel_providers.h"

AppRedirectSources::AppRedirectSources(AppContext& context, QObject* parent)
    : RedirectSources(parent),
      m_context(context),
      m_chosen(context.providers().watch<CurrentHotelIdProvider>()),
      m_owner(context.providers().watch<CurrentStoreOwnerProvider>())
{
    connect(&context.auth(), &FirebaseAuthNotifier::stateChanged, this, &RedirectSources::signInChanged);
    // A store choice or an ownership answer decides again, as a member record would.
    connect(m_chosen.get(), &ProviderBase::changed, this, &RedirectSources::memberChanged);
    connect(m_owner.get(), &ProviderBase::changed, this, &RedirectSources::memberChanged);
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

    input.chosenStoreId = m_chosen->value();
    const bool ownershipKnown = m_owner->hasValue() && !m_owner->isLoading();
    input.chosenStoreEntryIsOwner = ownershipKnown && m_owner->value();
    // Until ownership is known the store pages wait, as they do for a member record.
    input.member = !input.chosenStoreId.isEmpty() && !ownershipKnown ? RedirectInput::Member::Loading
                                                                      : RedirectInput::Member::Absent;
}
