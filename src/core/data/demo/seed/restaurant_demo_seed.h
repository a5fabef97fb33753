#pragma once
#include "core/data/db/timestamp.h"
#include "core/data/demo/seed/demo_menu.h"
#include "core/data/demo/seed/seed_documents.h"
#include "core/data/demo/seed/staff_member_record.h"

#include <QStringList>

class LocalDemoDatabase;
#include <QTimeZone>
#include <QVariantMap>

// The demo restaurant, the store "demo_restaurant": 210 days of trading up to `now`, built in
// one pass from the instant and each document's position, without any random source. Two
// builds at the same instant give identical documents; builds at other instants give the same
// documents shifted in time.
class RestaurantDemoSeed
{
public:
    // The first of the thirty consecutive staff PINs, in staff order.
    static constexpr int kFirstStaffPin = 4101;

    // Every document of the demo store, in generation order. Calendar days are those of `zone`.
    // The staff records carry the given PIN hashes (one per staff member, in staff order), and
    // each has the member record `memberOf` gives it.
    static SeedDocuments documents(Timestamp now, const QTimeZone& zone, const QStringList& staffPinHashes,
                                   const StaffMemberRecord& memberOf);

    // Builds the data set and hands it to the demo database in one load, so its listeners see
    // all of it at once or nothing.
    static void seed(LocalDemoDatabase& database, Timestamp now, const QTimeZone& zone,
                     const QStringList& staffPinHashes, const StaffMemberRecord& memberOf);

    // The salted hashes of the thirty staff PINs, in staff order, made when the program was
    // built: hashing them takes seconds by design, and no demo start waits for that.
    static QStringList staffPinHashes();

    // The demo owner's store profile as of `now`.
    static QVariantMap ownerProfile(Timestamp now);

    // The 150 menu products as of `now`.
    static QList<ProductModel> menuProducts(Timestamp now);

    // The asset keys of the twenty demo cleanliness photographs, area by area.
    static QStringList cleanlinessPhotos();
};
