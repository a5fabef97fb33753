/*
 * Reads and writes the loyalty programme's settings and does its arithmetic: the tier a spend
 * reaches, the points it earns and the money points are worth. Reading sorts the tiers by minimum
 * spend, and both tier lookups depend on that order. An award first takes the multiplier for the
 * customer's lifetime spend and passes it to the points calculation.
 */
#include "domain/loyalty/loyalty_settings.h"

#include "domain/records/document_reader.h"

#include <algorithm>
#include <cmath>

namespace {

// Only the stored boolean true counts; text or a number reads as off.
bool onlyTrue(const QVariantMap& map, const QString& key)
{
    // toBool() would turn the text "true" or the number 1 into true, so the stored type is checked
    // first.
    const QVariant value = map.value(key);
    return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

LoyaltyTier readTier(DocumentReader& r)
{
    LoyaltyTier tier;
    tier.name = r.text(QStringLiteral("name"), QString());
    tier.minimumSpend = r.real(QStringLiteral("minimumSpend"));
    tier.multiplier = r.real(QStringLiteral("multiplier"));
    return tier;
}

}  // namespace

QVariantMap LoyaltyTier::toMap() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("minimumSpend"), minimumSpend},
            {QStringLiteral("multiplier"), multiplier}};
}

ReadResult<LoyaltySettings> LoyaltySettings::fromMap(const QVariantMap& map)
{
    // Every tier entry needs all three keys.
    for (const QVariant& entry : map.value(QStringLiteral("tiers")).toList()) {
        // Checked on the raw map because readTier() gives a missing name an empty default, which
        // would hide the gap. An entry that is not a map becomes an empty one and fails at "name";
        // a missing tiers list passes as empty.
        const QVariantMap tier = entry.toMap();
        for (const char* key : {"name", "minimumSpend", "multiplier"})
            if (!tier.contains(QLatin1String(key)))
                return ReadResult<LoyaltySettings>::failure(QStringLiteral("tiers: an entry lacks \"%1\"").arg(QLatin1String(key)));
    }
    return DocumentReader::readMap(map, [&map](DocumentReader& r) {
        // Numbers missing from the map keep the struct's defaults, passed as the fallback. The two
        // switches do not: a missing one reads as off.
        LoyaltySettings s;
        s.enabled = onlyTrue(map, QStringLiteral("enabled"));
        s.spendPerPoint = r.real(QStringLiteral("spendPerPoint"), s.spendPerPoint);
        s.pointValue = r.real(QStringLiteral("pointValue"), s.pointValue);
        s.minimumRedeemPoints = r.truncatedInteger(QStringLiteral("minimumRedeemPoints"), s.minimumRedeemPoints);
        s.maximumRedeemPercent = r.real(QStringLiteral("maximumRedeemPercent"), s.maximumRedeemPercent);
        s.expiryDays = r.truncatedInteger(QStringLiteral("expiryDays"), s.expiryDays);
        s.allowStacking = onlyTrue(map, QStringLiteral("allowStacking"));
        s.referralPoints = r.truncatedInteger(QStringLiteral("referralPoints"), s.referralPoints);
        s.referralMinimumSpend = r.real(QStringLiteral("referralMinimumSpend"), s.referralMinimumSpend);
        s.tiers = r.records(QStringLiteral("tiers"), readTier);
        // Equal minimums keep their stored order, and both tierName() and multiplier() then settle
        // on the later one, so name and multiplier come from the same tier.
        std::stable_sort(s.tiers.begin(), s.tiers.end(),
                         [](const LoyaltyTier& a, const LoyaltyTier& b) { return a.minimumSpend < b.minimumSpend; });
        s.sharedProgramStoreId = r.optionalText(QStringLiteral("sharedProgramStoreId"));
        return s;
    });
}

QVariantMap LoyaltySettings::toMap() const
{
    QVariantList tierMaps;
    for (const LoyaltyTier& tier : tiers)
        tierMaps.append(tier.toMap());
    QVariantMap map{{QStringLiteral("enabled"), enabled},
                    {QStringLiteral("spendPerPoint"), spendPerPoint},
                    {QStringLiteral("pointValue"), pointValue},
                    {QStringLiteral("minimumRedeemPoints"), minimumRedeemPoints},
                    {QStringLiteral("maximumRedeemPercent"), maximumRedeemPercent},
                    {QStringLiteral("expiryDays"), expiryDays},
                    {QStringLiteral("allowStacking"), allowStacking},
                    {QStringLiteral("referralPoints"), referralPoints},
                    {QStringLiteral("referralMinimumSpend"), referralMinimumSpend},
                    {QStringLiteral("tiers"), tierMaps}};
    if (sharedProgramStoreId)
        map.insert(QStringLiteral("sharedProgramStoreId"), *sharedProgramStoreId);
    return map;
}

QString LoyaltySettings::tierName(double spend) const
{
    // Searched from the highest tier down. With minimums 0, 1000 and 5000, a spend of 1200 fails
    // 5000 and takes the name of the 1000 tier; a spend exactly at a minimum reaches it.
    for (auto tier = tiers.crbegin(); tier != tiers.crend(); ++tier)
        if (tier->minimumSpend <= spend)
            return tier->name;
    return QStringLiteral("Member");
}

double LoyaltySettings::multiplier(double lifetimeSpend) const
{
    double result = 1;
    // Goes upwards and lets each reached tier replace the one before. With multipliers 1, 1.5 and
    // 2 at 0, 1000 and 5000, a lifetime spend of 1200 ends at 1.5. When no tier is reached, it
    // stays 1.
    for (const LoyaltyTier& tier : tiers)
        if (tier.minimumSpend <= lifetimeSpend)
            result = tier.multiplier;
    return result;
}

qint64 LoyaltySettings::pointsEarned(double spend, double multiplier) const
{
    // Rounded down once, after the multiplier: 150 at 100 per point and multiplier 2 gives 3
    // points, where rounding before multiplying would give 2.
    return qint64(std::floor(spend / spendPerPoint * multiplier));
}

double LoyaltySettings::valueOf(qint64 points) const
{
    // Rounded to two decimals, halves away from zero: 33 points at 0.125 are 4.125, which becomes
    // 4.13.
    return std::round(double(points) * pointValue * 100) / 100;
}
