/*
 * Writes the menu's product documents, the daily specials, the meal combos and the dining tables
 * through SeedRun::put. The product and combo steps read run.products by position, so the full
 * menu must be in that list before they run. Tables name their order and server only by ids built
 * from an index, so those numbers must agree with whatever writes the orders and staff.
 */
#include "core/data/demo/seed/demo_menu.h"
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"
#include "models/combo_model.h"

namespace DemoSeed {

void putProducts(SeedRun& run)
{
    const QString today = run.date(run.today());
    for (qsizetype i = 0; i < run.products.size(); ++i) {
        const ProductModel& product = run.products.at(i);
        QVariantMap document = product.toFirestore();
        if (i < 100) {
            // The copy is taken before the original is moved into put() below, and the extra keys
            // reach only the daily_specials document. The limit of 100 matches isSpecial in
            // menuProduct().
            QVariantMap special = document;
            special.insert(QStringLiteral("productId"), product.id);
            special.insert(QStringLiteral("date"), today);
            special.insert(QStringLiteral("title"), product.name);
            run.put(QStringLiteral("products"), i, std::move(document));
            run.put(QStringLiteral("daily_specials"), i, std::move(special));
        } else {
            run.put(QStringLiteral("products"), i, std::move(document));
        }
    }
}

void putCombos(SeedRun& run)
{
    for (int i = 0; i < 30; ++i) {
        const ProductModel& main = run.products.at(i);
        // Positions 87, 88 and 89 are Mango Lassi, Filter Coffee and Fresh Lime Soda in the third
        // variant block. Breakfast dishes 0 to 7 get the coffee, 8 to 24 the soda and 25 to 29 the
        // lassi, so reordering kDishes changes these pairings.
        const ProductModel& side = run.products.at(i <= 7 ? 88 : i <= 24 ? 89 : 87);
        ComboModel combo;
        combo.id = id(QStringLiteral("combos"), i);
        combo.name = dishName(i) + QStringLiteral(" Meal");
        combo.description = QStringLiteral("A main and accompaniment, prepared to order.");
        // Ten percent off the two bought separately: base prices 50 for Idli and 35 for coffee
        // give 0.9 * 85 = 76.5.
        combo.price = money(0.9 * (main.price + side.price));
        for (const ProductModel* p : {&main, &side}) {
            ComboItem item;
            item.productId = p->id;
            item.name = p->name;
            item.quantity = 1;
            item.isSwappable = false;
            combo.items.append(item);
        }
        combo.isAvailable = true;
        // One non-vegetarian part is enough to mark the whole meal non-vegetarian.
        combo.dietaryTag = main.dietaryTag == DietaryTag::nonVeg || side.dietaryTag == DietaryTag::nonVeg
            ? DietaryTag::nonVeg
            : DietaryTag::veg;
        combo.createdAt = Timestamp::fromMicroseconds(run.start());
        run.put(QStringLiteral("combos"), i, combo.toFirestore());
    }
}

void putTables(SeedRun& run)
{
    for (int i = 0; i < 30; ++i) {
        const int server = (i % 7) * 4;
        // Occupied tables 0 to 19 carry order 2000 + i, and 20 to 24 are the tables
        // putReservations() books for upcoming guests, so these bounds must move together.
        const QString status = i < 20 ? QStringLiteral("occupied") : i < 25 ? QStringLiteral("reserved")
                                                                           : QStringLiteral("available");
        run.put(QStringLiteral("tables"), i,
                {
                    {QStringLiteral("number"), whole(i + 1)},
                    {QStringLiteral("label"), QStringLiteral("T%1").arg(i + 1)},
                    {QStringLiteral("capacity"), whole(i % 3 == 0 ? 6 : 4)},
                    {QStringLiteral("floor"), whole(i < 20 ? 0 : 1)},
                    {QStringLiteral("status"), status},
                    {QStringLiteral("currentOrderId"), i < 20 ? QVariant(id(QStringLiteral("orders"), 2000 + i)) : null()},
                    {QStringLiteral("assignedServerId"), id(QStringLiteral("staff"), server)},
                    {QStringLiteral("assignedServerName"), staffName(server)},
                    // Fractions of the floor plan: five to a row, six rows.
                    {QStringLiteral("posX"), real(0.04 + 0.19 * (i % 5))},
                    {QStringLiteral("posY"), real(0.04 + 0.15 * (i / 5))},
                    {QStringLiteral("shape"), i % 2 == 0 ? QStringLiteral("rectangle") : QStringLiteral("circle")},
                    {QStringLiteral("createdAt"), SeedRun::ts(run.start())},
                    {QStringLiteral("updatedAt"), SeedRun::ts(run.now())},
                });
    }
}

}  // namespace DemoSeed
