/*
 * Holds the fixed table of settings tabs and the two ways into it: the list in row order, and a
 * lookup by name that yields a tab for any input. toMap() turns a row into a map for QML.
 */
#include "features/settings/screens/settings_tabs.h"

#include "features/settings/settings_routes.h"

QVariantMap SettingsTab::toMap() const
{
    // permissionRoute and ownerOnly are left out, so a reader of the map cannot judge access from
    // it.
    return {{QStringLiteral("name"), name},   {QStringLiteral("icon"), icon},
            {QStringLiteral("label"), label}, {QStringLiteral("title"), title},
            {QStringLiteral("path"), path},   {QStringLiteral("body"), body},
            {QStringLiteral("hasSave"), hasSave}};
}

// Built on the first call and kept from then on, so references from named() stay valid. Rows that
// stop before the flags keep ownerOnly and hasSave true.
const QList<SettingsTab>& SettingsTab::all()
{
    // A new tab is one row here and its body's file.
    static const QList<SettingsTab> tabs{
        {"general", "settings", "General", "General Settings", SettingsRoutes::settings(), SettingsRoutes::general(),
         "GeneralTab.qml"},
        {"account", "person", "Account", "Account Settings", SettingsRoutes::settings(), SettingsRoutes::account(),
         "AccountTab.qml"},
        {"hardware", "print", "Hardware", "System Settings", SettingsRoutes::hardware(), SettingsRoutes::hardware(),
         "HardwareTab.qml", false},
        {"billing", "receipt_long", "Billing", "Invoice & Billing Settings", SettingsRoutes::settings(),
         SettingsRoutes::billing(), "BillingTab.qml"},
        {"attendance", "place", "Geo-Fence", "Attendance & Geo-Fence", SettingsRoutes::settings(),
         SettingsRoutes::attendance(), "AttendanceSettingsBody.qml", true, false},
    };
    return tabs;
}

const SettingsTab& SettingsTab::named(const QString& name)
{
    for (const SettingsTab& tab : all())
        if (tab.name == name)
            return tab;
    // "general" must stay the first row for this fallback to hold.
    return all().constFirst();
}
