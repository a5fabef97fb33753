/*
 * Turns offer, ledger and customer records into finished display text, so that a view only has to
 * print it. Each `of` builds one row from one record and keeps nothing between calls. What depends
 * on the time, such as an offer's validity or a point balance, is worked out with the caller's
 * clock and stays fixed until the row is built again. The figures at the end total or filter whole
 * lists in the same stateless way.
 */
#include "features/offers/screens/offers_loyalty_rows.h"

#include "core/utils/clock.h"

#include <QLocale>

QString shortestRealText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Only bare digits gain ".0", so 10 reads "10.0". A decimal point, an exponent as in 1e+20, or
    // the letters of nan and inf leave the text as it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

namespace {

// A figure of a reward record: whole numbers as digits, others in their shortest form, "-" for none.
QString recordFigure(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("-");
    // The stored type decides, not the value: an integer 12 prints "12", a double 12 prints
    // "12.0".
    if (value.metaType() == QMetaType::fromType<double>())
        return shortestRealText(value.toDouble());
    return value.toString();
}

// An empty string is neither invalid nor null, so it prints as nothing rather than "-".
QString recordText(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QStringLiteral("-");
}

}  // namespace

OfferRow OfferRow::of(const CouponModel& offer, const Clock& clock)
{
    OfferRow row;
    row.id = offer.id;
    row.code = offer.code;
    row.isActive = offer.isActive;
    row.usage = shortestRealText(offer.value) + enumSymbol(offer.type) + QStringLiteral(" off | ")
        + QString::number(offer.usedCount) + QLatin1Char('/')
        + (offer.maxUses ? QString::number(*offer.maxUses) : QStringLiteral("unlimited")) + QStringLiteral(" uses");
    if (offer.maxUsesPerCustomer)
        row.usage += QStringLiteral(" | ") + QString::number(*offer.maxUsesPerCustomer) + QStringLiteral(" per customer");
    // The text follows `isValid` while the row's flag copies `isActive`; they are two separate
    // reads.
    row.availability = offer.isValid(clock) ? QStringLiteral("Available") : QStringLiteral("Inactive / outside validity");
    if (offer.minOrderAmount)
        row.availability += QStringLiteral(" | Minimum spend ") + shortestRealText(*offer.minOrderAmount);
    return row;
}

RewardRecordRow RewardRecordRow::of(const QVariantMap& entry)
{
    RewardRecordRow row;
    row.id = entry.value(QStringLiteral("id")).toString();
    const QString kind = entry.value(QStringLiteral("kind")).toString();
    const QVariant reversed = entry.value(QStringLiteral("reversed"));
    // Only a real bool counts. The type check keeps a stored number 1 or text "true", which
    // `toBool` would accept, from marking the record as reversed.
    const bool isReversed = reversed.metaType() == QMetaType::fromType<bool>() && reversed.toBool();
    row.title = recordText(entry.value(QStringLiteral("kind"))) + QStringLiteral(" | ")
        + recordFigure(entry.value(QStringLiteral("points"))) + QStringLiteral(" points")
        + (isReversed ? QStringLiteral(" (reversed)") : QString());
    // Kept raw, so a missing bill leaves this empty, while the subtitle shows "-" for it.
    row.billId = entry.value(QStringLiteral("billId")).toString();
    row.subtitle = QStringLiteral("Customer: ") + recordText(entry.value(QStringLiteral("customerId")))
        + QStringLiteral("\nBill: ") + recordText(entry.value(QStringLiteral("billId")));
    const QVariant referral = entry.value(QStringLiteral("referralPoints"));
    // Presence decides, not size: a stored referral bonus of 0 still gets its part of the line.
    if (referral.isValid() && !referral.isNull())
        row.subtitle += QStringLiteral(" | Referral bonus: ") + recordFigure(referral);
    // A record without a kind is no reversal, so it stays reversible unless it is flagged as
    // reversed.
    row.reversible = kind != QLatin1String("reversal") && !isReversed;
    return row;
}

LoyaltyCustomerRow LoyaltyCustomerRow::of(const CustomerModel& customer, const std::optional<LoyaltyCustomer>& enrolment,
                                          const std::optional<LoyaltySettings>& settings, const Clock& clock)
{
    LoyaltyCustomerRow row;
    row.id = customer.id;
    row.title = customer.name + QStringLiteral(" - ") + customer.phone;
    row.enrolled = enrolment.has_value();
    // Returning here means that every later read of `enrolment` finds a value.
    if (!enrolment) {
        row.subtitle = QStringLiteral("Not enrolled in loyalty");
        return row;
    }
    row.subtitle = QString::number(enrolment->availablePoints(clock)) + QStringLiteral(" points | ")
        + QString::number(enrolment->visits) + QStringLiteral(" visits | ")
        + (settings ? settings->tierName(enrolment->lifetimeSpend) : QStringLiteral("Loading tier"))
        + QStringLiteral("\nMarketing: ")
        + (enrolment->marketingConsent ? QStringLiteral("consented") : QStringLiteral("not consented"));
    if (enrolment->referredBy)
        row.subtitle += QStringLiteral(" | Referrer: ") + *enrolment->referredBy;
    row.subtitle += QStringLiteral("\nReferral ID: ") + customer.id;
    return row;
}

namespace OffersLoyaltyFigures {

QVariantList metrics(const QList<LoyaltyCustomer>& enrolled, const Clock& clock)
{
    qint64 repeat = 0;
    qint64 outstanding = 0;
    double spend = 0;
    qint64 consent = 0;
    qint64 referred = 0;
    for (const LoyaltyCustomer& customer : enrolled) {
        // A repeat customer has at least two visits: 1 adds nothing, 2 adds one.
        repeat += customer.visits > 1 ? 1 : 0;
        outstanding += customer.availablePoints(clock);
        spend += customer.lifetimeSpend;
        consent += customer.marketingConsent ? 1 : 0;
        referred += customer.referredBy ? 1 : 0;
    }
    const auto card = [](const char* label, const QString& value) {
        return QVariantMap{{QStringLiteral("label"), QString::fromUtf8(label)}, {QStringLiteral("value"), value}};
    };
    return {card("Enrolled customers", QString::number(enrolled.size())),
            card("Repeat customers", QString::number(repeat)),
            card("Outstanding points", QString::number(outstanding)),
            card("Tracked net spend", QString::number(spend, 'f', 2)),
            card("Marketing consent", QString::number(consent)),
            card("Referred customers", QString::number(referred))};
}

QString offersLine(const QList<CouponModel>& offers, const Clock& clock)
{
    qint64 available = 0;
    qint64 uses = 0;
    for (const CouponModel& offer : offers) {
        available += offer.isValid(clock) ? 1 : 0;
        // Uses count for every offer, valid or not: two valid offers with 3 and 4 uses and an
        // expired one with 7 give 2 available and 14 uses.
        uses += offer.usedCount;
    }
    return QString::number(available) + QStringLiteral(" available offers  |  ") + QString::number(uses)
        + QStringLiteral(" total offer uses");
}

// Only the customer's text is lowered here, so `search` must already be in lower case or it
// misses. An empty search keeps everyone, and the joining blank lets "asha 98" match across name
// and phone.
QList<CustomerModel> matching(const QList<CustomerModel>& customers, const QString& search)
{
    QList<CustomerModel> kept;
    for (const CustomerModel& customer : customers)
        if ((customer.name + QLatin1Char(' ') + customer.phone).toLower().contains(search))
            kept.append(customer);
    return kept;
}

}  // namespace OffersLoyaltyFigures
