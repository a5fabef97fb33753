#pragma once
#include "core/modules/screen_descriptor.h"

// The application's route table, in matching order, as the screen catalogue declares it: the
// top-level pages, the store shell and the operator shell. Screens are named by their type;
// the view finds each one's component in the catalogue.
namespace AppRoutes {

inline constexpr auto storeShell = Shells::store;
inline constexpr auto operatorShell = Shells::operatorConsole;

const QList<RouteEntry>& table();
// Whether a location stands on a screen not built yet, whose placeholder a start never comes
// back to.
bool showsPlaceholder(const QString& location);

}
