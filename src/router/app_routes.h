#pragma once
#include "router/route_table.h"

// The application's route table, in matching order: the top-level pages, the store shell and
// the operator shell. Screens are named by their type; the view finds each one by name.
namespace AppRoutes {

inline constexpr auto storeShell = "AppShell";
inline constexpr auto operatorShell = "AdminShellScreen";

const QList<RouteEntry>& table();

}
