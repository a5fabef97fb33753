/*
 * Gathers what the shell shows into one ShellSession snapshot and passes the shell's actions on to
 * the services that carry them out. The constructor watches the providers and turns their changes
 * into the single sessionChanged signal; a listener then calls session() again, which reads the
 * values as they stand at that moment. Nothing is cached between calls.
 */
#include "app/app_shell_sources.h"

#include "app/app_context.h"
#include "core/services/diagnostics/diagnostics_services.h"
#include "core/services/sync/write_retry_queue.h"
#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "core/data/current_hotel_id_provider.h"
#include "features/hotels/providers/hotel_providers.h"
#include "features/notifications/providers/notification_providers.h"
#include "features/permissions/providers/current_member_provider.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "core/modules/service_set.h"
#include "features/staff/providers/logged_in_staff_notifier.h"

AppShellSources::AppShellSources(AppContext& context, QObject* parent)
    : ShellSources(parent),
      m_context(context),
      m_chosen(context.providers().watch<CurrentHotelIdProvider>()),
      m_entry(context.providers().watch<CurrentHotelProvider>()),
      m_profile(context.providers().watch<CurrentUserProvider>()),
      m_staff(context.providers().watch<LoggedInStaffProvider>()),
      m_member(context.providers().watch<CurrentMemberProvider>()),
      m_logo(context.providers().watch<SelectedShopLogoPathProvider>()),
      m_unread(context.providers().watch<UnreadNotificationCountProvider>())
{
    connect(&context.auth(), &FirebaseAuthNotifier::stateChanged, this, &ShellSources::sessionChanged);
    // The session's uid is read from the provider scope itself, not from a watched provider, so a
    // change of the scope's keys needs its own connection.
    connect(&context.providers(), &ProviderScope::keysChanged, this, &ShellSources::sessionChanged);
    // One user action, such as choosing another store, can change several of these providers, so
    // sessionChanged may come more than once for it.
    for (ProviderBase* provider : std::initializer_list<ProviderBase*>{
             m_chosen.get(), m_entry.get(), m_profile.get(), m_staff.get(), m_member.get(), m_logo.get(), m_unread.get()})
        connect(provider, &ProviderBase::changed, this, &ShellSources::sessionChanged);
}

AppShellSources::~AppShellSources() = default;

ShellSession AppShellSources::session() const
{
    ShellSession session;
    // Without an entry the store entry fields keep the defaults of ShellSession.
    if (const std::optional<HotelInfo>& entry = m_entry->value()) {
        session.hasStoreEntry = true;
        session.storeEntryName = entry->name;
        session.storeEntryIsOwner = entry->isOwner();
        session.storeEntryRoleLabel = entry->roleLabel();
    }
    session.profile = m_profile->value();
    session.chosenStoreId = m_chosen->value();
    session.uid = m_context.providers().userId();
    session.staff = m_staff->value();
    // A held value wins over an error or a reload: a member already known stays in the session
    // while its provider loads again. The state is set only when there is no value, and keeps its
    // default if the provider is neither failed nor loading.
    if (m_member->hasValue())
        session.member = m_member->value();
    else if (m_member->hasError())
        session.memberState = ShellSession::MemberState::Failed;
    else if (m_member->isLoading())
        session.memberState = ShellSession::MemberState::Loading;
    session.logoPath = m_logo->value();
    // A count held over during a reload or after an error does not count as loaded: with 3 held
    // while loading, the session carries 3 but unreadLoaded is false.
    session.unreadLoaded = m_unread->hasValue() && !m_unread->isLoading() && !m_unread->hasError();
    session.unreadNotifications = m_unread->value();
    session.isDemo = m_context.auth().state().isDemoMode;
    return session;
}

void AppShellSources::staffLogout()
{
    m_context.services().get<LoggedInStaffNotifier>().logout();
}

int AppShellSources::retryQueueCount() const
{
    return m_context.writeRetryQueue().pendingCount();
}

void AppShellSources::trackActivity()
{
    m_context.diagnostics().metrics.trackActivity();
}

// The task finishes only once the notifier's own sign-out has, so a caller can await it before
// moving on.
QCoro::Task<> AppShellSources::signOut()
{
    co_await m_context.auth().signOut();
}
