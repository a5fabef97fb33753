#pragma once
#include "domain/records/read_result.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// One tier of the loyalty programme: from this lifetime spend on, earned points are multiplied.
struct LoyaltyTier
{
    QString name;
    double minimumSpend = 0;
    double multiplier = 1;

    QVariantMap toMap() const;
    friend bool operator==(const LoyaltyTier&, const LoyaltyTier&) = default;
};

// The store's loyalty rules, from "loyaltySettings/program"; an absent document or key takes
// the defaults below, so an absent document means the programme is off.
struct LoyaltySettings
{
    // Where a store keeps them, below its folder.
    static inline const QString documentPath = QStringLiteral("loyaltySettings/program");

    bool enabled = false;
    double spendPerPoint = 100;
    double pointValue = 1;
    qint64 minimumRedeemPoints = 50;
    double maximumRedeemPercent = 20;
    qint64 expiryDays = 0;
    bool allowStacking = false;
    qint64 referralPoints = 0;
    double referralMinimumSpend = 0;
    QList<LoyaltyTier> tiers;   // ascending by minimumSpend
    std::optional<QString> sharedProgramStoreId;

    static ReadResult<LoyaltySettings> fromMap(const QVariantMap& map);
    QVariantMap toMap() const;

    // The highest tier reached by `spend`, else "Member".
    QString tierName(double spend) const;
    // The multiplier of that same tier, 1 without one.
    double multiplier(double lifetimeSpend) const;
    // Points earned on a spend at a multiplier, rounded down.
    qint64 pointsEarned(double spend, double multiplier) const;
    // Rupees that `points` are worth, to two decimals (halves away from zero).
    double valueOf(qint64 points) const;

    friend bool operator==(const LoyaltySettings&, const LoyaltySettings&) = default;
};
