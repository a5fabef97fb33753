#pragma once
#include "domain/loyalty/loyalty_settings.h"
#include "domain/rules/store_writes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The saving of a store's programme: figures no programme can run on are refused, naming the
// field, and the settings replace the stored ones. Which main store a branch shares is kept as
// stored: only a branch link changes it. The same rules run in the demo database's transaction
// and in the local cloud's handler.
class LoyaltySettingsRules
{
public:
    static inline const QString notPositive = QStringLiteral("Spend per point and point value must be positive.");
    static inline const QString percentOutOfRange = QStringLiteral("Maximum redeem percent must be above 0 and at most 100.");
    static inline const QString negativeMinimum = QStringLiteral("Minimum redeem points cannot be negative.");
    static inline const QString negativeExpiry = QStringLiteral("Expiry days cannot be negative.");
    static inline const QString negativeReferralPoints = QStringLiteral("Referral points cannot be negative.");
    static inline const QString negativeReferralSpend = QStringLiteral("Referral minimum spend cannot be negative.");
    static inline const QString negativeTierSpend = QStringLiteral("Tier minimum spend cannot be negative.");
    static inline const QString tierMultiplierNotPositive = QStringLiteral("Tier multiplier must be positive.");

    // Throws std::invalid_argument with the text naming the first field out of range.
    explicit LoyaltySettingsRules(LoyaltySettings settings);

    const LoyaltySettings& settings() const { return m_settings; }

    // The stored settings, relative to the store's folder.
    QStringList reads() const;
    StoreWrites writes(const QList<std::optional<QVariantMap>>& documents, FieldTransform::Form form) const;

private:
    LoyaltySettings m_settings;
};
