/*
 * Assembles the whole demo store by running the seed steps one after another on a single SeedRun,
 * which holds the documents and the running sums that later steps read. The order of the calls is
 * therefore part of the result. The compiled-in PIN hashes come from a fragment generated during
 * the build and are checked against the seed's constants at compile time.
 */
#include "core/data/demo/seed/restaurant_demo_seed.h"

#include "core/data/demo/local_demo_database.h"
#include "core/data/demo/seed/seed_steps.h"
#include "core/data/demo/seed/seed_volumes.h"

#include <iterator>

namespace {
#include "demo_staff_pin_hashes.inc"
}  // namespace

using namespace DemoSeed;

// Products come before sales, sales before repayments, and both before customers, whose balances
// and loyalty totals they build up. Vendors and ingredients come before the steps that update
// them, and expenses before any register.
SeedDocuments RestaurantDemoSeed::documents(Timestamp now, const QTimeZone& zone, const QStringList& staffPinHashes,
                                            const StaffMemberRecord& memberOf)
{
    SeedRun run(now, zone, staffPinHashes, memberOf);
    putStore(run);
    putOwnerMember(run);
    putSettings(run);
    putProducts(run);
    putCombos(run);
    putSales(run);
    putRepayments(run);
    putCustomers(run);
    putOpenOrders(run);
    putTables(run);
    putReservations(run);
    putEvents(run);
    putVendors(run);
    putIngredients(run);
    putPurchases(run);
    putWastage(run);
    putVendorBalances(run);
    putIngredientStock(run);
    putExpenses(run);
    putStaff(run);
    putAttendance(run);
    putShifts(run);
    putPayroll(run);
    // The closed registers read only sales, repayments and expenses, all complete by now, so they
    // can share this loop with the other collections of 100.
    for (int j = 0; j < 100; ++j) {
        putTask(run, j);
        putStaffMessage(run, j);
        putClosedRegister(run, j);
        putComplaint(run, j);
        putNotification(run, j);
    }
    putCurrentRegisters(run);
    putCleanlinessChecks(run, targetCount(QStringLiteral("cleanliness_checks")));
    for (int k = 0; k < 40; ++k) {
        putCoupon(run, k);
        putEquipment(run, k);
    }
    putFeedback(run);
    putLicences(run);
    putSupportTickets(run);
    return std::move(run.documents());
}

QVariantMap RestaurantDemoSeed::ownerProfile(Timestamp now)
{
    return ownerProfileDocument(now.microsecondsSinceEpoch());
}

// The qualified call is needed: inside this member function the plain name would find the member
// itself. The products are dated 210 days back, the length of the demo's trading history.
QList<ProductModel> RestaurantDemoSeed::menuProducts(Timestamp now)
{
    return DemoSeed::menuProducts(now.microsecondsSinceEpoch() - 210 * kDay);
}

QStringList RestaurantDemoSeed::cleanlinessPhotos()
{
    QStringList photos;
    for (int area = 0; area < 4; ++area) {
        for (int photo = 0; photo < 5; ++photo)
            photos.append(cleanlinessPhoto(area, photo));
    }
    return photos;
}

void RestaurantDemoSeed::seed(LocalDemoDatabase& database, Timestamp now, const QTimeZone& zone,
                              const QStringList& staffPinHashes, const StaffMemberRecord& memberOf)
{
    database.loadSeedData(documents(now, zone, staffPinHashes, memberOf));
}

QStringList RestaurantDemoSeed::staffPinHashes()
{
    // The fragment's first PIN and count are arguments of the build step, apart from the constants
    // here. Changing either side alone stops the build instead of giving staff members hashes of
    // other PINs.
    static_assert(hashedFirstPin == kFirstStaffPin && std::size(hashedPins) == kStaff,
                  "the build hashes the seed's staff PINs");
    QStringList hashes;
    for (const char* hash : hashedPins)
        hashes.append(QString::fromLatin1(hash));
    return hashes;
}
