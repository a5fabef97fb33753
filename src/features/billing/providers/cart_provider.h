#pragma once
#include "core/providers/provider.h"
#include "features/billing/models/cart_state.h"
#include "models/product_model.h"

#include <optional>

// The one cart of the application. Every till surface, the points panel and checkout read and
// change it; a demo's start, end or reset empties it and starts a new sale. The app context
// holds it, so it outlives the screens.
class CartNotifier : public Provider<CartState>
{
public:
    static constexpr qint64 minQuantity = 1;
    static constexpr qint64 maxQuantity = 9999;

    void addProduct(const ProductModel& product);
    void addCartItem(const CartItem& line);
    void removeItem(const QString& productId);
    void updateQuantity(const QString& productId, qint64 quantity);
    void incrementQuantity(const QString& productId);
    void decrementQuantity(const QString& productId);
    void clearCart();
    void applyCoupon(const QString& code, const QString& couponId, double discount);
    void removeCoupon();
    void setCustomer(const QString& id, const QString& name);
    void clearCustomer();
    void applyPoints(qint64 points, double discount);
    void removePoints();

    // Which sale the cart holds: a new one once it is emptied, checked out or rebuilt. The
    // checkout keeps its bill id and number for one sale.
    quint64 sale() const { return m_sale; }
    // Takes the sold quantities off the cart; lines added while the bill was saved stay.
    void completeCheckout(const CartState& soldState);

private:
    CartState build(ProviderRef ref) override;
    static qint64 clamp(qint64 quantity);

    quint64 m_sale = 0;
};
