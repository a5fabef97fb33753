#pragma once
#include "core/data/db/query.h"
#include "core/data/db/snapshot_stream.h"
#include "domain/records/coupon_model.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class CloudFunctionHelper;
class ModuleMutationGuard;

// The store's coupons and offers: the demo database's during a demo, the cloud's otherwise,
// under the active store asked afresh at every call. The offer writes need the guard.
class CouponService
{
public:
    // The guard and the functions client serve the offer writes only.
    CouponService(const AppDatabase& database, const ActiveStoreManager& activeStore, const Clock& clock,
                  const ModuleMutationGuard* guard = nullptr, const CloudFunctionHelper* functions = nullptr)
        : m_database(database), m_activeStore(activeStore), m_clock(clock), m_guard(guard), m_functions(functions) {}

    static inline const QString saveNotConfirmed = QStringLiteral("The server did not confirm the offer save.");

    // The coupon stored under the upper-cased code when it may be used on `amount` now; none
    // for an unknown, invalid or below-minimum code. Only the first document of a code counts.
    // A failed read reaches the caller.
    QCoro::Task<std::optional<CouponModel>> validateCoupon(QString code, double amount) const;
    // The active coupons in document id order, live.
    SnapshotStream<QList<CouponModel>> activeCouponsStream() const;
    // Every coupon, newest first, live.
    SnapshotStream<QList<CouponModel>> allCouponsStream() const;

    // Offers of the offers screen: the create right on "/coupons" for a new one, the update
    // right for an edit. Live, the cloud's "saveLoyaltyOffer" saves it under a code no other
    // offer of the store holds; during a demo the document is written straight to the demo
    // database.
    QCoro::Task<> createCoupon(CouponModel coupon) const;
    QCoro::Task<> updateCoupon(CouponModel coupon) const;
    // The single field "isActive", written directly to the database in use.
    QCoro::Task<> toggleActive(QString couponId, bool active) const;

    // What the cloud's offer save is sent: the store, the offer's id, whether it is an edit and
    // the offer without its creation time and use count, its validity instants as UTC text.
    static QVariantMap offerPayload(const QString& storeId, const CouponModel& coupon, bool editing);
    // "2025-03-07T10:15:00.000Z", with three more digits when the microseconds are not zero.
    static QString isoUtcText(const Timestamp& moment);

private:
    QCoro::Task<> saveOffer(CouponModel coupon, bool editing) const;
    const ModuleMutationGuard& guard() const;
    CollectionReference coupons() const;
    SnapshotStream<QList<CouponModel>> couponsStream(const Query& query) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const Clock& m_clock;
    const ModuleMutationGuard* m_guard;
    const CloudFunctionHelper* m_functions;
};
