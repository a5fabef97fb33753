#include "app/shell/panel_navigation.h"

#include <utility>

const QList<PanelEntry>& PanelNavigation::panels()
{
    static const QList<PanelEntry> table{
        {0, QStringLiteral("Walk-in"), QStringLiteral("point_of_sale")},
        {2, QStringLiteral("Menu"), QStringLiteral("restaurant_menu")},
        {3, QStringLiteral("Dashboard"), QStringLiteral("dashboard")},
        {4, QStringLiteral("Bills"), QStringLiteral("receipt")},
        {5, QStringLiteral("Tables"), QStringLiteral("table_restaurant")},
        {7, QStringLiteral("Kitchen"), QStringLiteral("kitchen")},
        {8, QStringLiteral("Staff"), QStringLiteral("badge")},
        {9, QStringLiteral("My Profile"), QStringLiteral("schedule")},
        {1, QStringLiteral("Khata Ledger"), QStringLiteral("account_balance_wallet")},
    };
    return table;
}

const PanelEntry* PanelNavigation::entryFor(int index)
{
    for (const PanelEntry& entry : panels())
        if (entry.index == index)
            return &entry;
    return nullptr;
}

QList<int> PanelNavigation::orderedCoreIndices(const QList<int>& visible)
{
    QList<int> ordered;
    for (const PanelEntry& entry : panels())
        if (visible.contains(entry.index))
            ordered.append(entry.index);
    return ordered;
}

int PanelNavigation::selectedCoreIndex(const QString& location)
{
    if (location == QLatin1String("/cash-register") || location.startsWith(QLatin1String("/cash-register/")))
        return cashRegisterIndex;
    // Plain prefix tests in this order: "/billing" before "/bills", "/staff-login" is staff.
    static const QList<std::pair<QString, int>> prefixes{
        {QStringLiteral("/billing"), 0},   {QStringLiteral("/khata"), 1},
        {QStringLiteral("/products"), 2},  {QStringLiteral("/dashboard"), 3},
        {QStringLiteral("/bills"), 4},     {QStringLiteral("/tables"), 5},
        {QStringLiteral("/orders"), 6},    {QStringLiteral("/kitchen"), 7},
        {QStringLiteral("/staff"), 8},     {QStringLiteral("/shifts"), 8},
        {QStringLiteral("/my-profile"), 9}, {QStringLiteral("/attendance"), 9},
        {QStringLiteral("/my-attendance"), 9}, {QStringLiteral("/settings"), settingsIndex},
    };
    for (const auto& [prefix, index] : prefixes)
        if (location.startsWith(prefix))
            return index;
    return 0;
}

const QList<PanelNavGroup>& PanelNavigation::featureGroups()
{
    static const QList<PanelNavGroup> groups{
        {QString(), {
            {QStringLiteral("point_of_sale"), QStringLiteral("Cash Register"), QStringLiteral("/cash-register"), true},
            {QStringLiteral("qr_code_2"), QStringLiteral("QR Menu"), QStringLiteral("/qr-menu"), false},
        }},
        {QStringLiteral("Inventory"), {
            {QStringLiteral("local_shipping"), QStringLiteral("Vendors"), QStringLiteral("/vendors"), false},
            {QStringLiteral("delete_sweep"), QStringLiteral("Wastage"), QStringLiteral("/wastage"), false},
        }},
        {QStringLiteral("Hospitality"), {
            {QStringLiteral("cleaning_services"), QStringLiteral("Cleanliness Check"), QStringLiteral("/cleanliness"), false},
            {QStringLiteral("local_offer"), QStringLiteral("Offers & Loyalty"), QStringLiteral("/offers"), false},
            {QStringLiteral("event"), QStringLiteral("Reservation & Events"), QStringLiteral("/events"), false},
            {QStringLiteral("rate_review"), QStringLiteral("QR Feedback"), QStringLiteral("/feedback-dashboard"), false},
        }},
        {QStringLiteral("Reports"), {
            {QStringLiteral("analytics"), QStringLiteral("Advanced Reports"), QStringLiteral("/reports"), false},
        }},
    };
    return groups;
}

const PanelNavItem& PanelNavigation::adminItem()
{
    static const PanelNavItem item{QStringLiteral("group"), QStringLiteral("Staff & Permissions"), QStringLiteral("/members"), false};
    return item;
}
