/*
 * Folds the app's many routes onto the few panels that the permission editors show. The routes of
 * the alias table and the settings rules meet in resolvePanelRoute, and both the lookups by route
 * and the merging of whole permission maps go through it, so callers may pass a raw route. Lookups
 * then search the panel table or the screen configuration for the exact panel route. Both tables
 * are built once and shared read-only.
 */
#include "domain/permissions/permission_panels.h"

#include "domain/permissions/permission_config.h"

QString PermissionPanelDef::label() const
{
    const ScreenDef* screen = PermissionConfig::screenForRoute(route);
    return screen ? screen->label : route;
}

QString PermissionPanelDef::infoText() const
{
    return description.isEmpty() ? scopes.join(QStringLiteral(", ")) : description;
}

// The table is built on first use and lives until the program ends, which is why panelForRoute can
// hand out pointers into it. Each route must be spelled exactly as resolvePanelRoute returns it,
// or its panel is never found.
const QList<PermissionPanelDef>& PermissionPanels::panels()
{
    static const QList<PermissionPanelDef> table{
        {"/cleanliness", {}, {"cleanliness_checks"}},
        {"/billing", {}, {"bills", "bill_items", "payments"}},
        {"/khata", {}, {"customers", "khata_ledger", "customer_balances"}},
        {"/products", "Menu items, combos, daily specials and ingredients",
         {"products", "menu_items", "combos", "daily_specials"}},
        {"/dashboard", {},
         {"dashboard_metrics", "sales_summary", "bills", "expenses", "product_stock"}},
        {"/bills",
         "View bills and expenses; Create allows logging expenses. CSV import additionally "
         "requires POS Billing Create. Bills are immutable; editing and deleting expenses is not "
         "available.",
         {"bills", "bill_items", "expenses"}},
        {"/qr-menu",
         "View QR and menu previews; Update changes the saved template and item visibility. "
         "Creating and deleting menu items belongs to Menu & Ingredient Management.",
         {"qrMenuTemplate", "products.showInQrMenu"}},
        {"/tables", "Tables, floor layout and table-linked orders", {"tables", "table_layout"}},
        {"/kitchen", {}, {"kitchen_queue", "kds_status"}},
        {"/staff", "Staff profiles, payroll, shifts and attendance details",
         {"staff", "roles", "attendance_records"}},
        {"/my-attendance", {}, {"attendance_records"}},
        {"/cash-register", {}, {"cashRegisters"}},
        {"/vendors", {}, {"vendors", "purchase_orders"}},
        {"/wastage",
         "View wastage history and create wastage records. Reversing, editing and deleting "
         "records are not available.",
         {"wastage"}},
        {"/coupons", {},
         {"coupons", "coupon_usage", "loyaltySettings", "loyaltyCustomers", "loyaltyLedger",
          "loyaltyAccounts"}},
        {"/feedback", {}, {"feedback", "feedback_analytics"}},
        {"/reports", "Nine report views, including GST reporting and export",
         {"reports", "analytics_exports"}},
        {"/events", "Reservations, events, licenses, equipment and complaints",
         {"events", "compliance_logs"}},
        {"/settings/hardware", {},
         {"printer_settings", "hardware_devices", "bluetooth_printers", "serial_printers"}},
    };
    return table;
}

const QHash<QString, QString>& PermissionPanels::panelAliases()
{
    // Each value must already be a final panel route, because resolvePanelRoute returns it without
    // looking it up again. Keys with a parameter match only the template text: "/orders/:id" is
    // found here, "/orders/42" is not.
    static const QHash<QString, QString> aliases{
        {"/offers", "/coupons"},
        {"/orders/:id/bill", "/billing"},
        {"/orders", "/tables"},
        {"/orders/:id", "/tables"},
        {"/orders/new", "/tables"},
        {"/menu/:hotelId/order/:orderId/status", "/tables"},
        {"/table-layout", "/tables"},
        {"/product/:id", "/products"},
        {"/combos", "/products"},
        {"/daily-specials", "/products"},
        {"/ingredients", "/products"},
        {"/customer/:id", "/khata"},
        {"/reports/menu-performance", "/reports"},
        {"/reports/weekly", "/reports"},
        {"/reports/pnl", "/reports"},
        {"/reports/peak-hours", "/reports"},
        {"/reports/item-sales", "/reports"},
        {"/reports/comparative", "/reports"},
        {"/reports/feedback", "/reports"},
        {"/gst-export", "/reports"},
        {"/feedback-dashboard", "/feedback"},
        {"/licenses", "/events"},
        {"/equipment", "/events"},
        {"/complaints", "/events"},
    };
    return aliases;
}

QString PermissionPanels::resolvePanelRoute(const QString& route)
{
    // This test must come before the prefix test below, which would fold the hardware panel into
    // "/settings", a route that has no panel.
    if (route == QLatin1String("/settings/hardware"))
        return route;
    // The slash in the prefix limits the match to real sub-paths: "/settings/tax" becomes
    // "/settings", while "/settings-old" goes on to the aliases.
    if (route == QLatin1String("/settings") || route.startsWith(QLatin1String("/settings/")))
        return QStringLiteral("/settings");
    const auto& aliases = panelAliases();
    // The route as given is tried first, so its own alias wins over whatever the permission
    // configuration would make of it.
    if (const auto own = aliases.constFind(route); own != aliases.constEnd())
        return own.value();
    // The second lookup catches paths that match an alias only after the configuration has
    // resolved them: if "/orders/42" resolves to "/orders/:id", the result is "/tables". Without
    // an alias the permission route itself is the answer, even when no panel has it.
    const QString permissionRoute = PermissionConfig::resolvePermissionRoute(route);
    return aliases.value(permissionRoute, permissionRoute);
}

const PermissionPanelDef* PermissionPanels::panelForRoute(const QString& route)
{
    const QString panelRoute = resolvePanelRoute(route);
    for (const PermissionPanelDef& panel : panels()) {
        if (panel.route == panelRoute)
            return &panel;
    }
    return nullptr;
}

QString PermissionPanels::panelLabelForRoute(const QString& route)
{
    // With no panel the caller gets back the route it passed in, not the folded one:
    // "/settings/tax" stays "/settings/tax".
    const PermissionPanelDef* panel = panelForRoute(route);
    return panel ? panel->label() : route;
}

QString PermissionPanels::panelCategoryForRoute(const QString& route)
{
    // The category comes from the screens, not the panels, so a panel route without a panel, such
    // as "/settings", can still have one.
    const ScreenDef* screen = PermissionConfig::screenForRoute(resolvePanelRoute(route));
    return screen ? screen->category : QStringLiteral("Other");
}

PermissionMap PermissionPanels::normalizeToPanelPermissions(const PermissionMap& map,
                                                            bool ensureViewForMutations)
{
    PermissionMap merged;
    // Several routes may land on one panel, so their actions are united, not overwritten:
    // {"/combos": [view], "/products": [view, update]} gives "/products" [view, update] if both
    // resolve there. The loop runs in key order, which also sets the order of the united actions.
    for (auto [route, actions] : map.asKeyValueRange()) {
        uniteActions(merged, resolvePanelRoute(PermissionConfig::resolvePermissionRoute(route)),
                     actions);
    }
    // Normalising comes after the merge, so that it judges the full action list of each panel and
    // not the part one route brought.
    return PermissionConfig::normalizePermissions(merged, ensureViewForMutations);
}
