#include "features/admin/admin_module.h"

#include "core/providers/provider_scope.h"

using R = RouteEntry;

AdminModule::AdminModule(CoreServices services)
    : m_members({services.database, services.activeStore, services.guard, services.functions, services.demoLinks}),
      m_roleFilter(services.providers.watch<MemberRoleFilterProvider>()),
      m_searchQuery(services.providers.watch<MemberSearchQueryProvider>())
{
}

QList<ScreenDescriptor> AdminModule::screens()
{
    return {
        {.screen = "MembersScreen",
         .component = "qrc:/qt/qml/features/admin/screens/MembersScreen.qml",
         .routes = {R::quiet("/members", "MembersScreen")},
         .shell = Shells::store,
         .order = 160,
         .nav = NavEntry{NavEntry::Group::Admin, "group", "Staff & Permissions"},
         .crumb = Crumb{"Admin"}},
        {.screen = "MemberPermissionsScreen",
         .component = "qrc:/qt/qml/features/admin/screens/MemberPermissionsScreen.qml",
         .routes = {R::plain("/members/permissions", "MemberPermissionsScreen",
                             [](const RouteState& s) {
                                 if (!s.extra.isValid() || s.extra.isNull())
                                     return RouteScreen{"MembersScreen", {}};
                                 return RouteScreen{"MemberPermissionsScreen", {{"member", s.extra}}};
                             })},
         .shell = Shells::store,
         .order = 170},
        {.screen = "PermissionsOverviewScreen",
         .component = "qrc:/qt/qml/features/admin/screens/PermissionsOverviewScreen.qml",
         .routes = {R::quiet("/permissions", "PermissionsOverviewScreen")},
         .shell = Shells::store,
         .order = 180,
         .crumb = Crumb{"Admin"}},
    };
}
