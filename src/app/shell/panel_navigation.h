#pragma once
#include "core/modules/screen_descriptor.h"

#include <QList>
#include <QString>

// One core panel of the shells' table: its index, label and icon glyph.
struct PanelEntry
{
    int index = 0;
    QString label;
    QString icon;
};

// A feature link listed under the core panels.
struct PanelNavItem
{
    QString icon;
    QString label;
    QString route;
    bool ownerOnly = false;
};

// A group of feature links; each shell gives the groups their visible titles.
struct PanelNavGroup
{
    QString title; // empty for the till group, which is shown without one
    QList<PanelNavItem> items;
};

// The core panels, the order the shells list them in, the panel of a location, and the
// feature link groups, as the screen catalogue declares them.
class PanelNavigation
{
public:
    static constexpr int cashRegisterIndex = PanelLink::cashRegister;
    static constexpr int ordersIndex = PanelLink::orders;
    static constexpr int settingsIndex = PanelLink::settings;

    // The nine panels with an entry, in listing order.
    static const QList<PanelEntry>& panels();
    static const PanelEntry* entryFor(int index);
    // The table's indices, in the table's order, that `visible` holds.
    static QList<int> orderedCoreIndices(const QList<int>& visible);
    // The panel of a matched location (a path without query); 0 for anything unknown.
    static int selectedCoreIndex(const QString& location);

    // Till, inventory, hospitality and reports, in this order.
    static const QList<PanelNavGroup>& featureGroups();
    // The admin group's one link.
    static const PanelNavItem& adminItem();
};
