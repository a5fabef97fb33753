#pragma once
#include "core/providers/provider_base.h"
#include "features/billing/screens/till_coupon_picker.h"
#include "features/permissions/providers/route_permission_provider.h"

#include <QObject>
#include <QVariantList>

class ServiceSet;
class CartNotifier;
struct CartState;

// The cart of every till surface (the desktop panel, the tablet panel and the phone's sheet):
// the one cart's lines, changed as the member's rights on "/billing" allow (update for the
// steppers, delete for removing and emptying), and the coupon control. The surfaces word and
// lay it out their own way.
class TillCart : public QObject
{
    Q_OBJECT
public:
    explicit TillCart(const ServiceSet& services, QObject* parent = nullptr);

    const CartState& state() const;
    bool canUpdate() const;
    bool canDelete() const;
    bool hasCoupon() const;
    bool applyingCoupon() const { return m_coupons.applying(); }

    void increment(const QString& productId);
    // A line at 1 goes.
    void decrement(const QString& productId);
    void remove(const QString& productId);
    void clear();
    // With a coupon applied it removes it; otherwise it offers the active coupons through
    // `couponPickerRequested`, or says why there are none.
    void pressCouponButton();
    // The picker's choice: validated again on the subtotal of the moment the button was pressed.
    void chooseCoupon(const QString& couponId);

signals:
    void changed();
    void couponPickerRequested(const QVariantList& coupons);
    void message(const QString& text);

private:
    CartNotifier& m_cart;
    ProviderHandle<RoutePermissionProvider> m_rights;
    TillCouponPicker m_coupons;
};
