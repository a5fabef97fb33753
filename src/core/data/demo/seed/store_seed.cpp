/*
 * Seeds the demo store's own records into a SeedRun. putStore builds the owner's profile map
 * through ownerProfileDocument, adds the fields that mark it as a demo store and writes it at the
 * store path. putOwnerMember and putSettings write separate documents for the owner's membership,
 * attendance and loyalty. No step reads back what another wrote; they agree because they share the
 * same name helpers and take their times from the same run.
 */
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

namespace DemoSeed {

// Builds the profile without writing it, so the caller can add to the map first. The time is
// passed in rather than read from a clock, which ties createdAt to the moment of the seed.
QVariantMap ownerProfileDocument(qint64 nowMicros)
{
    // Nested inside the profile under "settings". These are fields of the store document, apart
    // from the "settings" and "loyaltySettings" documents that putSettings writes.
    const QVariantMap settings = {
        {QStringLiteral("language"), QStringLiteral("en")},
        {QStringLiteral("darkMode"), false},
        {QStringLiteral("autoPrint"), false},
        {QStringLiteral("printPreview"), true},
        {QStringLiteral("soundEnabled"), true},
        {QStringLiteral("notificationsEnabled"), true},
        {QStringLiteral("lowStockAlerts"), true},
        {QStringLiteral("dailySummary"), true},
        {QStringLiteral("printerAddress"), null()},
        {QStringLiteral("billSize"), QStringLiteral("58mm")},
        {QStringLiteral("gstEnabled"), true},
        {QStringLiteral("taxRate"), real(5.0)},
        {QStringLiteral("receiptFooter"), QStringLiteral("Fictional demo receipt — not a valid tax invoice")},
    };
    // A field with no demo value is stored as null() instead of being left out, so its key is
    // still present in the map.
    return {
        {QStringLiteral("shopName"), QStringLiteral("Quelmo Demo Kitchen")},
        {QStringLiteral("ownerName"), ownerName()},
        {QStringLiteral("phone"), phone(9000)},
        {QStringLiteral("email"), ownerEmail()},
        {QStringLiteral("address"), ownerAddress()},
        {QStringLiteral("gstNumber"), null()},
        {QStringLiteral("shopLogoPath"), QStringLiteral("assets/images/demo_shop_profile.png")},
        {QStringLiteral("menuHeroImagePath"), null()},
        {QStringLiteral("profileImagePath"), null()},
        {QStringLiteral("photoUrl"), null()},
        {QStringLiteral("upiId"), null()},
        {QStringLiteral("currency"), QStringLiteral("INR")},
        {QStringLiteral("timezone"), QStringLiteral("Asia/Kolkata")},
        {QStringLiteral("settings"), settings},
        {QStringLiteral("phoneVerified"), false},
        {QStringLiteral("emailVerified"), false},
        {QStringLiteral("phoneVerifiedAt"), null()},
        {QStringLiteral("consentVersion"), null()},
        {QStringLiteral("createdAt"), SeedRun::ts(nowMicros - 210 * kDay)},
        {QStringLiteral("updatedAt"), null()},
    };
}

void putStore(SeedRun& run)
{
    // QVariantMap::insert replaces an existing key. None of the keys added below occurs in the
    // profile, so nothing from it is lost; a new key here has to keep that in mind.
    QVariantMap store = ownerProfileDocument(run.now());
    store.insert(QStringLiteral("isDemo"), true);
    store.insert(QStringLiteral("storeType"), QStringLiteral("restaurant"));
    store.insert(QStringLiteral("onboardingCompleted"), true);
    store.insert(QStringLiteral("serviceChargePercent"), whole(0));
    store.insert(QStringLiteral("orderCounter"), whole(2200));
    // A fixed value on the store document. The bill numbering in OfflineStorageService reads
    // "billNumber" in counters/billing instead, so changing this field does not move that
    // sequence.
    store.insert(QStringLiteral("billCounter"), whole(2000));
    store.insert(QStringLiteral("tableCount"), whole(30));
    store.insert(QStringLiteral("seedVersion"), whole(2));
    // Uses the same run.now() as the profile, so createdAt lies exactly 210 * kDay before this
    // stamp.
    store.insert(QStringLiteral("demoSeededAt"), SeedRun::ts(run.now()));
    // The map is moved away here, so further fields must be inserted above.
    run.putPath(storePath(), std::move(store));
}

void putOwnerMember(SeedRun& run)
{
    // The member document is keyed by storeId(), so the owner's member id and the store's id are
    // the same. joinedAt follows run.start(), not the profile's createdAt.
    run.putPath(SeedRun::path(QStringLiteral("members"), storeId()),
                {
                    {QStringLiteral("email"), ownerEmail()},
                    {QStringLiteral("displayName"), ownerName()},
                    {QStringLiteral("role"), QStringLiteral("owner")},
                    {QStringLiteral("status"), QStringLiteral("active")},
                    {QStringLiteral("permissionMode"), QStringLiteral("role_only")},
                    {QStringLiteral("joinedAt"), SeedRun::ts(run.start())},
                });
}

void putSettings(SeedRun& run)
{
    // The fence is off and has no coordinates, yet a radius is stored, so the document carries all
    // four keys.
    run.putPath(SeedRun::path(QStringLiteral("settings"), QStringLiteral("attendance")),
                {
                    {QStringLiteral("requireGeoFence"), false},
                    {QStringLiteral("storeLatitude"), null()},
                    {QStringLiteral("storeLongitude"), null()},
                    {QStringLiteral("geoFenceRadius"), whole(100)},
                });
    // Ordered from the lowest minimum up. The first tier starts at 0.0, so a spend of 4999 still
    // has a tier, while 5000 reaches the second minimum.
    const QVariantList tiers = {
        QVariantMap{{QStringLiteral("name"), QStringLiteral("Member")},
                    {QStringLiteral("minimumSpend"), real(0.0)},
                    {QStringLiteral("multiplier"), real(1.0)}},
        QVariantMap{{QStringLiteral("name"), QStringLiteral("Gold")},
                    {QStringLiteral("minimumSpend"), real(5000.0)},
                    {QStringLiteral("multiplier"), real(1.5)}},
    };
    // In this document amounts, rates and the percentage go through real(), while point counts and
    // days go through whole().
    run.putPath(SeedRun::path(QStringLiteral("loyaltySettings"), QStringLiteral("program")),
                {
                    {QStringLiteral("enabled"), true},
                    {QStringLiteral("spendPerPoint"), real(100.0)},
                    {QStringLiteral("pointValue"), real(1.0)},
                    {QStringLiteral("minimumRedeemPoints"), whole(5)},
                    {QStringLiteral("maximumRedeemPercent"), real(20.0)},
                    {QStringLiteral("expiryDays"), whole(0)},
                    {QStringLiteral("allowStacking"), true},
                    {QStringLiteral("referralPoints"), whole(20)},
                    {QStringLiteral("referralMinimumSpend"), real(500.0)},
                    {QStringLiteral("tiers"), tiers},
                });
}

}  // namespace DemoSeed
