#include "features/permissions/permissions_module.h"

using R = RouteEntry;

QList<ScreenDescriptor> PermissionsModule::screens()
{
    return {
        {.screen = "MembersScreen",
         .routes = {R::quiet("/members", "MembersScreen")},
         .shell = Shells::store,
         .order = 160,
         .nav = NavEntry{NavEntry::Group::Admin, "group", "Staff & Permissions"},
         .crumb = Crumb{"Admin"}},
        {.screen = "MemberPermissionsScreen",
         .routes = {R::plain("/members/permissions", "MemberPermissionsScreen",
                             [](const RouteState& s) {
                                 if (!s.extra.isValid() || s.extra.isNull())
                                     return RouteScreen{"MembersScreen", {}};
                                 return RouteScreen{"MemberPermissionsScreen", {{"member", s.extra}}};
                             })},
         .shell = Shells::store,
         .order = 170},
        {.screen = "PermissionsOverviewScreen",
         .routes = {R::quiet("/permissions", "PermissionsOverviewScreen")},
         .shell = Shells::store,
         .order = 180,
         .crumb = Crumb{"Admin"}},
    };
}
