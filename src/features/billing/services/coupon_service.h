#pragma once
#include "core/data/db/query.h"
#include "core/data/db/snapshot_stream.h"
#include "models/coupon_model.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;

// The store's coupons as the till finds them: the demo database's during a demo, the cloud's
// otherwise, under the active store asked afresh at every call.
class CouponService
{
public:
    CouponService(const AppDatabase& database, const ActiveStoreManager& activeStore, const Clock& clock)
        : m_database(database), m_activeStore(activeStore), m_clock(clock) {}

    // The coupon stored under the upper-cased code when it may be used on `amount` now; none
    // for an unknown, invalid or below-minimum code. Only the first document of a code counts.
    // A failed read reaches the caller.
    QCoro::Task<std::optional<CouponModel>> validateCoupon(QString code, double amount) const;
    // The active coupons in document id order, live.
    SnapshotStream<QList<CouponModel>> activeCouponsStream() const;
    // Every coupon, newest first, live.
    SnapshotStream<QList<CouponModel>> allCouponsStream() const;

private:
    CollectionReference coupons() const;
    SnapshotStream<QList<CouponModel>> couponsStream(const Query& query) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const Clock& m_clock;
};
