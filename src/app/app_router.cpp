/*
 * Binds the route table to a redirect decision, giving a QML engine one Router whose navigations
 * are judged against the current sign-in and membership facts. The factory takes those facts and
 * the settings from the engine, and the constructor builds the decision on the route persistence
 * and the router on the decision. The first navigation comes last, once the change signals are
 * connected.
 */
#include "app/app_router.h"
#include "app/engine_services.h"
#include "core/config/deployment_settings.h"
#include "core/modules/service_set.h"
#include "core/platform/key_value_store.h"
#include "core/utils/clock.h"

#include "router/app_routes.h"
#include "router/redirect_sources.h"

#include <QQmlEngine>

AppRouter::AppRouter(RedirectSources& sources, KeyValueStore* preferences, Clock& clock,
                     RouteDecision::Operators operators, std::optional<QString> startLocation, QObject* parent)
    : QObject(parent), m_persistence(preferences, clock)
{
    // The argument of value_or is evaluated first, so the saved route is read even when a start
    // location is given.
    m_decision = std::make_unique<RouteDecision>(sources, m_persistence, std::move(operators),
                                                 startLocation.value_or(m_persistence.restoredInitialLocation()));
    // The callback keeps a plain pointer; m_decision is declared before m_router and so is
    // destroyed after it.
    RouteDecision* decision = m_decision.get();
    m_router = std::make_unique<Router>(AppRoutes::table(), [decision](const RouteState& state) {
        return (*decision)(state);
    });
    Router* router = m_router.get();
    connect(&sources, &RedirectSources::signInChanged, router, &Router::refresh);
    connect(&sources, &RedirectSources::operatorListChanged, router, &Router::refresh);
    connect(&sources, &RedirectSources::memberChanged, router, &Router::refresh);
    router->go(m_decision->startLocation());
}

AppRouter* AppRouter::create(QQmlEngine* engine, QJSEngine*)
{
    EngineServices* services = EngineServices::of(engine);
    const ServiceSet* context = ServiceSet::of(engine);
    Q_ASSERT(services && services->redirectSources && context);
    const DeploymentSettings& deployment = context->get<const DeploymentSettings>();
    return new AppRouter(*services->redirectSources, context->find<KeyValueStore>(), context->get<Clock>(),
                         {deployment.operatorEmails, deployment.primaryOwnerEmail}, services->startLocation);
}
