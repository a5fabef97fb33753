/*
 * Refuses loyalty settings with figures out of range as soon as they are handed in, then turns
 * accepted ones into one write of the settings document. The constructor runs check(), so reads()
 * and writes() work only on figures that passed. A caller fetches what reads() names and hands it
 * to writes(), which takes one field, the shared main store, from there.
 */
#include "domain/loyalty/loyalty_settings_rules.h"

#include <cmath>
#include <stdexcept>

namespace {

void require(bool holds, const QString& message)
{
    if (!holds)
        throw std::invalid_argument(message.toStdString());
}

// NaN fails every comparison, so each check is written as what must hold.
void check(const LoyaltySettings& s)
{
    // Infinity passes the > 0 tests, so std::isfinite has to turn it away.
    require(s.spendPerPoint > 0 && s.pointValue > 0 && std::isfinite(s.spendPerPoint) && std::isfinite(s.pointValue),
            LoyaltySettingsRules::notPositive);
    // The upper bound already stops infinity here: 100 passes, 0 and 100.5 are refused.
    require(s.maximumRedeemPercent > 0 && s.maximumRedeemPercent <= 100, LoyaltySettingsRules::percentOutOfRange);
    require(s.minimumRedeemPoints >= 0, LoyaltySettingsRules::negativeMinimum);
    require(s.expiryDays >= 0, LoyaltySettingsRules::negativeExpiry);
    require(s.referralPoints >= 0, LoyaltySettingsRules::negativeReferralPoints);
    require(s.referralMinimumSpend >= 0 && std::isfinite(s.referralMinimumSpend), LoyaltySettingsRules::negativeReferralSpend);
    for (const LoyaltyTier& tier : s.tiers) {
        require(tier.minimumSpend >= 0 && std::isfinite(tier.minimumSpend), LoyaltySettingsRules::negativeTierSpend);
        require(tier.multiplier > 0 && std::isfinite(tier.multiplier), LoyaltySettingsRules::tierMultiplierNotPositive);
    }
}

}  // namespace

LoyaltySettingsRules::LoyaltySettingsRules(LoyaltySettings settings) : m_settings(std::move(settings))
{
    check(m_settings);
}

QStringList LoyaltySettingsRules::reads() const
{
    return {LoyaltySettings::documentPath};
}

StoreWrites LoyaltySettingsRules::writes(const QList<std::optional<QVariantMap>>& documents, FieldTransform::Form form) const
{
    LoyaltySettings saved = m_settings;
    // The caller's own value is dropped first, so the saved link can only come from the stored
    // document.
    saved.sharedProgramStoreId = std::nullopt;
    if (!documents.isEmpty() && documents.first()) {
        const ReadResult<LoyaltySettings> stored = LoyaltySettings::fromMap(*documents.first());
        if (stored)
            saved.sharedProgramStoreId = stored.value().sharedProgramStoreId;
    }
    StoreWrites writes(form);
    writes.set(LoyaltySettings::documentPath, saved.toMap());
    return writes;
}
