#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class CouponType { percentage, flat };

template <>
struct EnumTraits<CouponType>
{
    static constexpr const char* typeName = "CouponType";
    static constexpr std::array names{"percentage", "flat"};
    static constexpr std::array labels{"Percentage", "Flat"};
    static constexpr std::array symbols{"%", "₹"};
    static constexpr CouponType fallback = CouponType::percentage;
};

// A discount coupon or offer, optionally limited to daily happy hours (in India time).
struct CouponModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString type READ typeName)
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(QVariant minOrderAmount READ qmlMinOrderAmount)
    Q_PROPERTY(QVariant maxDiscount READ qmlMaxDiscount)
    Q_PROPERTY(QVariant validFrom READ qmlValidFrom)
    Q_PROPERTY(QVariant validUntil READ qmlValidUntil)
    Q_PROPERTY(QVariant maxUses READ qmlMaxUses)
    Q_PROPERTY(QVariant maxUsesPerCustomer READ qmlMaxUsesPerCustomer)
    Q_PROPERTY(qint64 usedCount MEMBER usedCount)
    Q_PROPERTY(bool isActive MEMBER isActive)
    Q_PROPERTY(bool isHappyHour MEMBER isHappyHour)
    Q_PROPERTY(QVariant happyHourStart READ qmlHappyHourStart)
    Q_PROPERTY(QVariant happyHourEnd READ qmlHappyHourEnd)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
public:
    QString id;
    QString code;
    CouponType type = CouponType::percentage;
    double value = 0;
    std::optional<double> minOrderAmount;
    std::optional<double> maxDiscount;
    std::optional<Timestamp> validFrom;
    std::optional<Timestamp> validUntil;
    std::optional<qint64> maxUses;
    std::optional<qint64> maxUsesPerCustomer;
    qint64 usedCount = 0;
    bool isActive = true;
    bool isHappyHour = false;
    std::optional<qint64> happyHourStart;
    std::optional<qint64> happyHourEnd;
    Timestamp createdAt;

    QVariantMap toFirestore() const;
    static ReadResult<CouponModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                 const Clock& clock = Clock::system());

    // Against the present moment; the first failing test wins.
    bool isValid(const Clock& clock = Clock::system()) const;
    // The hour is taken in India Standard Time whatever the device's zone; hours may run
    // across midnight (22 to 2), equal hours are never active.
    bool isHappyHourActiveAt(const Timestamp& moment) const;
    // Rupees off a bill amount, clamped to the amount and rounded to paise. Does not test
    // validity: callers test isValid first.
    double calculateDiscount(double amount) const;

    QString typeName() const { return enumName(type); }
    QVariant qmlMinOrderAmount() const { return qmlOptional(minOrderAmount); }
    QVariant qmlMaxDiscount() const { return qmlOptional(maxDiscount); }
    QVariant qmlValidFrom() const { return qmlOptional(validFrom); }
    QVariant qmlValidUntil() const { return qmlOptional(validUntil); }
    QVariant qmlMaxUses() const { return qmlOptional(maxUses); }
    QVariant qmlMaxUsesPerCustomer() const { return qmlOptional(maxUsesPerCustomer); }
    QVariant qmlHappyHourStart() const { return qmlOptional(happyHourStart); }
    QVariant qmlHappyHourEnd() const { return qmlOptional(happyHourEnd); }

    friend bool operator==(const CouponModel&, const CouponModel&) = default;
};

Q_DECLARE_METATYPE(CouponModel)
