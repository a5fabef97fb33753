#include "app/app_context.h"

#include "core/platform/key_value_store.h"
#include "core/platform/platform_registry.h"
#include "core/utils/clock.h"

#include <QPointer>
#include <QQmlEngine>
#include <stdexcept>

namespace {
constexpr auto engineProperty = "_appContext";
AppContext* currentContext = nullptr;
}

AppContext::AppContext(Parts parts, QObject* parent)
    : QObject(parent),
      m_clock(parts.clock),
      m_keyValueStore(parts.keyValueStore),
      m_deployment(std::move(parts.deployment)),
      m_database(parts.clock, std::move(parts.cloudDatabase)),
      m_activeStore(m_database),
      m_providers(this),
      m_offlineStorage(m_keyValueStore, m_clock, m_database, m_activeStore),
      m_syncSettings(m_keyValueStore, m_database, m_clock),
      m_syncStatus(m_clock),
      m_mutationGuard(m_database, m_activeStore, m_offlineStorage)
{
}

AppContext::~AppContext()
{
    if (currentContext == this)
        currentContext = nullptr;
}

std::unique_ptr<AppContext> AppContext::forPlatform(PlatformRegistry& platform)
{
    return std::make_unique<AppContext>(Parts{
        Clock::system(),
        *platform.service<KeyValueStore>(),
        DeploymentSettings::load(DeploymentSettings::standardOverridePaths()),
    });
}

AppContext& AppContext::current()
{
    if (!currentContext)
        throw std::logic_error("No app context is current.");
    return *currentContext;
}

bool AppContext::hasCurrent()
{
    return currentContext != nullptr;
}

void AppContext::setCurrent(AppContext* context)
{
    currentContext = context;
}

void AppContext::attachTo(QQmlEngine& engine)
{
    engine.setProperty(engineProperty, QVariant::fromValue(QPointer<QObject>(this)));
}

AppContext* AppContext::of(const QObject* qmlObject)
{
    return qmlObject ? of(qmlEngine(qmlObject)) : nullptr;
}

AppContext* AppContext::of(const QQmlEngine* engine)
{
    if (!engine)
        return nullptr;
    return qobject_cast<AppContext*>(engine->property(engineProperty).value<QPointer<QObject>>().data());
}
