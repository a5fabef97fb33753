/*
 * Plugs the member screens into the app. provide builds the member service from services already
 * in the set and adds it there for others, while screens describes the three routed screens
 * without needing provide to have run. The two list filters are held here rather than by a screen,
 * so they outlast any one visit to the list.
 */
#include "features/admin/admin_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/services/cloud_function_helper.h"
#include "features/admin/admin_routes.h"
#include "features/admin/providers/member_providers.h"
#include "features/admin/services/member_service.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "features/permissions/services/module_mutation_guard.h"

using R = RouteEntry;

// Defined only in this file, so the header needs none of the service or provider headers.
struct AdminModule::Services
{
    // Each dependency is looked up while this constructor runs, so they belong in the set before
    // provide is called.
    explicit Services(const ServiceSet& set)
        : members({set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<const ModuleMutationGuard>(),
                   set.get<const CloudFunctionHelper>(), set.get<DemoStaffLinkService>()}),
          roleFilter(set.get<ProviderScope>().watch<MemberRoleFilterProvider>()),
          searchQuery(set.get<ProviderScope>().watch<MemberSearchQueryProvider>())
    {
    }

    MemberService members;
    // The member list's filters, kept for the run.
    ProviderHandle<MemberRoleFilterProvider> roleFilter;
    ProviderHandle<MemberSearchQueryProvider> searchQuery;
};

AdminModule::AdminModule() = default;
// Defaulted here and not in the header, because unique_ptr can delete Services only where the type
// is complete.
AdminModule::~AdminModule() = default;

void AdminModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    // as_const offers the service as const MemberService, the type the permission editor asks the
    // set for when it saves. The object stays owned by m_services.
    services.add(std::as_const(m_services->members));
}

QList<ScreenDescriptor> AdminModule::screens() const
{
    // Paths come from AdminRoutes, the same source screens navigate by, so a changed path stays in
    // step. Only the member list has a nav entry.
    return {
        {.screen = "MembersScreen",
         .module = AdminRoutes::module,
         .routes = {R::quiet(AdminRoutes::members(), "MembersScreen")},
         .shell = Shells::store,
         .order = 160,
         .nav = NavEntry{NavEntry::Group::Admin, "group", "Staff & Permissions"},
         .crumb = Crumb{"Admin"}},
        {.screen = "MemberPermissionsScreen",
         .module = AdminRoutes::module,
         .routes = {R::plain(AdminRoutes::memberPermissions(), "MemberPermissionsScreen",
                             [](const RouteState& s) {
                                 // The editor cannot work without a member, and the path alone
                                 // names none. When the route is opened with no extra value, the
                                 // member list is shown in its place.
                                 if (!s.extra.isValid() || s.extra.isNull())
                                     return RouteScreen{"MembersScreen", {}};
                                 return RouteScreen{"MemberPermissionsScreen", {{"member", s.extra}}};
                             })},
         .shell = Shells::store,
         .order = 170},
        {.screen = "PermissionsOverviewScreen",
         .module = AdminRoutes::module,
         .routes = {R::quiet(AdminRoutes::permissions(), "PermissionsOverviewScreen")},
         .shell = Shells::store,
         .order = 180,
         .crumb = Crumb{"Admin"}},
    };
}
