#pragma once
#include "core/providers/provider_base.h"
#include "router/redirect_sources.h"

class AdminEmailsProvider;
class AppContext;
class CurrentHotelIdProvider;
class CurrentMemberProvider;
class CurrentStoreOwnerProvider;
class LoggedInStaffProvider;

// The redirect's view of the running application: the sign-in state of the run's notifier,
// the operator gate and list, the chosen store, whether the signed-in user owns it (by the store's own profile), the PIN
// staff member signed in on the device and the user's member record, with the permission
// centre's answers for whichever of the two decides. Holding the providers keeps them alive
// for the whole run.
class AppRedirectSources final : public RedirectSources
{
    Q_OBJECT
public:
    explicit AppRedirectSources(AppContext& context, QObject* parent = nullptr);
    ~AppRedirectSources() override;

    void fill(RedirectInput& input) const override;

private:
    AppContext& m_context;
    ProviderHandle<CurrentHotelIdProvider> m_chosen;
    ProviderHandle<CurrentStoreOwnerProvider> m_owner;
    ProviderHandle<LoggedInStaffProvider> m_staff;
    ProviderHandle<CurrentMemberProvider> m_member;
    ProviderHandle<AdminEmailsProvider> m_operatorList;
};
