/*
 * Seeds the suppliers and the ingredients they deliver, one document per index. Both loops take
 * the link between the two from ingredientVendor, so a vendor's item list and an ingredient's
 * vendor fields agree. Balance and stock start at zero and are filled in by later steps, which
 * therefore have to run after these.
 */
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

namespace DemoSeed {

void putVendors(SeedRun& run)
{
    for (int v = 0; v < kVendors; ++v) {
        // Inverts ingredientVendor by scanning all ingredients for each vendor. A vendor that no
        // ingredient maps to gets an empty list.
        QVariantList supplyItems;
        for (int k = 0; k < kIngredients; ++k) {
            if (ingredientVendor(k) == v)
                supplyItems.append(ingredientName(k));
        }
        QVariantMap vendor = run.dated(v);
        vendor.insert(QStringLiteral("name"), vendorName(v));
        vendor.insert(QStringLiteral("phone"), phone(3000 + v));
        // Numbered from 1 while the index starts at 0: v = 0 gives supplier1.
        vendor.insert(QStringLiteral("email"), QStringLiteral("supplier%1@").arg(v + 1) + mailDomain());
        vendor.insert(QStringLiteral("address"),
                      QStringLiteral("Shop %1, Harvest Wholesale Market, %2, Hyderabad").arg(v + 41).arg(area(v)));
        // The balance step writes what the purchases leave unpaid.
        vendor.insert(QStringLiteral("balance"), real(0.0));
        vendor.insert(QStringLiteral("supplyItems"), supplyItems);
        run.put(QStringLiteral("vendors"), v, std::move(vendor));
    }
}

void putIngredients(SeedRun& run)
{
    for (int k = 0; k < kIngredients; ++k) {
        const int vendor = ingredientVendor(k);
        QVariantMap ingredient = run.dated(k);
        ingredient.insert(QStringLiteral("name"), ingredientName(k));
        ingredient.insert(QStringLiteral("unit"), ingredientUnit(k));
        // The stock step writes what purchases and wastage leave.
        ingredient.insert(QStringLiteral("currentStock"), real(0.0));
        ingredient.insert(QStringLiteral("minLevel"), real(5.0));
        ingredient.insert(QStringLiteral("maxLevel"), real(100.0));
        ingredient.insert(QStringLiteral("costPerUnit"), real(ingredientCost(k)));
        // Uses the collection name and index that putVendors writes under; the two must stay in
        // step.
        ingredient.insert(QStringLiteral("vendorId"), id(QStringLiteral("vendors"), vendor));
        ingredient.insert(QStringLiteral("vendorName"), vendorName(vendor));
        // Spreads expiry over 3 to 47 days after today: k = 0 gives 3, k = 44 gives 47, and k = 45
        // starts again at 3.
        ingredient.insert(QStringLiteral("expiryDate"), SeedRun::ts(run.today() + (k % 45 + 3) * kDay));
        ingredient.insert(QStringLiteral("batchNumber"), QStringLiteral("DEMO-LOT-%1").arg(k + 1));
        run.put(QStringLiteral("ingredients"), k, std::move(ingredient));
    }
}

}  // namespace DemoSeed
