#include "core/data/demo/seed/demo_menu.h"
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

namespace DemoSeed {

void putProducts(SeedRun& run)
{
    const QString today = run.date(run.today());
    for (const DemoProduct& product : demoProducts()) {
        QVariantMap document = productDocument(product, run.start());
        if (product.index < 100) {
            QVariantMap special = document;
            special.insert(QStringLiteral("productId"), product.id);
            special.insert(QStringLiteral("date"), today);
            special.insert(QStringLiteral("title"), product.name);
            run.put(QStringLiteral("products"), product.index, std::move(document));
            run.put(QStringLiteral("daily_specials"), product.index, std::move(special));
        } else {
            run.put(QStringLiteral("products"), product.index, std::move(document));
        }
    }
}

void putCombos(SeedRun& run)
{
    const QList<DemoProduct>& products = demoProducts();
    for (int i = 0; i < 30; ++i) {
        const DemoProduct& main = products.at(i);
        const DemoProduct& side = products.at(i <= 7 ? 88 : i <= 24 ? 89 : 87);
        QVariantList items;
        for (const DemoProduct* p : {&main, &side}) {
            items.append(QVariantMap{
                {QStringLiteral("productId"), p->id},
                {QStringLiteral("name"), p->name},
                {QStringLiteral("quantity"), whole(1)},
                {QStringLiteral("isSwappable"), false},
                {QStringLiteral("swapOptions"), QVariantList()},
            });
        }
        const bool nonVeg = main.dietaryTag == QLatin1String("nonVeg") || side.dietaryTag == QLatin1String("nonVeg");
        run.put(QStringLiteral("combos"), i,
                {
                    {QStringLiteral("name"), main.dish + QStringLiteral(" Meal")},
                    {QStringLiteral("description"), QStringLiteral("A main and accompaniment, prepared to order.")},
                    {QStringLiteral("price"), real(money(0.9 * (main.price + side.price)))},
                    {QStringLiteral("items"), items},
                    {QStringLiteral("isAvailable"), true},
                    {QStringLiteral("dietaryTag"), nonVeg ? QStringLiteral("nonVeg") : QStringLiteral("veg")},
                    {QStringLiteral("createdAt"), SeedRun::ts(run.start())},
                });
    }
}

void putTables(SeedRun& run)
{
    for (int i = 0; i < 30; ++i) {
        const int server = (i % 7) * 4;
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
                    {QStringLiteral("posX"), real(130.0 * (i % 5))},
                    {QStringLiteral("posY"), real(100.0 * (i / 5))},
                    {QStringLiteral("shape"), i % 2 == 0 ? QStringLiteral("rectangle") : QStringLiteral("circle")},
                    {QStringLiteral("createdAt"), SeedRun::ts(run.start())},
                    {QStringLiteral("updatedAt"), SeedRun::ts(run.now())},
                });
    }
}

}  // namespace DemoSeed
