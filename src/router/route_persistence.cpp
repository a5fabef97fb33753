#include "router/route_persistence.h"

#include "core/async/clock_timer.h"
#include "core/platform/key_value_store.h"
#include "router/app_routes.h"

#include <QDebug>

namespace {
const QString lastRouteKey = QStringLiteral("last_route");
const QString storeList = QStringLiteral("/hotels");

// Detail pages need what only in-app navigation gives them, so a restart does not reopen them.
bool isVolatile(const QString& route)
{
    for (const char* prefix : {"/product/", "/orders/", "/bills/", "/customer/", "/staff/"})
        if (route.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}
}

RoutePersistence::RoutePersistence(KeyValueStore* preferences, Clock& clock, QObject* parent)
    : QObject(parent),
      m_preferences(preferences),
      m_timer(std::make_unique<ClockTimer>(clock, std::chrono::seconds(1), ClockTimer::Mode::SingleShot))
{
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] { write(m_pending); });
}

RoutePersistence::~RoutePersistence() = default;

QString RoutePersistence::restoredInitialLocation() const
{
    if (!m_preferences || !m_preferences->isOpen())
        return storeList;
    const QString route = m_preferences->string(lastRouteKey).value_or(QString());
    if (route.isEmpty() || !route.startsWith(QLatin1Char('/')))
        return storeList;
    if (isVolatile(route)) {
        qInfo().noquote() << "Skipping volatile route: " + route;
        return storeList;
    }
    // Kept by a build before the screen's placeholder stopped being remembered.
    if (AppRoutes::showsPlaceholder(route)) {
        qInfo().noquote() << "Skipping placeholder route: " + route;
        return storeList;
    }
    qInfo().noquote() << "Restoring route: " + route;
    return route;
}

void RoutePersistence::persist(const QString& location)
{
    m_pending = location;
    m_timer->start();
}

void RoutePersistence::storeNow(const QString& location)
{
    m_timer->stop();
    write(location);
}

void RoutePersistence::write(const QString& location)
{
    if (!m_preferences || !m_preferences->isOpen())
        return;
    // The store writes through on its own; a failed write costs only the restored page.
    m_preferences->setString(lastRouteKey, location);
}
