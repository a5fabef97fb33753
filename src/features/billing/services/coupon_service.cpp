/*
 * Reads coupons from the active store's collection and saves offers to it or through the cloud.
 * Reads go straight to the database, either as one query for a code or as live streams mapped to
 * models. Writes first pass the mutation guard; saveOffer then branches, writing the document
 * itself in a demo and otherwise sending a payload to a cloud function whose reply must confirm
 * the save. The collection path is resolved at each call, so a stream already open stays on the
 * store it was opened for. The database, store manager and clock are held by reference and must
 * outlive the service.
 */
#include "features/billing/services/coupon_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/providers/stream_values.h"
#include "core/services/cloud_function_helper.h"
#include "domain/functions/function_contract.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "models/read_record.h"

#include <QDateTime>
#include <QTimeZone>
#include <stdexcept>

namespace {

const QString couponsRoute = QStringLiteral("/coupons");

// The offer fields in the order the save sends them.
constexpr std::array offerFields{"code", "type", "value", "minOrderAmount", "maxDiscount", "validFrom",
                                 "validUntil", "maxUses", "maxUsesPerCustomer", "isActive", "isHappyHour",
                                 "happyHourStart", "happyHourEnd"};

}  // namespace

// An empty base path would otherwise yield the top-level path "/coupons", outside any store. The
// stream methods call this directly, so they throw at once instead of returning a stream that
// carries the error.
CollectionReference CouponService::coupons() const
{
    const QString basePath = m_activeStore.basePath();
    if (basePath.isEmpty())
        throw DatabaseError(DatabaseError::Kind::State, QStringLiteral("No active store selected."));
    return m_database.database().collection(basePath + QStringLiteral("/coupons"));
}

QCoro::Task<std::optional<CouponModel>> CouponService::validateCoupon(QString code, double amount) const
{
    // Only the typed code is upper-cased, so a document whose stored code has lower-case letters
    // is not matched.
    const QuerySnapshot found =
        co_await coupons().where(FieldPath(QStringLiteral("code")), FilterOperator::IsEqualTo, code.toUpper()).get();
    if (found.docs().isEmpty())
        co_return std::nullopt;
    ReadResult<CouponModel> coupon = readRecord<CouponModel>(found.docs().first(), m_clock);
    // An unreadable document is an error, not an empty result, so the caller can tell a damaged
    // record from an unknown code.
    if (!coupon)
        throw DatabaseError(DatabaseError::Kind::Internal, coupon.error());
    if (!coupon->isValid(m_clock))
        co_return std::nullopt;
    // The minimum itself is enough: with a minimum of 500, an amount of 499.99 gives none and 500
    // passes. A coupon without a minimum skips the check.
    if (coupon->minOrderAmount && amount < *coupon->minOrderAmount)
        co_return std::nullopt;
    co_return coupon.take();
}

SnapshotStream<QList<CouponModel>> CouponService::couponsStream(const Query& query) const
{
    // The lambda captures the clock and not the service, so the mapping depends on the clock's
    // lifetime alone.
    const Clock& clock = m_clock;
    return mapStream<QList<CouponModel>>(query.snapshots(),
                                         [&clock](const QuerySnapshot& snapshot) { return readRecords<CouponModel>(snapshot, clock); });
}

SnapshotStream<QList<CouponModel>> CouponService::activeCouponsStream() const
{
    return couponsStream(coupons().where(FieldPath(QStringLiteral("isActive")), FilterOperator::IsEqualTo, true));
}

SnapshotStream<QList<CouponModel>> CouponService::allCouponsStream() const
{
    // The true asks for descending order, which puts the latest creation time first.
    return couponsStream(coupons().orderBy(FieldPath(QStringLiteral("createdAt")), true));
}

// The constructor allows a null guard for users that only read, so the writes fetch it through
// here and fail before anything is written when it is absent.
const ModuleMutationGuard& CouponService::guard() const
{
    if (!m_guard)
        throw std::logic_error("CouponService writes need the mutation guard");
    return *m_guard;
}

QString CouponService::isoUtcText(const Timestamp& moment)
{
    const qint64 micros = moment.microsecondsSinceEpoch();
    // Rounds down for moments before 1970 too, keeping extraMicros within 0 to 999. For -1
    // microsecond, plain division would give 0 ms and a remainder of -1; this gives -1 ms and 999,
    // which prints as 23:59:59.999999.
    const qint64 millis = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
    const int extraMicros = int(micros - millis * 1000);
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
    QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The padding keeps each digit in its place: 7 extra microseconds after ".000" become
    // ".000007", not ".0007".
    if (extraMicros != 0)
        text += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

QVariantMap CouponService::offerPayload(const QString& storeId, const CouponModel& coupon, bool editing)
{
    const QVariantMap document = coupon.toFirestore();
    QVariantMap offer;
    // Copies by list, so a field added to the model is not sent until it is named in offerFields.
    // A listed field the document lacks still goes out, as a null value.
    for (const char* field : offerFields)
        offer.insert(QString::fromLatin1(field), document.value(QString::fromLatin1(field)));
    const auto instant = [](const std::optional<Timestamp>& moment) {
        return moment ? QVariant(isoUtcText(*moment)) : QVariant();
    };
    // Replaces the values the loop copied for these two keys; an open-ended validity stays in the
    // payload as null.
    offer.insert(QStringLiteral("validFrom"), instant(coupon.validFrom));
    offer.insert(QStringLiteral("validUntil"), instant(coupon.validUntil));
    QVariantMap payload;
    payload.insert(QStringLiteral("storeId"), storeId);
    payload.insert(QStringLiteral("offerId"), coupon.id);
    payload.insert(QStringLiteral("editing"), editing);
    payload.insert(QStringLiteral("offer"), offer);
    return payload;
}

QCoro::Task<> CouponService::createCoupon(CouponModel coupon) const
{
    // The right is awaited before saveOffer starts, so a refusal leaves both the cloud and the
    // database untouched.
    co_await guard().requireAction(couponsRoute, PermissionAction::create);
    co_await saveOffer(std::move(coupon), false);
}

QCoro::Task<> CouponService::updateCoupon(CouponModel coupon) const
{
    co_await guard().requireAction(couponsRoute, PermissionAction::update);
    co_await saveOffer(std::move(coupon), true);
}

QCoro::Task<> CouponService::saveOffer(CouponModel coupon, bool editing) const
{
    if (!m_database.isDemo()) {
        if (!m_functions)
            throw std::logic_error("CouponService's offer saves need the functions client");
        // This branch never calls coupons(), whose check would catch a missing store, so it makes
        // its own before calling the cloud.
        const std::optional<QString> storeId = m_activeStore.storeId();
        if (!storeId || storeId->isEmpty())
            throw DatabaseError(DatabaseError::Kind::State, QStringLiteral("Select a restaurant first."));
        const QVariantMap payload = offerPayload(*storeId, coupon, editing);
        const QVariantMap reply = co_await m_functions->call(CloudFunctions::saveLoyaltyOffer, payload);
        const QVariant success = reply.value(QStringLiteral("success"));
        // The type is checked as well because toBool() would also accept a number 1 or the text
        // "true"; a reply without the field is refused too.
        if (success.metaType() != QMetaType::fromType<bool>() || !success.toBool())
            throw DatabaseError(DatabaseError::Kind::State, saveNotConfirmed);
        co_return;
    }
    const DocumentReference document = coupons().doc(coupon.id);
    // Both writes send the full toFirestore map under the coupon's own id, not the selection
    // offerPayload makes for the cloud.
    if (editing)
        co_await document.update(coupon.toFirestore());
    else
        co_await document.set(coupon.toFirestore());
}

// Needs the same right as an edit but bypasses saveOffer, so outside a demo it makes no cloud call
// and has no reply to confirm.
QCoro::Task<> CouponService::toggleActive(QString couponId, bool active) const
{
    co_await guard().requireAction(couponsRoute, PermissionAction::update);
    QVariantMap change;
    change.insert(QStringLiteral("isActive"), active);
    co_await coupons().doc(couponId).update(change);
}
