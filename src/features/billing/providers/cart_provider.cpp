/*
 * Holds the open sale as one CartState value and changes it by replacement: a method copies the
 * lines or fills a change set, then hands a whole new state to setValue. Adding a product that is
 * already in the cart raises its line instead of adding a second, so a product id stands for one
 * line, and the subtraction at checkout relies on that. A sale counter moves on beside the state
 * whenever the cart is rebuilt, emptied or checked out.
 */
#include "features/billing/providers/cart_provider.h"

#include <QHash>
#include <algorithm>

CartState CartNotifier::build(ProviderRef ref)
{
    ref.demoGeneration();
    ++m_sale;
    return CartState();
}

qint64 CartNotifier::clamp(qint64 quantity)
{
    return std::clamp(quantity, minQuantity, maxQuantity);
}

// A repeated add touches only the quantity, so the line keeps the name, price and unit it got
// first. At the limit it stays put: 9999 + 1 is cut back to 9999.
void CartNotifier::addProduct(const ProductModel& product)
{
    QList<CartItem> lines = value().items;
    for (CartItem& line : lines) {
        if (line.productId == product.id) {
            line.quantity = std::min(line.quantity + 1, maxQuantity);
            setValue(value().withItems(std::move(lines)));
            return;
        }
    }
    CartItem line;
    line.productId = product.id;
    line.name = product.name;
    line.price = product.price;
    line.quantity = 1;
    line.unit = product.unitCode();
    lines.append(line);
    setValue(value().withItems(std::move(lines)));
}

void CartNotifier::addCartItem(const CartItem& item)
{
    QList<CartItem> lines = value().items;
    for (CartItem& line : lines) {
        if (line.productId == item.productId) {
            line.quantity = clamp(line.quantity + item.quantity);
            setValue(value().withItems(std::move(lines)));
            return;
        }
    }
    lines.append(item);
    setValue(value().withItems(std::move(lines)));
}

void CartNotifier::removeItem(const QString& productId)
{
    QList<CartItem> lines = value().items;
    lines.removeIf([&](const CartItem& line) { return line.productId == productId; });
    setValue(value().withItems(std::move(lines)));
}

void CartNotifier::updateQuantity(const QString& productId, qint64 quantity)
{
    // This test has to come before clamp(), which would turn 0 into 1 and keep the line.
    // Decrementing a line of 1 arrives here as 0 and so removes it.
    if (quantity <= 0) {
        removeItem(productId);
        return;
    }
    QList<CartItem> lines = value().items;
    for (CartItem& line : lines) {
        if (line.productId == productId)
            line.quantity = clamp(quantity);
    }
    setValue(value().withItems(std::move(lines)));
}

void CartNotifier::incrementQuantity(const QString& productId)
{
    for (const CartItem& line : value().items) {
        if (line.productId == productId) {
            updateQuantity(productId, line.quantity + 1);
            return;
        }
    }
}

void CartNotifier::decrementQuantity(const QString& productId)
{
    for (const CartItem& line : value().items) {
        if (line.productId == productId) {
            updateQuantity(productId, line.quantity - 1);
            return;
        }
    }
}

void CartNotifier::clearCart()
{
    // Raised before setValue, so whoever reacts to the emptied cart already reads the new sale
    // number.
    ++m_sale;
    setValue(CartState());
}

void CartNotifier::applyCoupon(const QString& code, const QString& couponId, double discount)
{
    CartState::Changes changes;
    changes.couponCode = code;
    changes.couponDiscount = discount;
    changes.couponId = couponId;
    setValue(value().copyWith(changes));
}

void CartNotifier::removeCoupon()
{
    setValue(value().clearCoupon());
}

void CartNotifier::setCustomer(const QString& id, const QString& name)
{
    CartState::Changes changes;
    changes.customerId = id;
    changes.customerName = name;
    setValue(value().copyWith(changes));
}

void CartNotifier::clearCustomer()
{
    setValue(value().clearCustomer());
}

void CartNotifier::applyPoints(qint64 points, double discount)
{
    CartState::Changes changes;
    changes.loyaltyPoints = points;
    changes.loyaltyDiscount = discount;
    setValue(value().copyWith(changes));
}

void CartNotifier::removePoints()
{
    setValue(value().copyWith(CartState::Changes()));
}

// Subtracts what was sold from the cart as it is now, which may have grown since soldState was
// taken. With 5 in the cart and 3 sold, 2 stay; with 3 and 3 the line goes; a product missing from
// soldState loses 0 and stays whole.
void CartNotifier::completeCheckout(const CartState& soldState)
{
    QHash<QString, qint64> sold;
    for (const CartItem& line : soldState.items)
        sold.insert(line.productId, line.quantity);
    QList<CartItem> kept;
    for (const CartItem& line : value().items) {
        const qint64 remaining = line.quantity - sold.value(line.productId, 0);
        if (remaining >= 1)
            kept.append(line.copyWith(remaining));
    }
    ++m_sale;
    // Starting from a fresh state drops the coupon and points with the finished sale. The customer
    // is carried over only when lines remain.
    CartState next;
    if (!kept.isEmpty()) {
        next.customerId = value().customerId;
        next.customerName = value().customerName;
    }
    next.items = std::move(kept);
    setValue(std::move(next));
}
