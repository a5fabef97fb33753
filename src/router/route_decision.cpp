#include "router/route_decision.h"
#include "router/redirect_sources.h"
#include "router/route_persistence.h"

RouteDecision::RouteDecision(const RedirectSources& sources, RoutePersistence& persistence, Operators operators,
                             QString startLocation)
    : m_sources(sources), m_persistence(persistence), m_operators(std::move(operators)),
      m_startLocation(std::move(startLocation))
{
}

RedirectInput RouteDecision::inputFor(const RouteState& state) const
{
    RedirectInput in;
    const RedirectSources::SignIn signIn = m_sources.signIn();
    in.isLoading = signIn.isLoading;
    in.signedIn = signIn.signedIn;
    in.isDemo = signIn.isDemo;
    in.isEmailVerified = signIn.isEmailVerified;
    in.isShopSetupComplete = signIn.isShopSetupComplete;
    in.requiresShopSetup = signIn.requiresShopSetup;
    in.desktopLoginUrl = signIn.desktopLoginUrl;
    in.email = signIn.email;
    in.uid = signIn.uid;

    const RedirectSources::Operators operators = m_sources.operators();
    in.isSuperAdmin = operators.isSuperAdmin;
    in.operatorListLoading = operators.listLoading;
    in.builtInOperatorEmails = m_operators.builtInEmails;
    in.primaryOperatorEmail = m_operators.primaryEmail;

    const RedirectSources::Store store = m_sources.store();
    in.chosenStoreId = store.chosenStoreId;
    in.chosenStoreEntryIsOwner = store.entryIsOwner;

    const RedirectSources::Access staff = m_sources.staff();
    in.staffSignedIn = staff.state == RedirectSources::Access::State::Present;
    const RedirectSources::Access principal = in.staffSignedIn ? staff : m_sources.member();
    if (!in.staffSignedIn)
        in.member = principal.state == RedirectSources::Access::State::Present ? RedirectInput::Member::Present
                    : principal.state == RedirectSources::Access::State::Loading ? RedirectInput::Member::Loading
                                                                                 : RedirectInput::Member::Absent;
    in.canView = principal.canView;
    in.homeRoute = principal.homeRoute;

    in.path = state.location.path;
    in.location = state.location.full();
    in.pendingLocation = m_pending;
    in.startLocation = m_startLocation;
    return in;
}

std::optional<QString> RouteDecision::operator()(const RouteState& state)
{
    const RedirectOutcome outcome = decideRedirect(inputFor(state));
    switch (outcome.pending) {
    case RedirectOutcome::Pending::Keep:
        break;
    case RedirectOutcome::Pending::Set:
        m_pending = outcome.pendingValue;
        break;
    case RedirectOutcome::Pending::Clear:
        m_pending.reset();
        break;
    }
    if (outcome.storeHotelsNow)
        m_persistence.storeNow(QStringLiteral("/hotels"));
    if (outcome.record)
        m_persistence.persist(state.location.full());
    return outcome.target;
}
