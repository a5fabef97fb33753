/*
 * Makes the router decide again once the sign-in state has finished loading. Two triggers lead
 * there: the change signal of the redirect sources and a repeating poll, which also covers a state
 * that had loaded before the page connected. The sources and the router are held as plain pointers
 * and must outlive the page.
 */
#include "app/loading_guard_model.h"
#include "app/app_router.h"
#include "app/engine_services.h"

#include "core/async/clock_timer.h"
#include "core/modules/service_set.h"
#include "router/redirect_sources.h"
#include "router/router.h"
#include "core/utils/clock.h"

#include <QQmlEngine>
#include <QTimer>

LoadingGuardModel::LoadingGuardModel(QObject* parent) : ScreenModel(parent)
{
}

LoadingGuardModel::LoadingGuardModel(RedirectSources& sources, Router& router, Clock& clock, QObject* parent)
    : ScreenModel(parent)
{
    follow(sources, router, clock);
}

LoadingGuardModel::~LoadingGuardModel() = default;

void LoadingGuardModel::attach(const ServiceSet* set)
{
    QQmlEngine* engine = qmlEngine(this);
    EngineServices* services = EngineServices::of(engine);
    Clock* clock = set ? set->find<Clock>() : nullptr;
    // Without sources or a clock nothing is followed, and the page simply waits.
    if (!services || !services->redirectSources || !clock)
        return;
    AppRouter* appRouter = engine->singletonInstance<AppRouter*>(qmlTypeId("app", 1, 0, "AppRouter"));
    if (appRouter)
        follow(*services->redirectSources, appRouter->router(), *clock);
}

void LoadingGuardModel::follow(RedirectSources& sources, Router& router, Clock& clock)
{
    m_sources = &sources;
    m_router = &router;
    connect(&sources, &RedirectSources::signInChanged, this, &LoadingGuardModel::onSignInChanged);
    m_poll = std::make_unique<ClockTimer>(clock, std::chrono::milliseconds(500));
    connect(m_poll.get(), &ClockTimer::timeout, this, &LoadingGuardModel::poll);
    m_poll->start();
}

void LoadingGuardModel::onSignInChanged()
{
    if (m_sources->isLoading())
        return;
    // After the frame, and only while this page is still shown.
    QTimer::singleShot(0, this, [this] { m_router->refresh(); });
}

void LoadingGuardModel::poll()
{
    if (m_sources->isLoading())
        return;
    // Stopped before the refresh, which may lead away from this page. A load that ends 1.2 s in is
    // noticed by the poll at 1.5 s at the latest.
    m_poll->stop();
    m_router->refresh();
}
