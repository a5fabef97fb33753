#pragma once
#include "app/shell/shell_sources.h"
#include "core/providers/provider_base.h"

class AppContext;
class CurrentHotelIdProvider;
class CurrentHotelProvider;
class CurrentMemberProvider;
class CurrentUserProvider;
class LoggedInStaffProvider;
class SelectedShopLogoPathProvider;
class UnreadNotificationCountProvider;

// The shells' view of the running application: the run's sign-in state, the chosen store and
// its list entry, the signed-in profile, the PIN staff session, the member record and the
// store's logo and the unread notifications. Holding the providers keeps them alive for the whole run; any change of one
// of them, or of the scope's keys, makes the shells read again.
class AppShellSources final : public ShellSources
{
    Q_OBJECT
public:
    explicit AppShellSources(AppContext& context, QObject* parent = nullptr);
    ~AppShellSources() override;

    ShellSession session() const override;
    void staffLogout() override;
    QCoro::Task<> signOut() override;
    int retryQueueCount() const override;
    void trackActivity() override;

private:
    AppContext& m_context;
    ProviderHandle<CurrentHotelIdProvider> m_chosen;
    ProviderHandle<CurrentHotelProvider> m_entry;
    ProviderHandle<CurrentUserProvider> m_profile;
    ProviderHandle<LoggedInStaffProvider> m_staff;
    ProviderHandle<CurrentMemberProvider> m_member;
    ProviderHandle<SelectedShopLogoPathProvider> m_logo;
    ProviderHandle<UnreadNotificationCountProvider> m_unread;
};
