#pragma once
#include "features/menu/screens/customer_menu_screen_model.h"
#include "support/demo_shell_window.h"

#include <QQuickItem>
#include <QTest>

// A guest's order on the menu in the shell: "+" on the first shown dish, the summary bar (its
// text the view-model's), the table in the checkout sheet and "Place Order"; true once the cart
// has emptied after the press.
inline bool orderFirstDish(DemoShellWindow& shell, const CustomerMenuScreenModel& menu, const QString& table)
{
    QQuickItem* add = nullptr;
    if (!QTest::qWaitFor([&] {
            return (add = shell.find([](QQuickItem* item) { return item->objectName() == "addButton" && item->isVisible(); }));
        }))
        return false;
    shell.click(add);
    QQuickItem* summary = shell.named(QStringLiteral("orderSummaryBar"));
    if (!QTest::qWaitFor([&] { return menu.selectedItemCount() == 1 && summary && summary->isVisible(); }))
        return false;
    if (shell.named(QStringLiteral("orderSummaryText"))->property("text").toString() != menu.summaryText())
        return false;
    shell.click(summary);
    QQuickItem* field = nullptr;
    QObject* sheet = nullptr;
    if (!QTest::qWaitFor([&] {
            field = shell.named(QStringLiteral("tableField"));
            sheet = shell.object(QStringLiteral("checkoutSheet"));
            return field && field->isVisible() && sheet && sheet->property("opened").toBool();
        }))
        return false;
    field->setProperty("text", table);
    QQuickItem* place = shell.named(QStringLiteral("placeOrderButton"));
    if (!place || !place->isVisible())
        return false;
    shell.click(place);
    return QTest::qWaitFor([&] { return menu.selectedItemCount() == 0; });
}
