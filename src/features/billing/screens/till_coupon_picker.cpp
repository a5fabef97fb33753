/*
 * Runs the coupon button as a small state machine over the active coupons, the cart and an
 * asynchronous check. A press removes the applied coupon or records the subtotal and waits for the
 * list; the offer goes out once the list has loaded or failed. A choice is looked up in the list
 * last offered, checked, and applied to the cart. Calls therefore go press, offer, choose.
 */
#include "features/billing/screens/till_coupon_picker.h"

#include "core/modules/service_set.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/screens/coupon_check.h"
#include "domain/records/record_qml.h"
#include "features/billing/services/coupon_service.h"
#include "core/providers/provider_scope.h"

#include <QCoroTask>

TillCouponPicker::TillCouponPicker(const ServiceSet& services, QObject* parent)
    : QObject(parent), m_services(services), m_cart(services.get<CartNotifier>()),
      m_activeCoupons(services.get<ProviderScope>().watch<ActiveCouponsProvider>())
{
    connect(m_activeCoupons.get(), &ProviderBase::changed, this, [this] {
        // The list can change at any time; only a press still waiting for it may open the picker,
        // so a later refresh doesn't reopen it.
        if (m_waiting && (m_activeCoupons->hasValue() || m_activeCoupons->hasError()))
            offer();
    });
}

void TillCouponPicker::press()
{
    if (m_cart.value().couponId) {
        m_cart.removeCoupon();
        return;
    }
    if (m_applying)
        return;
    // Recorded at the press, since the offer may come later: both the check and the discount use
    // this figure.
    m_offeredSubtotal = m_cart.value().subtotal();
    m_waiting = true;
    // With the list already in, no change signal need follow, so the offer is made here.
    if (m_activeCoupons->hasValue() || m_activeCoupons->hasError())
        offer();
}

void TillCouponPicker::offer()
{
    // Cleared before anything is emitted, so one press gives one offer or one message.
    m_waiting = false;
    if (m_activeCoupons->hasError()) {
        emit message(QStringLiteral("Could not load offers: ") + m_activeCoupons->errorText());
        return;
    }
    m_offered = m_activeCoupons->value();
    if (m_offered.isEmpty()) {
        emit message(noActiveCoupons);
        return;
    }
    emit pickerRequested(qmlList(m_offered));
}

void TillCouponPicker::choose(const QString& couponId)
{
    const auto chosen = std::find_if(m_offered.cbegin(), m_offered.cend(),
                                     [&](const CouponModel& coupon) { return coupon.id == couponId; });
    // An id outside the offered list is ignored, as is a second choice while one is being checked.
    if (chosen == m_offered.cend() || m_applying)
        return;
    // Set before the check starts, because its result may arrive without a wait and clears the
    // flag.
    m_applying = true;
    emit changed();
    const quint64 generation = ++m_generation;
    const double subtotal = m_offeredSubtotal;
    QCoro::connect(CouponCheck::run(m_services.get<const CouponService>(), chosen->code, subtotal), this,
                   [this, generation, subtotal](const CouponCheck& result) {
                       if (generation != m_generation)
                           return;
                       m_applying = false;
                       if (result.error)
                           emit message(QStringLiteral("Could not apply offer: ") + *result.error);
                       else if (!result.coupon)
                           emit message(couponRefused);
                       else
                           m_cart.applyCoupon(result.coupon->code, result.coupon->id,
                                              result.coupon->calculateDiscount(subtotal));
                       emit changed();
                   });
}
