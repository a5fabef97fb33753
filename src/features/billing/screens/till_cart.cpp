/*
 * Joins the one cart, the member's rights and the coupon picker behind a single object. An edit
 * first asks for its right, then goes to the cart notifier, whose change signal comes back out as
 * this object's own, so a view that reads again on it sees the new lines. Coupon calls pass
 * straight to the picker, which works on the same cart.
 */
#include "features/billing/screens/till_cart.h"

#include "core/modules/service_set.h"
#include "features/billing/providers/cart_provider.h"
#include "core/providers/provider_scope.h"

TillCart::TillCart(const ServiceSet& services, QObject* parent)
    : QObject(parent), m_cart(services.get<CartNotifier>()),
      m_rights(services.get<ProviderScope>().watch<RoutePermissionProvider>(QStringLiteral("/billing"))), m_coupons(services)
{
    connect(&m_cart, &ProviderBase::changed, this, &TillCart::changed);
    // A change of rights alters no line, yet views must read canUpdate and canDelete again.
    connect(m_rights.get(), &ProviderBase::changed, this, &TillCart::changed);
    connect(&m_coupons, &TillCouponPicker::changed, this, &TillCart::changed);
    connect(&m_coupons, &TillCouponPicker::pickerRequested, this, &TillCart::couponPickerRequested);
    connect(&m_coupons, &TillCouponPicker::message, this, &TillCart::message);
}

const CartState& TillCart::state() const
{
    return m_cart.value();
}

bool TillCart::canUpdate() const
{
    return m_rights->value().canUpdate;
}

bool TillCart::canDelete() const
{
    return m_rights->value().canDelete;
}

bool TillCart::hasCoupon() const
{
    return m_cart.value().couponId.has_value();
}

void TillCart::increment(const QString& productId)
{
    // Without the right the call does nothing and sends no message.
    if (canUpdate())
        m_cart.incrementQuantity(productId);
}

void TillCart::decrement(const QString& productId)
{
    if (canUpdate())
        m_cart.decrementQuantity(productId);
}

void TillCart::remove(const QString& productId)
{
    if (canDelete())
        m_cart.removeItem(productId);
}

void TillCart::clear()
{
    if (canDelete())
        m_cart.clearCart();
}

void TillCart::pressCouponButton()
{
    m_coupons.press();
}

void TillCart::chooseCoupon(const QString& couponId)
{
    m_coupons.choose(couponId);
}
