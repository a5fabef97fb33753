#include "router/route_decision.h"
#include "router/app_routes.h"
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
    m_sources.fill(in);
    in.builtInOperatorEmails = m_operators.builtInEmails;
    in.primaryOperatorEmail = m_operators.primaryEmail;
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
    // A location that matches no route shows the error page, and one on a screen not built yet
    // its placeholder: neither comes back at the next start.
    if (outcome.record && matchRoute(AppRoutes::table(), state.location.path).matched()
        && !AppRoutes::showsPlaceholder(state.location.full()))
        m_persistence.persist(state.location.full());
    return outcome.target;
}
