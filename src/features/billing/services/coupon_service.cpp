#include "features/billing/services/coupon_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/providers/stream_values.h"
#include "models/read_record.h"

namespace {

QList<CouponModel> readCoupons(const QuerySnapshot& snapshot, const Clock& clock)
{
    QList<CouponModel> coupons;
    for (const DocumentSnapshot& document : snapshot.docs()) {
        ReadResult<CouponModel> coupon = readRecord<CouponModel>(document, clock);
        if (!coupon)
            throw DatabaseError(DatabaseError::Kind::Internal, coupon.error());
        coupons.append(coupon.take());
    }
    return coupons;
}

}  // namespace

CollectionReference CouponService::coupons() const
{
    const QString basePath = m_activeStore.basePath();
    if (basePath.isEmpty())
        throw DatabaseError(DatabaseError::Kind::State, QStringLiteral("No active store selected."));
    return m_database.database().collection(basePath + QStringLiteral("/coupons"));
}

QCoro::Task<std::optional<CouponModel>> CouponService::validateCoupon(QString code, double amount) const
{
    const QuerySnapshot found =
        co_await coupons().where(FieldPath(QStringLiteral("code")), FilterOperator::IsEqualTo, code.toUpper()).get();
    if (found.docs().isEmpty())
        co_return std::nullopt;
    ReadResult<CouponModel> coupon = readRecord<CouponModel>(found.docs().first(), m_clock);
    if (!coupon)
        throw DatabaseError(DatabaseError::Kind::Internal, coupon.error());
    if (!coupon->isValid(m_clock))
        co_return std::nullopt;
    if (coupon->minOrderAmount && amount < *coupon->minOrderAmount)
        co_return std::nullopt;
    co_return coupon.take();
}

SnapshotStream<QList<CouponModel>> CouponService::couponsStream(const Query& query) const
{
    const Clock& clock = m_clock;
    return mapStream<QList<CouponModel>>(query.snapshots(),
                                         [&clock](const QuerySnapshot& snapshot) { return readCoupons(snapshot, clock); });
}

SnapshotStream<QList<CouponModel>> CouponService::activeCouponsStream() const
{
    return couponsStream(coupons().where(FieldPath(QStringLiteral("isActive")), FilterOperator::IsEqualTo, true));
}

SnapshotStream<QList<CouponModel>> CouponService::allCouponsStream() const
{
    return couponsStream(coupons().orderBy(FieldPath(QStringLiteral("createdAt")), true));
}
