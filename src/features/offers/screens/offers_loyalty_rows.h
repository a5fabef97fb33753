#pragma once
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_settings.h"
#include "domain/records/coupon_model.h"
#include "models/customer_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class Clock;

// "10.0", "2.5": a real number in its shortest decimal form, a whole one with ".0".
QString shortestRealText(double value);

// One offer as its card on the offers page reads.
struct OfferRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString usage MEMBER usage)
    Q_PROPERTY(QString availability MEMBER availability)
    Q_PROPERTY(bool isActive MEMBER isActive)
public:
    QString id;
    QString code;
    QString usage;          // "10.0% off | 0/unlimited uses | 1 per customer"
    QString availability;   // "Available | Minimum spend 500.0", "Inactive / outside validity"
    bool isActive = false;

    static OfferRow of(const CouponModel& offer, const Clock& clock);
    friend bool operator==(const OfferRow&, const OfferRow&) = default;
};

Q_DECLARE_METATYPE(OfferRow)

// One movement of points as "Points & usage" lists it.
struct RewardRecordRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString billId MEMBER billId)
    Q_PROPERTY(bool reversible MEMBER reversible)
public:
    QString id;
    QString title;      // "bill | 12 points (reversed)"
    QString subtitle;   // "Customer: c1\nBill: b1 | Referral bonus: 20"
    QString billId;
    bool reversible = false;   // neither a reversal nor reversed

    // A ledger document's map with its "id"; missing keys print as "-".
    static RewardRecordRow of(const QVariantMap& entry);
    friend bool operator==(const RewardRecordRow&, const RewardRecordRow&) = default;
};

Q_DECLARE_METATYPE(RewardRecordRow)

// One credit customer beside their loyalty enrolment.
struct LoyaltyCustomerRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool enrolled MEMBER enrolled)
public:
    QString id;
    QString title;      // "Asha - 98450"
    QString subtitle;   // "Not enrolled in loyalty", or the three lines of an enrolment
    bool enrolled = false;

    // `settings` none while they load: the tier then reads "Loading tier".
    static LoyaltyCustomerRow of(const CustomerModel& customer, const std::optional<LoyaltyCustomer>& enrolment,
                                 const std::optional<LoyaltySettings>& settings, const Clock& clock);
    friend bool operator==(const LoyaltyCustomerRow&, const LoyaltyCustomerRow&) = default;
};

Q_DECLARE_METATYPE(LoyaltyCustomerRow)

namespace OffersLoyaltyFigures {

// The six cards of the overview: {"label", "value"} maps.
QVariantList metrics(const QList<LoyaltyCustomer>& enrolled, const Clock& clock);
// "2 available offers  |  14 total offer uses"
QString offersLine(const QList<CouponModel>& offers, const Clock& clock);
// The credit customers whose "name phone" in lower case holds the search text, in their order.
QList<CustomerModel> matching(const QList<CustomerModel>& customers, const QString& search);

}  // namespace OffersLoyaltyFigures
