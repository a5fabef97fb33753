/*
 * Backs the dialog that creates or edits an offer. `openFor` finds the stored offer and `openWith`
 * loads it into `m_input`, with its validity dates in `m_from` and `m_until`, which the pick and
 * clear methods then change. The QML `save` packs the typed texts into `OfferEntries`, the other
 * `save` adds the dates, and the static `draft` checks it all and builds the offer. Whether
 * `m_input` is set decides between update and create, so the form must be opened for the right
 * offer before saving.
 */
#include "features/offers/screens/offer_form_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/identifiers.h"
#include "features/billing/providers/all_coupons_provider.h"
#include "features/billing/services/coupon_service.h"
#include "features/offers/screens/offers_loyalty_rows.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace {

// The real-number reader: empty gives none; else a finite number of at least 0.
bool readReal(const QString& text, const char* key, std::optional<double>* read, QString* error)
{
    const QString trimmed = text.trimmed();
    // Succeeds without writing `*read`, so the caller must pass an optional that is still empty
    // for a blank field to mean no value.
    if (trimmed.isEmpty())
        return true;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // The finite check catches "nan", which `value < 0` would let through because comparisons with
    // NaN are false.
    if (!ok || !std::isfinite(value) || value < 0) {
        *error = QStringLiteral("Invalid ") + QLatin1String(key) + QLatin1Char('.');
        return false;
    }
    *read = value;
    return true;
}

// The whole-number reader: empty gives none; else a whole number above 0.
bool readWhole(const QString& text, const char* key, std::optional<qint64>* read, QString* error)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Zero is refused, so a limit is left unset by clearing the field, not by typing 0.
    if (!ok || value <= 0) {
        *error = QLatin1String(key) + QStringLiteral(" must be a positive whole number.");
        return false;
    }
    *read = value;
    return true;
}

// Checks only that the text is a whole number; `draft` checks the range, and only when happy hour
// is on.
std::optional<qint64> hourOf(const QString& text)
{
    bool ok = false;
    const qint64 hour = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(hour) : std::nullopt;
}

// Dereferences `moment` unchecked, so callers must test it first, as `fromText` and `untilText`
// do.
QString dayText(const std::optional<Timestamp>& moment)
{
    return moment->toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Holds its own copy of the offer while the service call is awaited.
QCoro::Task<> storedOffer(const CouponService* offers, CouponModel offer, bool editing)
{
    if (editing)
        co_await offers->updateCoupon(std::move(offer));
    else
        co_await offers->createCoupon(std::move(offer));
}

}  // namespace

OfferFormModel::OfferFormModel(QObject* parent) : OffersFormModel(parent) {}

OfferFormModel::OfferFormModel(const ServiceSet& services, QObject* parent) : OfferFormModel(parent)
{
    attachTo(&services);
}

void OfferFormModel::openFor(const QString& offerId)
{
    std::optional<CouponModel> offer;
    if (!offerId.isEmpty() && services()) {
        const ProviderHandle<AllCouponsProvider> all = services()->get<ProviderScope>().watch<AllCouponsProvider>();
        for (const CouponModel& stored : all->value())
            if (stored.id == offerId)
                offer = stored;
    }
    // An id that matches no stored offer arrives here empty, so the dialog opens as a new offer,
    // not with an error.
    openWith(std::move(offer));
}

void OfferFormModel::openWith(std::optional<CouponModel> offer)
{
    m_input = std::move(offer);
    // Read after `m_input` is replaced, so the dates belong to the new offer and edits left from
    // an earlier opening are dropped.
    m_from = m_input ? m_input->validFrom : std::nullopt;
    m_until = m_input ? m_input->validUntil : std::nullopt;
    setFormError({});
    emit formChanged();
    // The date properties notify through their own signal, so `formChanged` alone would leave the
    // old dates on screen.
    emit datesChanged();
}

QVariantMap OfferFormModel::startTexts() const
{
    const auto real = [](const std::optional<double>& value) { return value ? shortestRealText(*value) : QString(); };
    const auto whole = [](const std::optional<qint64>& value) { return value ? QString::number(*value) : QString(); };
    QVariantMap texts;
    texts.insert(QStringLiteral("code"), m_input ? m_input->code : QString());
    texts.insert(QStringLiteral("value"), m_input ? shortestRealText(m_input->value) : QString());
    texts.insert(QStringLiteral("minOrderAmount"), real(m_input ? m_input->minOrderAmount : std::nullopt));
    texts.insert(QStringLiteral("maxDiscount"), real(m_input ? m_input->maxDiscount : std::nullopt));
    texts.insert(QStringLiteral("maxUses"), whole(m_input ? m_input->maxUses : std::nullopt));
    texts.insert(QStringLiteral("maxUsesPerCustomer"), whole(m_input ? m_input->maxUsesPerCustomer : std::nullopt));
    // Unset hours show as 16 and 18 even for an offer without happy hour; they reach the saved
    // offer only if happy hour is switched on.
    texts.insert(QStringLiteral("happyHourStart"),
                 m_input && m_input->happyHourStart ? QString::number(*m_input->happyHourStart) : QStringLiteral("16"));
    texts.insert(QStringLiteral("happyHourEnd"),
                 m_input && m_input->happyHourEnd ? QString::number(*m_input->happyHourEnd) : QStringLiteral("18"));
    return texts;
}

QString OfferFormModel::fromText() const
{
    return m_from ? QStringLiteral("From: ") + dayText(m_from) : QStringLiteral("Valid from: any time");
}

QString OfferFormModel::untilText() const
{
    return m_until ? QStringLiteral("Until: ") + dayText(m_until) : QStringLiteral("Valid until: no expiry");
}

QDate OfferFormModel::fromDay() const
{
    return m_from ? m_from->toDateTime().date() : QDate::currentDate();
}

QDate OfferFormModel::untilDay() const
{
    return m_until ? m_until->toDateTime().date() : QDate::currentDate();
}

void OfferFormModel::pickFrom(const QDate& day)
{
    // An invalid day leaves the present date as it was; only `clearFrom` removes it.
    if (!day.isValid())
        return;
    // `startOfDay` gives the first moment that exists that day, which matters in zones where a
    // clock change skips midnight.
    m_from = Timestamp::fromDateTime(day.startOfDay());
    emit datesChanged();
}

void OfferFormModel::pickUntil(const QDate& day)
{
    if (!day.isValid())
        return;
    // Ending at the last millisecond makes the chosen day count in full and lets a one-day offer
    // pass: 2025-03-07 picked for both runs from 00:00 to 23:59:59.999, so the end is not before
    // the start.
    m_until = Timestamp::fromDateTime(QDateTime(day, QTime(23, 59, 59, 999)));
    emit datesChanged();
}

void OfferFormModel::clearFrom()
{
    m_from.reset();
    emit datesChanged();
}

void OfferFormModel::clearUntil()
{
    m_until.reset();
    emit datesChanged();
}

// Static, with the edited offer and the clock passed in, so the result does not depend on the
// form's state. On failure `offer` is empty and `error` holds the message.
OfferDraft OfferFormModel::draft(const OfferEntries& entries, const std::optional<CouponModel>& input, const Clock& clock)
{
    OfferDraft result;
    const QString code = entries.code.trimmed().toUpper();
    std::optional<double> value;
    // Read before the code is checked, so "abc" or "-5" as the value gives "Invalid value." even
    // when the code is wrong too. A blank or 0 gets past this and meets `badValue` below.
    if (!readReal(entries.value, "value", &value, &result.error))
        return result;
    static const QRegularExpression codeForm(QStringLiteral("^[A-Z0-9_-]{2,40}$"));
    // The code was trimmed and upper-cased first, so " save-10 " is accepted and stored as
    // "SAVE-10".
    if (!codeForm.match(code).hasMatch())
        return {std::nullopt, badCode};
    // The cap applies to percentages alone: 150 is refused as a percentage but accepted as a flat
    // discount.
    if (!value || *value <= 0 || (entries.type == CouponType::percentage && *value > 100))
        return {std::nullopt, badValue};
    if (entries.from && entries.until && *entries.until < *entries.from)
        return {std::nullopt, badDates};
    const std::optional<qint64> start = hourOf(entries.happyHourStart);
    const std::optional<qint64> end = hourOf(entries.happyHourEnd);
    // Only equal hours are refused, not a start later than the end, so 22 to 2 passes. With happy
    // hour off, unreadable hours are ignored.
    if (entries.happyHour
        && (!start || !end || *start < 0 || *start > 23 || *end < 0 || *end > 23 || *start == *end))
        return {std::nullopt, badHours};
    CouponModel offer;
    offer.id = input ? input->id : generateSafeId(QStringLiteral("coupon"), clock);
    // Each reader writes its message straight into `result.error`, and `result.offer` is still
    // empty, so returning `result` reports the first failure.
    if (!readReal(entries.minOrderAmount, "minOrderAmount", &offer.minOrderAmount, &result.error)
        || !readReal(entries.maxDiscount, "maxDiscount", &offer.maxDiscount, &result.error)
        || !readWhole(entries.maxUses, "maxUses", &offer.maxUses, &result.error)
        || !readWhole(entries.maxUsesPerCustomer, "maxUsesPerCustomer", &offer.maxUsesPerCustomer, &result.error))
        return result;
    offer.code = code;
    offer.type = entries.type;
    offer.value = *value;
    offer.validFrom = entries.from;
    offer.validUntil = entries.until;
    // The offer is built afresh, so whatever must survive an edit has to be copied from `input`,
    // as the id, use count and creation time are.
    offer.usedCount = input ? input->usedCount : 0;
    offer.isActive = entries.active;
    offer.isHappyHour = entries.happyHour;
    // Without happy hour the hours stay unset, so switching it off in an edit drops the hours
    // stored before.
    if (entries.happyHour) {
        offer.happyHourStart = start;
        offer.happyHourEnd = end;
    }
    offer.createdAt = input ? input->createdAt : clock.now();
    result.offer = std::move(offer);
    return result;
}

void OfferFormModel::save(OfferEntries entries)
{
    if (!services() || saving())
        return;
    // The dates come from the pickers' state and replace whatever the caller put in `entries`.
    entries.from = m_from;
    entries.until = m_until;
    setFormError({});
    OfferDraft made = draft(entries, m_input, services()->get<Clock>());
    if (!made.offer) {
        setFormError(made.error);
        return;
    }
    const CouponService* offers = &services()->get<const CouponService>();
    const bool editing = m_input.has_value();
    // The offer and the `editing` flag are captured by value, so reopening the form for another
    // offer does not change what this save sends.
    const CouponModel offer = *made.offer;
    saveThrough(saveAction, [=] { return storedOffer(offers, offer, editing); }, [this] { emit saved(); });
}

void OfferFormModel::save(const QVariantMap& texts, int typeIndex, bool active, bool happyHour)
{
    OfferEntries entries;
    // A missing key reads as an empty text, which `draft` treats like a blank field.
    const auto text = [&](const char* key) { return texts.value(QLatin1String(key)).toString(); };
    entries.code = text("code");
    entries.value = text("value");
    entries.minOrderAmount = text("minOrderAmount");
    entries.maxDiscount = text("maxDiscount");
    entries.maxUses = text("maxUses");
    entries.maxUsesPerCustomer = text("maxUsesPerCustomer");
    entries.happyHourStart = text("happyHourStart");
    entries.happyHourEnd = text("happyHourEnd");
    // Index 1 means flat and each other index falls back to percentage; this must stay in step
    // with `typeIndex`, which gives QML the enum's integer value.
    entries.type = typeIndex == 1 ? CouponType::flat : CouponType::percentage;
    entries.active = active;
    entries.happyHour = happyHour;
    save(std::move(entries));
}
