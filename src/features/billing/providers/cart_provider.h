#pragma once
#include "core/providers/provider.h"
#include "features/billing/models/cart_state.h"
#include "models/product_model.h"

#include <optional>

class Clock;

// The one cart of the application. Every till surface, the points panel and checkout read and
// change it; a demo's start, end or reset empties it and drops the checkout id. The app
// context holds it, so it outlives the screens.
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

    // The bill id of the sale in progress: made on first read, kept through failed checkouts
    // and every change, so a retry writes the same bill.
    QString checkoutBillId();
    bool hasCheckoutBillId() const { return m_checkout.has_value(); }
    // The number taken for that bill, kept with its id so a retry never renumbers a bill an
    // earlier attempt may already have written. Kept only while `billId` is still the sale's.
    std::optional<qint64> checkoutBillNumber() const;
    void keepCheckoutBillNumber(const QString& billId, qint64 billNumber);
    // One checkout of the cart at a time, whichever surface started it: false while one runs.
    bool beginCheckout();
    void endCheckout() { m_checkoutRunning = false; }
    // Takes the sold quantities off the cart; lines added while the bill was saved stay.
    void completeCheckout(const CartState& soldState);

private:
    CartState build(ProviderRef ref) override;
    static qint64 clamp(qint64 quantity);

    struct PendingCheckout
    {
        QString billId;
        std::optional<qint64> billNumber;
    };

    const Clock* m_clock = nullptr;
    std::optional<PendingCheckout> m_checkout;
    bool m_checkoutRunning = false;
};
