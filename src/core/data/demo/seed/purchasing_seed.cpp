/*
 * Builds the buying side of the demo store: purchases with their vendor ledger, wastage, vendor
 * balances, ingredient stock and expenses. Amounts, dates and links come from the loop index, so
 * the same instant gives the same documents. putPurchases and putWastage write their documents and
 * also add up per-vendor debt and per-ingredient quantities in the shared SeedRun.
 * putVendorBalances and putIngredientStock then write those sums into vendor and ingredient
 * documents that must already be stored, so they have to run after both. putExpenses uses none of
 * these sums, but the register seed reads its documents back.
 */
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

#include <array>

namespace DemoSeed {

// Writes 200 purchases of one ingredient each, and for each purchase two vendor ledger entries:
// the invoice and the payment. The unpaid part is added to run.vendorOutstanding and the quantity
// to run.purchasedQuantity, which the balance and stock steps read later.
void putPurchases(SeedRun& run)
{
    // The share of an invoice that is paid, picked by vendor index modulo 5, so a vendor pays off
    // the same share on each purchase. For a vendor with v % 5 == 1, 10 units at 40.0 make a total
    // of 400.0, of which 300.0 is paid and 100.0 stays outstanding.
    static constexpr std::array<double, 5> paidShare = {1.0, 0.75, 0.5, 0.25, 0.6};
    for (int j = 0; j < 200; ++j) {
        const int k = j % kIngredients;
        // The vendor follows from the ingredient, so repeat purchases of an ingredient go to the
        // same vendor.
        const int v = ingredientVendor(k);
        const double quantity = j % 10 + 10.0;
        const double unitCost = ingredientCost(k);
        const double total = quantity * unitCost;
        const double paid = money(total * paidShare.at(v % 5));
        const qint64 purchaseDate = run.past(j % 180 + 1);
        const QString purchaseId = id(QStringLiteral("purchases"), j);
        const QString vendorId = id(QStringLiteral("vendors"), v);
        const QString invoice = QStringLiteral("DEMO-P-%1").arg(j + 1);

        // The purchase holds its items as a list, here with a single line. The batch number
        // depends on the ingredient alone, so later purchases of it repeat the number. Expiry lies
        // 3 to 47 days after today, counted from today and not from the purchase date.
        const QVariantList items = {QVariantMap{
            {QStringLiteral("ingredientId"), id(QStringLiteral("ingredients"), k)},
            {QStringLiteral("ingredientName"), ingredientName(k)},
            {QStringLiteral("quantity"), real(quantity)},
            {QStringLiteral("unitCost"), real(unitCost)},
            {QStringLiteral("batchNumber"), QStringLiteral("DEMO-LOT-%1").arg(k + 1)},
            {QStringLiteral("expiryDate"), SeedRun::ts(run.today() + (k % 45 + 3) * kDay)},
        }};
        // isPaid compares the doubles exactly. It holds for share 1.0 as long as money() leaves
        // the total unchanged, and any smaller share leaves it false.
        run.put(QStringLiteral("purchases"), j,
                {
                    {QStringLiteral("vendorId"), vendorId},
                    {QStringLiteral("vendorName"), vendorName(v)},
                    {QStringLiteral("items"), items},
                    {QStringLiteral("totalAmount"), real(total)},
                    {QStringLiteral("paymentMethod"), QStringLiteral("upi")},
                    {QStringLiteral("invoiceNumber"), invoice},
                    {QStringLiteral("purchaseDate"), SeedRun::ts(purchaseDate)},
                    {QStringLiteral("createdAt"), SeedRun::ts(purchaseDate)},
                    {QStringLiteral("paidAmount"), real(paid)},
                    {QStringLiteral("isPaid"), paid == total},
                });
        // Each purchase owns two consecutive ledger positions, 2 * j for the invoice and 2 * j + 1
        // for the payment: purchase 3 has 6 and 7. Another entry per purchase would need a new
        // stride here and below.
        run.put(QStringLiteral("vendorSettlements"), 2 * j,
                {
                    {QStringLiteral("vendorId"), vendorId},
                    {QStringLiteral("purchaseId"), purchaseId},
                    {QStringLiteral("type"), QStringLiteral("purchase")},
                    {QStringLiteral("amount"), real(total)},
                    {QStringLiteral("note"), QStringLiteral("Invoice ") + invoice + QStringLiteral(": ") + ingredientName(k)},
                    {QStringLiteral("createdAt"), SeedRun::ts(purchaseDate)},
                });
        // The payment is dated halfway between the purchase and now, so it is never earlier than
        // its invoice nor in the future.
        run.put(QStringLiteral("vendorSettlements"), 2 * j + 1,
                {
                    {QStringLiteral("vendorId"), vendorId},
                    {QStringLiteral("purchaseId"), purchaseId},
                    {QStringLiteral("type"), QStringLiteral("payment")},
                    {QStringLiteral("amount"), real(paid)},
                    {QStringLiteral("note"), QStringLiteral("Bank payment against invoice ") + invoice},
                    {QStringLiteral("createdAt"), SeedRun::ts(purchaseDate + (run.now() - purchaseDate) / 2)},
                });
        run.vendorOutstanding[v] += total - paid;
        run.purchasedQuantity[k] += quantity;
    }
}

// Writes 150 wastage records and adds their quantities to run.wastedQuantity, which
// putIngredientStock subtracts from what was purchased.
void putWastage(SeedRun& run)
{
    static const QStringList reasons = {QStringLiteral("expired"), QStringLiteral("spoiled"),
                                        QStringLiteral("overProduction"), QStringLiteral("other")};
    // Parallel to reasons: both lists are indexed by j % 4, so a note has to stay at the position
    // of the reason it explains.
    static const QStringList notes = {
        QStringLiteral("Batch passed its use-by date during the morning stock check."),
        QStringLiteral("Quality check found spoilage; stock removed from service."),
        QStringLiteral("Unused preparation remaining after the lunch service."),
        QStringLiteral("Packaging damaged during handling; contents discarded."),
    };
    for (int j = 0; j < 150; ++j) {
        const int k = j % kIngredients;
        // Runs through 0.25, 0.5, 0.75 and 1.0, small against the 10 to 19 units of a purchase, so
        // that waste takes little of the stock.
        const double quantity = 0.25 * (j % 4 + 1);
        run.wastedQuantity[k] += quantity;
        QVariantMap wastage = run.dated(j);
        wastage.insert(QStringLiteral("ingredientId"), id(QStringLiteral("ingredients"), k));
        wastage.insert(QStringLiteral("ingredientName"), ingredientName(k));
        wastage.insert(QStringLiteral("quantity"), real(quantity));
        wastage.insert(QStringLiteral("unit"), ingredientUnit(k));
        wastage.insert(QStringLiteral("reason"), reasons.at(j % 4));
        wastage.insert(QStringLiteral("notes"), notes.at(j % 4));
        wastage.insert(QStringLiteral("estimatedCost"), real(money(quantity * ingredientCost(k))));
        wastage.insert(QStringLiteral("date"), SeedRun::ts(run.past(j % 90 + 1)));
        wastage.insert(QStringLiteral("loggedBy"), id(QStringLiteral("staff"), j % 30));
        wastage.insert(QStringLiteral("status"), QStringLiteral("active"));
        run.put(QStringLiteral("wastage"), j, std::move(wastage));
    }
}

// Sets each vendor's balance to the sum of what its purchases left unpaid. The differences are
// added up as they are and go through money() once, here. The vendor documents must be stored
// already, because the pointer from find() is used directly.
void putVendorBalances(SeedRun& run)
{
    for (int v = 0; v < kVendors; ++v) {
        QVariantMap* vendor = run.find(QStringLiteral("vendors"), id(QStringLiteral("vendors"), v));
        vendor->insert(QStringLiteral("balance"), real(money(run.vendorOutstanding[v])));
    }
}

// Splits what was purchased and not wasted into current stock and consumption. With an opening
// stock of 0, purchased minus wasted minus consumed gives the current stock, apart from rounding.
// With 20 units available, an ordinary ingredient keeps 13 and has consumed 7, while every tenth
// keeps 3 and has consumed 17.
void putIngredientStock(SeedRun& run)
{
    for (int k = 0; k < kIngredients; ++k) {
        const double available = run.purchasedQuantity[k] - run.wastedQuantity[k];
        // Every tenth ingredient ends below its minimum level, so the demo shows stock alerts.
        const double current = k % 10 != 0 ? money(0.65 * available) : 3.0;
        QVariantMap* ingredient = run.find(QStringLiteral("ingredients"), id(QStringLiteral("ingredients"), k));
        ingredient->insert(QStringLiteral("currentStock"), real(current));
        ingredient->insert(QStringLiteral("openingStock"), real(0.0));
        ingredient->insert(QStringLiteral("consumedQuantity"), real(money(available - current)));
    }
}

// Writes 300 expenses, with cash at even positions and upi at odd ones. The register seed reads
// paymentMethod, date and amount back from these documents, so those keys and value types must
// match what it expects.
void putExpenses(SeedRun& run)
{
    static const QStringList categories = {QStringLiteral("utilities"), QStringLiteral("supplies"),
                                           QStringLiteral("maintenance"), QStringLiteral("transport"),
                                           QStringLiteral("rent")};
    // Parallel to categories, both indexed by j % 5.
    static const QStringList descriptions = {QStringLiteral("Electricity bill"), QStringLiteral("Cleaning supplies"),
                                             QStringLiteral("Kitchen equipment servicing"),
                                             QStringLiteral("Delivery fuel reimbursement"), QStringLiteral("Storage rent")};
    for (int j = 0; j < 300; ++j) {
        // The first six expenses fall today, and putCurrentRegisters reads exactly positions 0 to
        // 5 as today's expenses. Changing this limit means changing that loop too. The others go
        // back by up to 180 days, and j = 180 starts again at one day.
        const qint64 day = j <= 5 ? run.today() : run.past(j % 180 + 1);
        // Amounts run from 150.0 to 910.0 in steps of 40.0. As 5 divides 20, each category repeats
        // the same four amounts, for example 150, 350, 550 and 750 for utilities.
        run.put(QStringLiteral("expenses"), j,
                {
                    {QStringLiteral("amount"), real(40.0 * (j % 20) + 150.0)},
                    {QStringLiteral("category"), categories.at(j % 5)},
                    {QStringLiteral("description"), descriptions.at(j % 5) + QStringLiteral(" - voucher %1").arg(j + 1)},
                    {QStringLiteral("paymentMethod"), j % 2 == 0 ? QStringLiteral("cash") : QStringLiteral("upi")},
                    {QStringLiteral("createdAt"), SeedRun::ts(day)},
                    {QStringLiteral("date"), run.date(day)},
                });
    }
}

}  // namespace DemoSeed
