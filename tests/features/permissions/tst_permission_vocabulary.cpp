/*
 * Pins down how app routes fold onto permission routes and panel routes, and the labels,
 * categories, supported actions and map clean-up that build on that. initTestCase installs the
 * screen catalogue first, since resolution depends on it. Most tests are tables of rows run
 * through the static functions of PermissionConfig and PermissionPanels, often side by side,
 * because the two resolvers agree on nearly every route but are not the same.
 */
#include "domain/permissions/permission_config.h"
#include "domain/permissions/permission_panels.h"
#include "permission_test_support.h"
#include "app/feature_modules.h"
#include "core/modules/screen_catalog.h"

#include <QTest>

class TestPermissionVocabulary : public QObject
{
    Q_OBJECT
private slots:
    // The routes fold onto permission modules by the catalogue the app hands in as it starts.
    void initTestCase() { ScreenCatalog::install(FeatureModules::screens()); }

    // A route that matches no pattern comes back unchanged, which is how the rows with a missing
    // id or an extra segment show a failed match.
    void resolvesRoutes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("permissionRoute");
        QTest::addColumn<QString>("panelRoute");
        QTest::newRow("orders") << "/orders" << "/tables" << "/tables";
        QTest::newRow("new order") << "/orders/new" << "/tables" << "/tables";
        QTest::newRow("order with id") << "/orders/o42" << "/tables" << "/tables";
        QTest::newRow("order bill") << "/orders/o42/bill" << "/tables" << "/tables";
        // The one row where the resolvers part: the literal text ":id" counts as an order id for
        // the permission route, while the panel lookup sends this exact text to /billing.
        QTest::newRow("bill template text") << "/orders/:id/bill" << "/tables" << "/billing";
        QTest::newRow("product with id") << "/product/p1" << "/products" << "/products";
        // An id segment must not be empty, so this does not fold onto /products.
        QTest::newRow("product empty id") << "/product/" << "/product/" << "/product/";
        QTest::newRow("product extra segment") << "/product/p1/edit" << "/product/p1/edit"
                                               << "/product/p1/edit";
        QTest::newRow("customer with id") << "/customer/c9" << "/khata" << "/khata";
        QTest::newRow("guest order status") << "/menu/h1/order/o2/status" << "/tables" << "/tables";
        QTest::newRow("guest status missing id") << "/menu//order/o2/status"
                                                 << "/menu//order/o2/status"
                                                 << "/menu//order/o2/status";
        QTest::newRow("combos") << "/combos" << "/products" << "/products";
        QTest::newRow("attendance detail") << "/staff/attendance-detail" << "/staff" << "/staff";
        QTest::newRow("shifts") << "/shifts" << "/staff" << "/staff";
        QTest::newRow("gst export") << "/gst-export" << "/reports" << "/reports";
        QTest::newRow("weekly report") << "/reports/weekly" << "/reports" << "/reports";
        QTest::newRow("feedback dashboard") << "/feedback-dashboard" << "/feedback" << "/feedback";
        QTest::newRow("licenses") << "/licenses" << "/events" << "/events";
        QTest::newRow("offers") << "/offers" << "/coupons" << "/coupons";
        QTest::newRow("settings") << "/settings" << "/settings" << "/settings";
        QTest::newRow("settings theme") << "/settings/theme" << "/settings" << "/settings";
        QTest::newRow("settings general") << "/settings/general" << "/settings" << "/settings";
        // Hardware is kept apart from the other settings pages, but only for the exact route; the
        // row below it, one level deeper, falls back to /settings.
        QTest::newRow("settings hardware") << "/settings/hardware" << "/settings/hardware"
                                           << "/settings/hardware";
        QTest::newRow("below hardware") << "/settings/hardware/printer" << "/settings" << "/settings";
        // Routes without a row in the permission tables resolve to themselves.
        QTest::newRow("members") << "/members" << "/members" << "/members";
        QTest::newRow("attendance") << "/attendance" << "/attendance" << "/attendance";
        QTest::newRow("notifications") << "/notifications" << "/notifications" << "/notifications";
        QTest::newRow("billing") << "/billing" << "/billing" << "/billing";
    }

    void resolvesRoutes()
    {
        QFETCH(QString, route);
        QFETCH(QString, permissionRoute);
        QFETCH(QString, panelRoute);
        QCOMPARE(PermissionConfig::resolvePermissionRoute(route), permissionRoute);
        QCOMPARE(PermissionPanels::resolvePanelRoute(route), panelRoute);
        // Resolution is idempotent.
        QCOMPARE(PermissionConfig::resolvePermissionRoute(permissionRoute), permissionRoute);
        QCOMPARE(PermissionPanels::resolvePanelRoute(panelRoute), panelRoute);
    }

    void tableRoutesResolveToThemselves()
    {
        // The counts are fixed on purpose: adding or dropping a screen, panel or alias has to be
        // matched here, and the panel count also appears in the text "19 panels" checked by the
        // view tests.
        QCOMPARE(PermissionConfig::screens().size(), 20);
        QCOMPARE(PermissionPanels::panels().size(), 19);
        QCOMPARE(PermissionPanels::panelAliases().size(), 24);
        for (const ScreenDef& screen : PermissionConfig::screens()) {
            QCOMPARE(PermissionConfig::resolvePermissionRoute(screen.route), screen.route);
            QCOMPARE(PermissionPanels::resolvePanelRoute(screen.route), screen.route);
            // Each screen must offer at least one action, and view has to lead the list.
            QCOMPARE(screen.actions.first(), PermissionAction::view);
        }
        // A panel needs a screen behind it, but not the other way round: /settings resolves to
        // itself and yet has no panel.
        for (const PermissionPanelDef& panel : PermissionPanels::panels())
            QVERIFY(PermissionConfig::screenForRoute(panel.route));
        QVERIFY(!PermissionPanels::panelForRoute("/settings"));
    }

    void labelsAndCategories_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("category");
        QTest::newRow("khata") << "/khata" << "Khata Ledger" << "Finance";
        QTest::newRow("order page") << "/orders/o1" << "Table & Order Management" << "Orders & Kitchen";
        QTest::newRow("combos") << "/combos" << "Menu & Ingredient Management" << "Core";
        QTest::newRow("hardware") << "/settings/hardware" << "Hardware Settings" << "Settings";
        // With no panel to name it, the label falls back to the route as given, not to /settings,
        // while the category is still found.
        QTest::newRow("settings tab") << "/settings/theme" << "/settings/theme" << "Settings";
        // With neither a panel nor a settings prefix, the label is the route and the category is
        // "Other".
        QTest::newRow("members") << "/members" << "/members" << "Other";
        QTest::newRow("attendance") << "/attendance" << "/attendance" << "Other";
    }

    void labelsAndCategories()
    {
        QFETCH(QString, route);
        QFETCH(QString, label);
        QFETCH(QString, category);
        QCOMPARE(PermissionPanels::panelLabelForRoute(route), label);
        QCOMPARE(PermissionPanels::panelCategoryForRoute(route), category);
    }

    void supportedActions_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("keys");
        const QStringList all{"view", "create", "update", "delete"};
        // A route without a row supports all four actions, whereas a known screen can be limited,
        // as /reports/pnl is to view.
        QTest::newRow("members") << "/members" << all;
        QTest::newRow("order with id") << "/orders/o1" << all;
        QTest::newRow("pnl report") << "/reports/pnl" << QStringList{"view"};
        QTest::newRow("cash register") << "/cash-register" << QStringList{"view", "create", "update"};
        QTest::newRow("settings tab") << "/settings/billing" << QStringList{"view"};
    }

    void supportedActions()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, keys);
        QStringList actual;
        // The keys are compared as a list, so the order of the actions counts too.
        for (PermissionAction action : PermissionConfig::supportedActionsForRoute(route))
            actual.append(enumName(action));
        QCOMPARE(actual, keys);
    }

    // Each row gives an input map, whether view must be added, and the expected result of both
    // normalisers.
    void normalizes_data()
    {
        QTest::addColumn<PermissionMap>("input");
        QTest::addColumn<bool>("ensureView");
        QTest::addColumn<PermissionMap>("permissionResult");
        QTest::addColumn<PermissionMap>("panelResult");
        // The key folds from /orders to /tables, and the lone update gains view in front of it.
        QTest::newRow("order update gains view")
            << PermissionMap{{"/orders", {"update"}}} << true
            << PermissionMap{{"/tables", {"view", "update"}}}
            << PermissionMap{{"/tables", {"view", "update"}}};
        // Unsupported actions are filtered before view is added. Nothing is left of create here,
        // so the key disappears instead of turning into a view grant.
        QTest::newRow("unsupported only is dropped")
            << PermissionMap{{"/dashboard", {"create"}}} << true << PermissionMap{} << PermissionMap{};
        QTest::newRow("unsupported delete filtered")
            << PermissionMap{{"/bills", {"delete", "view"}}} << true
            << PermissionMap{{"/bills", {"view"}}} << PermissionMap{{"/bills", {"view"}}};
        QTest::newRow("view not ensured")
            << PermissionMap{{"/khata", {"update"}}} << false
            << PermissionMap{{"/khata", {"update"}}} << PermissionMap{{"/khata", {"update"}}};
        // For a known screen the actions come out in the screen's own order, whatever the order of
        // the input.
        QTest::newRow("canonical order")
            << PermissionMap{{"/khata", {"delete", "create", "view"}}} << true
            << PermissionMap{{"/khata", {"view", "create", "delete"}}}
            << PermissionMap{{"/khata", {"view", "create", "delete"}}};
        // Without a row there is no order to follow: the first occurrence of each action keeps its
        // place and the repeated update is dropped.
        QTest::newRow("no row keeps input order")
            << PermissionMap{{"/members", {"update", "update", "view"}}} << true
            << PermissionMap{{"/members", {"update", "view"}}}
            << PermissionMap{{"/members", {"update", "view"}}};
        // View is added only where a screen is known, even though it is asked for here.
        QTest::newRow("no row adds no view")
            << PermissionMap{{"/members", {"delete"}}} << true
            << PermissionMap{{"/members", {"delete"}}} << PermissionMap{{"/members", {"delete"}}};
        // Both keys fold onto /products, so view from one and update from the other end up in a
        // single list.
        QTest::newRow("alike keys merge")
            << PermissionMap{{"/combos", {"view"}}, {"/product/p1", {"update"}}} << true
            << PermissionMap{{"/products", {"view", "update"}}}
            << PermissionMap{{"/products", {"view", "update"}}};
        QTest::newRow("empty list dropped")
            << PermissionMap{{"/billing", {}}, {"/khata", {"view"}}} << true
            << PermissionMap{{"/khata", {"view"}}} << PermissionMap{{"/khata", {"view"}}};
        // The two staff keys are not neighbours in the input, with /billing between them, and must
        // still be joined.
        QTest::newRow("keys resolving alike merge across the map")
            << PermissionMap{{"/shifts", {"view"}}, {"/billing", {"view"}}, {"/staff", {"create"}}}
            << true << PermissionMap{{"/staff", {"view", "create"}}, {"/billing", {"view"}}}
            << PermissionMap{{"/staff", {"view", "create"}}, {"/billing", {"view"}}};
        // The panel result is /tables although resolvePanelRoute alone gives /billing for this
        // text. That fits keys being folded to the permission route before the panel lookup.
        QTest::newRow("bill template text differs")
            << PermissionMap{{"/orders/:id/bill", {"create"}}} << true
            << PermissionMap{{"/tables", {"view", "create"}}}
            << PermissionMap{{"/tables", {"view", "create"}}};
        // The /settings screen supports view only, so update is lost when a tab folds onto it.
        QTest::newRow("settings tabs fold to view only")
            << PermissionMap{{"/settings/theme", {"update", "view"}}} << true
            << PermissionMap{{"/settings", {"view"}}} << PermissionMap{{"/settings", {"view"}}};
        QTest::newRow("offers onto coupons")
            << PermissionMap{{"/offers", {"delete"}}} << true
            << PermissionMap{{"/coupons", {"view", "delete"}}}
            << PermissionMap{{"/coupons", {"view", "delete"}}};
    }

    void normalizes()
    {
        QFETCH(PermissionMap, input);
        QFETCH(bool, ensureView);
        QFETCH(PermissionMap, permissionResult);
        QFETCH(PermissionMap, panelResult);
        QCOMPARE(PermissionConfig::normalizePermissions(input, ensureView), permissionResult);
        QCOMPARE(PermissionPanels::normalizeToPanelPermissions(input, ensureView), panelResult);
    }

    void minimalAssignment()
    {
        QCOMPARE(PermissionConfig::minimalAssignedPermissions(),
                 (PermissionMap{{"/my-attendance", {"view", "create"}}}));
    }

    void storedFormIsMapOfStringLists()
    {
        const QVariantMap stored = permissionMapToVariant(PermissionMap{{"/billing", {"view", "create"}}});
        // The stored value must be a QVariantList and not a QStringList. The string comparison
        // below would accept either, so the type is checked on its own.
        QCOMPARE(stored.value("/billing").metaType().id(), int(QMetaType::QVariantList));
        QCOMPARE(stored.value("/billing").toStringList(), (QStringList{"view", "create"}));
    }
};

// These are plain table lookups, so no GUI application is started.
QTEST_GUILESS_MAIN(TestPermissionVocabulary)
#include "tst_permission_vocabulary.moc"
