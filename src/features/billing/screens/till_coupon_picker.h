#pragma once
#include "core/providers/provider_base.h"
#include "features/billing/providers/active_coupons_provider.h"

#include <QObject>
#include <QVariantList>

class ServiceSet;
class CartNotifier;

// The coupon control of a till's cart: with a coupon applied it removes it; otherwise it
// offers the store's active coupons, and applies the one chosen once it is validated again on
// the subtotal of the moment the control was pressed. The screen words the tone of its
// messages.
class TillCouponPicker : public QObject
{
    Q_OBJECT
public:
    static inline const QString noActiveCoupons = QStringLiteral("No active coupons available");
    static inline const QString couponRefused = QStringLiteral("Coupon is invalid or expired");

    explicit TillCouponPicker(const ServiceSet& services, QObject* parent = nullptr);

    bool applying() const { return m_applying; }
    void press();
    void choose(const QString& couponId);

signals:
    void changed();
    void pickerRequested(const QVariantList& coupons);
    void message(const QString& text);

private:
    void offer();

    const ServiceSet& m_services;
    CartNotifier& m_cart;
    ProviderHandle<ActiveCouponsProvider> m_activeCoupons;
    QList<CouponModel> m_offered;
    double m_offeredSubtotal = 0;
    bool m_waiting = false;
    bool m_applying = false;
    quint64 m_generation = 0;
};
