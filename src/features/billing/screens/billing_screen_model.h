#pragma once
#include "core/providers/provider_base.h"
#include "core/services/snack_bar_messenger.h"
#include "features/auth/providers/active_store_profile_provider.h"
#include "features/billing/models/billing_card_face.h"
#include "features/billing/screens/payment_modal_model.h"
#include "features/billing/screens/pos_web_screen_model.h"
#include "features/billing/screens/till_cart.h"

#include <QPointer>
#include "core/widgets/screen_model.h"
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <memory>

class ServiceSet;

// The phone and tablet till page: the presentation for the window's width, the product side
// with the phone grid's column count, the cart as the tablet panel, the cart bar and the cart
// sheet show it, and the payment sheet, made afresh on every opening so that its choices end
// with it. Every total shown is the amount the payment sheet charges. Messages go to the
// page's snack-bar host (`messenger`).
class BillingScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarMessenger* messenger READ messenger WRITE setMessenger NOTIFY messengerChanged)
    Q_PROPERTY(PosWebScreenModel* products READ products NOTIFY ready)
    Q_PROPERTY(PaymentModalModel* payment READ payment NOTIFY paymentChanged)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY changed)
    Q_PROPERTY(QString cartCountText READ cartCountText NOTIFY changed)
    Q_PROPERTY(QString cartTotalText READ cartTotalText NOTIFY changed)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY changed)
    Q_PROPERTY(QString payAccessibleName READ payAccessibleName NOTIFY changed)
    Q_PROPERTY(bool resolved READ resolved NOTIFY changed)
    Q_PROPERTY(bool canView READ canView NOTIFY changed)
    Q_PROPERTY(QString deniedText READ deniedText CONSTANT)
    Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(bool hasCoupon READ hasCoupon NOTIFY changed)
    Q_PROPERTY(QString couponText READ couponText NOTIFY changed)
    Q_PROPERTY(QString couponButtonText READ couponButtonText NOTIFY changed)
    Q_PROPERTY(bool applyingCoupon READ applyingCoupon NOTIFY changed)
public:
    enum Presentation { Desktop, Tablet, Phone };
    Q_ENUM(Presentation)

    explicit BillingScreenModel(QObject* parent = nullptr);
    explicit BillingScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~BillingScreenModel() override;

    SnackBarMessenger* messenger() const { return m_messenger; }
    void setMessenger(SnackBarMessenger* messenger);
    PosWebScreenModel* products() const { return m_products.get(); }
    PaymentModalModel* payment() const { return m_payment.get(); }
    bool hasLines() const;
    // "CART (3 items)": the sum of the quantities.
    QString cartCountText() const;
    // What the payment sheet charges: the cart's total, with the GST when the store charges it.
    QString cartTotalText() const;
    double amountDue() const;

    Q_INVOKABLE static Presentation presentationFor(double windowWidth);
    // The phone grid's columns: 2, 3 or 4.
    int columnCount() const { return m_columns; }
    Q_INVOKABLE void cycleColumns();
    Q_INVOKABLE QSizeF phoneTileSize(double gridWidth, double textScale = 1) const;
    Q_INVOKABLE static QSizeF tabletTileSize(double productAreaWidth, double windowWidth);
    // `product` is a ProductModel value.
    Q_INVOKABLE static BillingCardFace cardFace(const QVariant& product, bool tablet);
    // The retry of the product list's error view.
    Q_INVOKABLE void reloadProducts();

    // One map per cart line: productId, name, quantity, priceText ("₹50"), priceTimesQuantity
    // ("₹50 x 2"), lineTotalText ("₹100") and the steppers' accessible names.
    QVariantList lines() const;
    // "Cart (3)" over the tablet panel, "Cart (3 items)" over the phone's sheet.
    QString panelTitle() const;
    QString sheetTitle() const;
    QString payAccessibleName() const;
    // The rights on "/billing" are known; until then the page shows only a progress indicator.
    bool resolved() const;
    bool canView() const;
    // What the page shows in place of the till without the view right.
    static QString deniedText();
    bool canUpdate() const;
    bool canDelete() const;
    bool hasCoupon() const;
    // "Apply coupon" with "Select", or "SAVE10 • -₹10" with "Remove".
    QString couponText() const;
    QString couponButtonText() const;
    bool applyingCoupon() const { return m_till && m_till->applyingCoupon(); }

    Q_INVOKABLE void increment(const QString& productId);
    // A line at 1 goes.
    Q_INVOKABLE void decrement(const QString& productId);
    Q_INVOKABLE void remove(const QString& productId);
    Q_INVOKABLE void clearCart();
    // Removes an applied coupon at once; otherwise offers the store's active coupons through
    // `couponPickerRequested`, or says why there are none.
    Q_INVOKABLE void pressCouponButton();
    Q_INVOKABLE void chooseCoupon(const QString& couponId);

    // Opens the payment sheet with the create right on the till, else says why not.
    Q_INVOKABLE void openPayment();
    Q_INVOKABLE void closePayment();

signals:
    void ready();
    void changed();
    void messengerChanged();
    void paymentChanged();
    // The picker's rows: id, code, badge ("%" or "₹") and detail ("10% off • Used 3/100").
    void couponPickerRequested(const QVariantList& coupons);
    // A sale of the sheet went through: its bill and the phone of its guest.
    void billCompleted(const BillModel& bill, const QString& guestPhone);

private:
    void attach(const ServiceSet* services) override;
    void say(const QString& text, SnackBarTone tone, int durationMs);

    const ServiceSet* m_services = nullptr;
    QPointer<SnackBarMessenger> m_messenger;
    ProviderHandle<ActiveStoreProfileProvider> m_profile;
    ProviderHandle<RoutePermissionProvider> m_billingRights;
    ProviderHandle<ProductsProvider> m_catalogue;
    std::unique_ptr<PosWebScreenModel> m_products;
    std::unique_ptr<TillCart> m_till;
    int m_columns;
    std::unique_ptr<PaymentModalModel> m_payment;
};
