/*
 * Builds the cleanliness checks, equipment service records and licences of the demo shop. Checks
 * and licences are written in loops, while the equipment function writes one item per call.
 * Remainders of the index rotate through fixed lists, and dates are offsets from the run's own
 * days, so due and expiry dates stay ahead of the seeding day. No step here reads run.products or
 * run.sales.
 */
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

namespace DemoSeed {

// Numbers run on across the areas, five to each, and are padded to two digits: area 2 with photo 3
// gives 2 * 5 + 3 + 1 = 14, so terrace_14.jpg. The area must be 0 to 3 and photo 0 to 4, or the
// list lookup fails or the number runs into the next area's range.
QString cleanlinessPhoto(int area, int photo)
{
    static const QStringList files = {QStringLiteral("kitchen"), QStringLiteral("dining_room"), QStringLiteral("terrace"),
                                      QStringLiteral("washroom")};
    return QStringLiteral("assets/images/demo_cleanliness/%1_%2.jpg")
        .arg(files.at(area))
        .arg(area * 5 + photo + 1, 2, 10, QLatin1Char('0'));
}

void putCleanlinessChecks(SeedRun& run, int count)
{
    static const QStringList areas = {QStringLiteral("Kitchen"), QStringLiteral("Dining room"), QStringLiteral("Terrace"),
                                      QStringLiteral("Washroom")};
    for (int j = 0; j < count; ++j) {
        // The area changes with each check and the photo after every four, so twenty consecutive
        // checks use all twenty pictures once. Check 23 has area 3 and photo (23 / 4) % 5 = 0,
        // which is washroom_16.jpg.
        const int area = j % 4;
        // Times are in microseconds, so receivedAt, 60 * 1000000 later, is one minute after the
        // capture. The day argument runs from 1 to 60 and then repeats.
        const qint64 at = run.past(j % 60 + 1) + 8 * kHour;
        run.put(QStringLiteral("cleanliness_checks"), j,
                {
                    {QStringLiteral("staffId"), id(QStringLiteral("staff"), j % 30)},
                    {QStringLiteral("staffName"), staffName(j % 30)},
                    {QStringLiteral("area"), areas.at(area)},
                    {QStringLiteral("demoImageAsset"), cleanlinessPhoto(area, (j / 4) % 5)},
                    {QStringLiteral("status"), QStringLiteral("submitted")},
                    {QStringLiteral("startedAt"), SeedRun::ts(at)},
                    {QStringLiteral("capturedAt"), SeedRun::ts(at)},
                    {QStringLiteral("receivedAt"), SeedRun::ts(at + 60 * 1000000)},
                    {QStringLiteral("locationAt"), null()},
                    {QStringLiteral("latitude"), null()},
                    {QStringLiteral("longitude"), null()},
                    {QStringLiteral("imageHash"), null()},
                });
    }
}

// k is a non-negative index that may exceed the list sizes, since the name, brand and vendor are
// all chosen by remainder.
void putEquipment(SeedRun& run, int k)
{
    static const QStringList names = {QStringLiteral("Commercial oven"), QStringLiteral("Refrigerator"),
                                      QStringLiteral("Mixer grinder"), QStringLiteral("Dishwasher"),
                                      QStringLiteral("Coffee machine")};
    static const QStringList brands = {QStringLiteral("Quelmo Kitchen Systems"), QStringLiteral("Peak Refrigeration"),
                                       QStringLiteral("Metro Appliances"), QStringLiteral("Clearflow Equipment"),
                                       QStringLiteral("Beancraft")};
    static const QStringList vendors = {QStringLiteral("Saffron Kitchen Care"), QStringLiteral("Vertex Cooling Services"),
                                        QStringLiteral("Metro Appliance Workshop")};
    static const QStringList services = {QStringLiteral("Preventive inspection and calibration"),
                                         QStringLiteral("Filters cleaned and worn seals replaced"),
                                         QStringLiteral("Routine safety check and performance test")};
    // Name and brand share l because their lists run in parallel; the vendor rotates separately
    // with m. For k = 7, l = 2 and m = 1 give "Mixer grinder 8" from Metro Appliances, serviced by
    // Vertex Cooling Services at 750 + 250 * 2 = 1250 a visit.
    const int l = k % 5;
    const int m = k % 3;
    // Oldest visit first. The final 30 must equal the offset used for lastServiceDate below, so
    // that the field agrees with the newest history entry.
    const int daysBack[3] = {180, 90, 30};
    QVariantList history;
    for (int h = 0; h < 3; ++h) {
        history.append(QVariantMap{
            {QStringLiteral("date"), SeedRun::ts(run.past(daysBack[h]))},
            {QStringLiteral("description"), services.at(h)},
            {QStringLiteral("cost"), real(750.0 + 250.0 * l)},
            {QStringLiteral("vendorName"), vendors.at(m)},
        });
    }
    QVariantMap equipment = run.dated(k);
    equipment.insert(QStringLiteral("name"), names.at(l) + QStringLiteral(" %1").arg(k + 1));
    equipment.insert(QStringLiteral("brand"), brands.at(l));
    equipment.insert(QStringLiteral("serialNumber"), QStringLiteral("DEMO-EQ-%1").arg(k + 1));
    equipment.insert(QStringLiteral("purchaseDate"), SeedRun::ts(run.start()));
    equipment.insert(QStringLiteral("purchaseCost"), real(15000.0 + 1200.0 * k));
    equipment.insert(QStringLiteral("warrantyUntil"), SeedRun::ts(run.today() + 180 * kDay));
    equipment.insert(QStringLiteral("lastServiceDate"), SeedRun::ts(run.past(30)));
    // Due dates are staggered a day apart: item 0 is due in 7 days and item 10 in 17.
    equipment.insert(QStringLiteral("nextServiceDue"), SeedRun::ts(run.today() + (k + 7) * kDay));
    equipment.insert(QStringLiteral("amcVendor"), vendors.at(m));
    // The number depends on the vendor alone, so items with the same vendor share one contact
    // number.
    equipment.insert(QStringLiteral("amcPhone"), phone(4000 + m));
    equipment.insert(QStringLiteral("serviceHistory"), history);
    run.put(QStringLiteral("equipment"), k, std::move(equipment));
}

void putLicences(SeedRun& run)
{
    static const QStringList types = {QStringLiteral("fssai"), QStringLiteral("fireNoc"), QStringLiteral("healthCert"),
                                      QStringLiteral("shopAct"), QStringLiteral("gst"), QStringLiteral("other")};
    static const QStringList authorities = {
        QStringLiteral("Sample Food Safety Office"), QStringLiteral("Sample Fire Services Department"),
        QStringLiteral("Sample Municipal Health Office"), QStringLiteral("Sample Shops and Establishments Office"),
        QStringLiteral("Sample State Tax Office"), QStringLiteral("Sample Local Trade Office")};
    for (int k = 0; k < 12; ++k) {
        // Types and authorities are parallel lists of six, so twelve licences cover each type
        // twice. Expiry is 30 * k + 15 days ahead, from 15 days for k = 0 to 345 for k = 11, and
        // the two licences of one type expire 180 days apart.
        const int q = k % 6;
        run.put(QStringLiteral("licenses"), k,
                {
                    {QStringLiteral("type"), types.at(q)},
                    {QStringLiteral("licenseNumber"), QStringLiteral("DEMO-NOT-VALID-%1").arg(k + 1)},
                    {QStringLiteral("issueDate"), SeedRun::ts(run.start())},
                    {QStringLiteral("expiryDate"), SeedRun::ts(run.today() + (30 * k + 15) * kDay)},
                    {QStringLiteral("issuingAuthority"), authorities.at(q)},
                    {QStringLiteral("documentUrl"), null()},
                    {QStringLiteral("isActive"), true},
                    {QStringLiteral("createdAt"), SeedRun::ts(run.start())},
                });
    }
}

}  // namespace DemoSeed
