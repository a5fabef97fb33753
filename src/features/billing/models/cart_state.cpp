/*
 * Computes the cart's sums and builds its next states. withItems starts from an empty state and
 * carries over only the guest, while copyWith and clearCustomer start from a full copy and change
 * single fields.
 */
#include "features/billing/models/cart_state.h"

#include "domain/records/sale_lines.h"

#include <algorithm>

double CartState::subtotal() const
{
    return linesSubtotal(items);
}

double CartState::total() const
{
    // With a subtotal of 100, a coupon of 80 and 50 off for loyalty, the sum is -30 and the total
    // becomes 0.
    return std::max(0.0, subtotal() - couponDiscount - loyaltyDiscount);
}

qint64 CartState::itemCount() const
{
    qint64 count = 0;
    for (const CartItem& line : items)
        count += line.quantity;
    return count;
}

CartState CartState::withItems(QList<CartItem> lines) const
{
    CartState next;
    next.items = std::move(lines);
    next.customerId = customerId;
    next.customerName = customerName;
    return next;
}

CartState CartState::copyWith(const Changes& changes) const
{
    CartState next = *this;
    if (changes.couponCode)
        next.couponCode = changes.couponCode;
    if (changes.couponDiscount)
        next.couponDiscount = *changes.couponDiscount;
    if (changes.couponId)
        next.couponId = changes.couponId;
    if (changes.customerId)
        next.customerId = changes.customerId;
    if (changes.customerName)
        next.customerName = changes.customerName;
    // These two are plain values, not optionals, so a call that leaves them out sets both to 0,
    // even when it only changes the coupon.
    next.loyaltyPoints = changes.loyaltyPoints;
    next.loyaltyDiscount = changes.loyaltyDiscount;
    return next;
}

CartState CartState::clearCoupon() const
{
    // Going through withItems drops the loyalty points and their discount along with the coupon;
    // the lines and the guest stay.
    return withItems(items);
}

CartState CartState::clearCustomer() const
{
    CartState next = *this;
    next.customerId.reset();
    next.customerName.reset();
    next.loyaltyPoints = 0;
    next.loyaltyDiscount = 0;
    return next;
}
