#pragma once
#include "core/routing/route_table.h"

#include <QList>
#include <QString>
#include <optional>

// The frames routes can sit in.
namespace Shells {
inline constexpr auto store = "AppShell";
inline constexpr auto operatorConsole = "AdminShellScreen";
}

// The core panel a screen belongs to: every location beginning with one of its paths selects
// the panel, and the screen may be the page tapping the panel opens.
struct PanelLink
{
    // The core panels by name, their numbers the shells' table of panels.
    enum Slot : int {
        cashRegister = -1, // selected by the path or below it only
        till = 0,
        khata,
        menu,
        dashboard,
        bills,
        tables,
        orders,
        kitchen,
        staff,
        profile,
        settings,
    };

    enum class Opens {
        No,
        Everyone,
        Owner,    // the store owner without a PIN staff member on the device
        NotOwner, // everyone else
    };

    Slot index = till;
    Opens opens = Opens::No;
};

// Where a screen is listed in the shells' navigation.
struct NavEntry
{
    // The core panels first, then the feature link groups in the shells' order.
    enum class Group { Panels, Till, Inventory, Hospitality, Reports, Admin };

    Group group = Group::Panels;
    QString icon = {};
    QString label = {};
    int order = 0; // its place in the group
    bool ownerOnly = false;
};

// How the desktop header names the section of a screen's paths. `Below` covers a path and
// what lies under it and is tried before any `Prefix`, which covers every location beginning
// with the path.
struct Crumb
{
    enum class Match { Below, Prefix };

    QString text = {};
    Match match = Match::Prefix;
};

// One screen as its feature declares it: the routes showing it, its QML component, the
// permission module its routes fold onto, its shell and its place in the navigation. Redirects
// and shell frames are declared the same way, without a component.
struct ScreenDescriptor
{
    QString screen = {};       // the type the routes show ("BillingScreen"); empty for a redirect
    QString module = {};       // the QML module holding screens/<screen>.qml ("features.billing")
    QString component = {};    // its QML file's address when not that one
    QList<RouteEntry> routes = {}; // consecutive entries of the table; a shell's children are added
    QString shell = {};        // the frame around it (Shells); empty on the root navigator
    // A page outside every shell shows its placeholder in this one while it is not built, so
    // the way back stays at hand.
    QString placeholderShell = {};
    int order = 0;             // its place among its navigator's routes, the table's order
    QString permissionModule = {}; // the permission route its paths fold onto; empty: their own
    std::optional<PanelLink> panel = std::nullopt;
    std::optional<NavEntry> nav = std::nullopt;
    std::optional<Crumb> crumb = std::nullopt;
    bool ownTitleBar = false;  // the desktop header stays hidden below its paths

    // Its routes' paths, redirects included, a route's children and a shell's left out.
    QStringList paths() const;
    // Its QML file's address: `component`, else screens/<screen>.qml of `module`; empty for a
    // screen not built yet, which the placeholder page stands in for.
    QString componentUrl() const;
};
