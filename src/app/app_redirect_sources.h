#pragma once
#include "core/providers/provider_base.h"
#include "router/redirect_sources.h"

class AppContext;
class CurrentHotelIdProvider;
class CurrentStoreOwnerProvider;

// The redirect's view of the running application: the sign-in state of the run's notifier,
// the chosen store and whether the signed-in user owns it (by the store's own profile).
// Holding the store providers keeps them alive for the whole run.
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
};
