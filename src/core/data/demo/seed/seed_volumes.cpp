/*
 * Gives the planned number of documents for each collection, as one fixed list and a lookup by
 * name.
 */
#include "core/data/demo/seed/seed_volumes.h"

namespace DemoSeed {

// The loops in putAttendance(), putShifts() and putPayroll() carry their own bounds, so a new
// number here does not change what they write; both places need the edit. Attendance, for example,
// is 1860 because that step writes 1800 staff rows and 60 owner rows, and members is 31 for 30
// staff and one owner.
const QList<QPair<QString, int>>& targetCounts()
{
    static const QList<QPair<QString, int>> counts = {
        {QStringLiteral("products"), 150},        {QStringLiteral("staff"), 30},
        {QStringLiteral("combos"), 30},           {QStringLiteral("members"), 31},
        {QStringLiteral("daily_specials"), 100},  {QStringLiteral("attendance"), 1860},
        {QStringLiteral("bills"), 2000},          {QStringLiteral("shifts"), 300},
        {QStringLiteral("orders"), 2200},         {QStringLiteral("payrollPayments"), 180},
        {QStringLiteral("customers"), 200},       {QStringLiteral("tasks"), 100},
        {QStringLiteral("transactions"), 600},    {QStringLiteral("messages"), 100},
        {QStringLiteral("expenses"), 300},        {QStringLiteral("cashRegisters"), 107},
        {QStringLiteral("tables"), 30},           {QStringLiteral("cleanliness_checks"), 80},
        {QStringLiteral("reservations"), 150},    {QStringLiteral("coupons"), 40},
        {QStringLiteral("events"), 100},          {QStringLiteral("loyaltyCustomers"), 150},
        {QStringLiteral("ingredients"), 100},     {QStringLiteral("loyaltyLedger"), 500},
        {QStringLiteral("vendors"), 40},          {QStringLiteral("feedback"), 300},
        {QStringLiteral("purchases"), 200},       {QStringLiteral("licenses"), 12},
        {QStringLiteral("vendorSettlements"), 400}, {QStringLiteral("equipment"), 40},
        {QStringLiteral("wastage"), 150},         {QStringLiteral("complaints"), 100},
        {QStringLiteral("notifications"), 100},   {QStringLiteral("support_tickets"), 20},
    };
    return counts;
}

// Searches the list from the front, which is short enough to need no hash. The name must match
// exactly, including case.
int targetCount(const QString& collection)
{
    for (const auto& [name, count] : targetCounts()) {
        if (name == collection)
            return count;
    }
    // An unknown collection counts as 0, so a misspelt name looks like an empty collection and
    // raises no error.
    return 0;
}

}  // namespace DemoSeed
