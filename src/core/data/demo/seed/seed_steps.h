#pragma once
#include "core/data/demo/seed/seed_run.h"

#include <QVariantMap>

// The steps of the demo restaurant's seed, each filling its collections of the run. The order
// in which RestaurantDemoSeed calls them is the order of the documents.
namespace DemoSeed {

// Store, owner and settings.
QVariantMap ownerProfileDocument(qint64 nowMicros);
void putStore(SeedRun& run);
void putOwnerMember(SeedRun& run);
void putSettings(SeedRun& run);

// Catalogue and tables.
void putProducts(SeedRun& run);
void putCombos(SeedRun& run);
void putTables(SeedRun& run);

// Sales, orders, credit and loyalty ledgers.
void putSales(SeedRun& run);
void putRepayments(SeedRun& run);
void putCustomers(SeedRun& run);
void putOpenOrders(SeedRun& run);

// Suppliers.
void putVendors(SeedRun& run);
void putIngredients(SeedRun& run);

// Purchasing, stock, wastage and expenses.
void putPurchases(SeedRun& run);
void putWastage(SeedRun& run);
void putVendorBalances(SeedRun& run);
void putIngredientStock(SeedRun& run);
void putExpenses(SeedRun& run);

// Staff and their member records.
void putStaff(SeedRun& run);

// Staff operations.
void putAttendance(SeedRun& run);
void putShifts(SeedRun& run);
void putPayroll(SeedRun& run);
void putTask(SeedRun& run, int index);
void putStaffMessage(SeedRun& run, int index);

// Cash registers.
void putClosedRegister(SeedRun& run, int index);
void putCurrentRegisters(SeedRun& run);

// Complaints, notifications and support tickets.
void putComplaint(SeedRun& run, int index);
void putNotification(SeedRun& run, int index);
void putSupportTickets(SeedRun& run);

// Guest records.
void putReservations(SeedRun& run);
void putEvents(SeedRun& run);
void putCoupon(SeedRun& run, int index);
void putFeedback(SeedRun& run);

// Compliance and equipment.
// The asset key of photograph `photo` (0 to 4) of cleanliness area `area` (0 to 3).
QString cleanlinessPhoto(int area, int photo);
void putCleanlinessChecks(SeedRun& run, int count);
void putEquipment(SeedRun& run, int index);
void putLicences(SeedRun& run);

}  // namespace DemoSeed
