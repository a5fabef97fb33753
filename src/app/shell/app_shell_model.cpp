#include "app/shell/app_shell_model.h"

#include "core/modules/service_set.h"
#include "core/config/deployment_settings.h"
#include "core/providers/provider_scope.h"
#include "app/engine_services.h"
#include "app/shell/bottom_bar.h"
#include "app/shell/panel_navigation.h"
#include "app/shell/shell_sources.h"
#include "app/shell/web_header.h"
#include "core/async/clock_timer.h"
#include "core/routing/route_location.h"
#include "router/router.h"
#include "core/utils/clock.h"

#include <QHash>
#include <chrono>

namespace {

QString railIcon(int index)
{
    static const QHash<int, QString> icons{
        {0, QStringLiteral("point_of_sale")}, {1, QStringLiteral("people")},
        {2, QStringLiteral("restaurant_menu")}, {3, QStringLiteral("dashboard")},
        {4, QStringLiteral("receipt")}, {5, QStringLiteral("table_restaurant")},
        {7, QStringLiteral("kitchen")}, {8, QStringLiteral("badge")}, {9, QStringLiteral("schedule")},
    };
    return icons.value(index);
}

QString kindName(BottomBarItem::Kind kind)
{
    switch (kind) {
    case BottomBarItem::Kind::Blank: return QStringLiteral("blank");
    case BottomBarItem::Kind::Panel: return QStringLiteral("panel");
    case BottomBarItem::Kind::More: return QStringLiteral("more");
    }
    return {};
}

}

AppShellModel::AppShellModel(QObject* parent) : ScreenModel(parent) {}

AppShellModel::AppShellModel(const ServiceSet& services, ShellSources& sources, Router* router, QObject* parent)
    : ScreenModel(parent)
{
    setRouterObject(router);
    follow(&services, &sources);
}

AppShellModel::~AppShellModel() = default;

void AppShellModel::attach(const ServiceSet* services)
{
    m_services = EngineServices::of(this);
    follow(services, m_services ? m_services->shellSources : nullptr);
}

void AppShellModel::follow(const ServiceSet* services, ShellSources* sources)
{
    m_set = services;
    m_sources = sources;
    if (m_sources)
        connect(m_sources, &ShellSources::sessionChanged, this, &AppShellModel::reload);
    if (m_set) {
        connect(&m_set->get<ProviderScope>(), &ProviderScope::keysChanged, this, &AppShellModel::reload);
        // The first stamp comes one period after the shell is shown; start-up writes its own.
        m_activity = std::make_unique<ClockTimer>(m_set->get<Clock>(), std::chrono::seconds(activityStampSeconds));
        connect(m_activity.get(), &ClockTimer::timeout, this, [this] {
            if (m_sources)
                m_sources->trackActivity();
        });
        m_activity->start();
    }
    reload();
}

QObject* AppShellModel::routerObject() const
{
    return m_router.data();
}

void AppShellModel::setRouterObject(QObject* router)
{
    Router* typed = qobject_cast<Router*>(router);
    if (typed == m_router)
        return;
    disconnect(m_routerConnection);
    m_router = typed;
    if (m_router)
        m_routerConnection = connect(m_router, &Router::changed, this, &AppShellModel::changed);
    emit routerChanged();
    emit changed();
}

void AppShellModel::setProductsLabel(const QString& label)
{
    if (label == m_productsLabel)
        return;
    m_productsLabel = label;
    emit changed();
}

void AppShellModel::reload()
{
    m_session = m_sources ? m_sources->session() : ShellSession{};
    m_visible = ShellRules::visibleIndices(m_session);
    emit changed();
}

QString AppShellModel::location() const
{
    return m_router ? RouteLocation::parse(m_router->location()).path : QString();
}

QString AppShellModel::pageKey() const
{
    const int generation = m_set ? m_set->get<ProviderScope>().demoGeneration() : 0;
    return QStringLiteral("demo-generation-") + QString::number(generation);
}

int AppShellModel::selectedIndex() const
{
    return PanelNavigation::selectedCoreIndex(location());
}

QVariantList AppShellModel::visibleIndicesVariant() const
{
    QVariantList list;
    for (int index : m_visible)
        list.append(index);
    return list;
}

QVariantList AppShellModel::coreEntries() const
{
    const int selected = selectedIndex();
    QVariantList entries;
    for (int index : PanelNavigation::orderedCoreIndices(m_visible)) {
        const PanelEntry* entry = PanelNavigation::entryFor(index);
        entries.append(QVariantMap{{"index", index}, {"label", entry->label}, {"icon", entry->icon},
                                   {"selected", index == selected}});
    }
    return entries;
}

QVariantList AppShellModel::railEntries() const
{
    const int selected = selectedIndex();
    QVariantList entries;
    for (int index : m_visible) {
        const QString icon = railIcon(index);
        const PanelEntry* entry = PanelNavigation::entryFor(index);
        if (icon.isEmpty() || !entry)
            continue;
        entries.append(QVariantMap{{"index", index}, {"label", entry->label}, {"icon", icon},
                                   {"selected", index == selected}});
    }
    return entries;
}

QVariantList AppShellModel::bottomItems() const
{
    const BottomBar bar = bottomBarFor(m_visible, selectedIndex(), m_productsLabel);
    QVariantList items;
    for (int i = 0; i < bar.items.size(); ++i) {
        const BottomBarItem& item = bar.items[i];
        items.append(QVariantMap{{"kind", kindName(item.kind)}, {"index", item.index}, {"label", item.label},
                                 {"icon", item.icon}, {"active", i == bar.activePosition}});
    }
    return items;
}

int AppShellModel::bottomActive() const
{
    return bottomBarFor(m_visible, selectedIndex(), m_productsLabel).activePosition;
}

QVariantList AppShellModel::featureSections() const
{
    const QString here = location();
    QVariantList sections;
    for (const PanelNavGroup& group : ShellRules::featureGroups(m_session)) {
        QVariantList items;
        for (const PanelNavItem& item : group.items)
            items.append(QVariantMap{{"icon", item.icon}, {"label", item.label}, {"route", item.route},
                                     // The drawer marks the route and what lies below it; the
                                     // sidebar only the route itself.
                                     {"drawerSelected", here.startsWith(item.route)},
                                     {"sidebarActive", here == item.route}});
        sections.append(QVariantMap{{"title", group.title}, {"items", items}});
    }
    return sections;
}

bool AppShellModel::adminVisible() const
{
    return ShellRules::canView(m_session, PanelNavigation::adminItem().route);
}

QString AppShellModel::shopName() const { return ShellRules::shopName(m_session); }
bool AppShellModel::isOwner() const { return ShellRules::isOwner(m_session); }
QString AppShellModel::roleLabel() const { return ShellRules::roleLabel(m_session); }
QString AppShellModel::desktopRoleLabel() const { return ShellRules::desktopRoleLabel(m_session); }
QString AppShellModel::ownerName() const { return ShellRules::ownerName(m_session); }

QString AppShellModel::email() const
{
    return m_session.profile && m_session.profile->email ? *m_session.profile->email : QString();
}

QString AppShellModel::avatarUrl() const { return ShellRules::avatarUrl(m_session); }
QString AppShellModel::staffName() const { return m_session.staff ? m_session.staff->name : QString(); }
QString AppShellModel::staffRoleLabel() const { return m_session.staff ? m_session.staff->roleLabel() : QString(); }
QString AppShellModel::staffEmoji() const { return m_session.staff ? m_session.staff->roleEmoji() : QString(); }
QString AppShellModel::settingsPath() const { return ShellRules::settingsPath(isOwner()); }

int AppShellModel::unreadCount() const
{
    return m_session.unreadLoaded ? m_session.unreadNotifications : 0;
}

QString AppShellModel::unreadPill() const { return WebHeader::unreadPillText(unreadCount()); }
QString AppShellModel::bellTooltip() const { return WebHeader::bellTooltip(m_session.unreadLoaded, unreadCount()); }
bool AppShellModel::headerShown() const { return WebHeader::isShown(location()); }
QString AppShellModel::crumb() const { return WebHeader::sectionCrumb(location()); }

QString AppShellModel::websiteUrl() const
{
    return m_set ? m_set->get<const DeploymentSettings>().websiteUrl : QString();
}

QString AppShellModel::supportEmail() const
{
    return m_set ? m_set->get<const DeploymentSettings>().supportEmail : QString();
}

void AppShellModel::openPanel(int index)
{
    const QStringList routes = ShellRules::coreRoutes(hasStaff(), isOwner());
    if (index < 0 || index >= routes.size() || !m_router)
        return;
    emit panelOpening();
    m_router->go(routes[index]);
}

void AppShellModel::go(const QString& location)
{
    if (m_router)
        m_router->go(location);
}

bool AppShellModel::tapBottomItem(int position)
{
    const BottomBar bar = bottomBarFor(m_visible, selectedIndex(), m_productsLabel);
    if (position < 0 || position >= bar.items.size())
        return false;
    const BottomBarItem& item = bar.items[position];
    if (item.kind == BottomBarItem::Kind::More)
        return true;
    if (item.kind == BottomBarItem::Kind::Panel)
        openPanel(item.index);
    return false;
}

void AppShellModel::staffLogout()
{
    if (m_sources)
        m_sources->staffLogout();
    go(QStringLiteral("/billing"));
}

QVariant AppShellModel::sidebarCollapsedChoice() const
{
    const std::optional<bool>& choice = m_services ? m_services->sidebarCollapsed : m_sidebarChoice;
    return choice ? QVariant(*choice) : QVariant();
}

void AppShellModel::setSidebarCollapsedChoice(const QVariant& choice)
{
    std::optional<bool>& stored = m_services ? m_services->sidebarCollapsed : m_sidebarChoice;
    stored = choice.isValid() && !choice.isNull() ? std::optional<bool>(choice.toBool()) : std::nullopt;
    emit changed();
}

SnackBarHost* AppShellModel::snackBar() const
{
    return m_set ? &m_set->get<SnackBarHost>() : nullptr;
}

ShellOverlay* AppShellModel::overlay() const
{
    return m_set ? m_set->find<ShellOverlay>() : nullptr;
}
