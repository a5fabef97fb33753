#pragma once
#include "core/providers/provider_base.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/billing/models/guest_row.h"
#include "features/billing/models/pos_payment_button_face.h"
#include "features/khata/providers/customers_provider.h"
#include "features/billing/screens/payment_modal_model.h"
#include "features/billing/screens/till_cart.h"
#include "core/services/snack_bar_messenger.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>

class ServiceSet;

// The desktop till's cart panel: the lines with their steppers as the member's rights allow,
// the summary and the coupon button with its picker. The guest, the payment method, the credit
// amount, the payment link and the checkout are the sale's (`sale`), the same the payment
// sheet uses; like the sheet, the panel starts each sale with no guest and cash. Its status
// is the guest list's: loading, failed or ready. The panel's own messages stay 4 seconds on
// the default colours; the checkout's carry their tone and time.
class WebCartSectionModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till page.")
    Q_PROPERTY(PaymentModalModel* sale READ sale CONSTANT)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QVariantMap linePictures READ linePictures NOTIFY changed)
    Q_PROPERTY(QString itemCountText READ itemCountText NOTIFY changed)
    Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY changed)
    Q_PROPERTY(bool showsTax READ showsTax NOTIFY changed)
    Q_PROPERTY(QString taxLabel READ taxLabel NOTIFY changed)
    Q_PROPERTY(QString taxText READ taxText NOTIFY changed)
    Q_PROPERTY(QString couponLabel READ couponLabel NOTIFY changed)
    Q_PROPERTY(QString couponValueText READ couponValueText NOTIFY changed)
    Q_PROPERTY(bool hasCoupon READ hasCoupon NOTIFY changed)
    Q_PROPERTY(bool applyingCoupon READ applyingCoupon NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(bool canCheckout READ canCheckout NOTIFY changed)
    Q_PROPERTY(RecordListModel* guestOffers READ guestOfferRows CONSTANT)
    Q_PROPERTY(bool hasGuest READ hasGuest NOTIFY changed)
    Q_PROPERTY(QString guestFieldText READ guestFieldText NOTIFY changed)
    Q_PROPERTY(QString guestSummary READ guestSummary NOTIFY changed)
    Q_PROPERTY(QString guestDueText READ guestDueText NOTIFY changed)
    Q_PROPERTY(bool needsCreditGuest READ needsCreditGuest NOTIFY changed)
    Q_PROPERTY(QString creditLabel READ creditLabel NOTIFY changed)
public:
    static inline const QString noActiveCoupons = TillCouponPicker::noActiveCoupons;
    static inline const QString couponRefused = TillCouponPicker::couponRefused;

    // `checkout` is the billing module's in the app; it outlives the panel.
    WebCartSectionModel(const ServiceSet& services, CheckoutService& checkout, QObject* parent = nullptr);

    PaymentModalModel* sale() { return &m_sale; }
    QVariantList lines() const;
    // Product id → the picture of its lines: the product's image when a web-safe image shows
    // it. Lines of other products (combos among them) are not listed and show the logo.
    QVariantMap linePictures() const;
    // "3 Items": the sum of the quantities.
    QString itemCountText() const;
    bool canUpdate() const;
    bool canDelete() const;
    QString subtotalText() const;
    // The GST row while the store charges it: "Tax (GST 3%)" for a rate of 2.5.
    bool showsTax() const;
    QString taxLabel() const;
    QString taxText() const;
    bool hasCoupon() const;
    // "Apply Coupon", or "Coupon (SAVE10)" with "-₹10" beside it.
    QString couponLabel() const;
    QString couponValueText() const;
    bool applyingCoupon() const { return m_till.applyingCoupon(); }
    QString totalText() const;
    bool canCheckout() const;
    bool hasGuest() const { return m_sale.selectedGuest().has_value(); }
    // "Ravi (98765 43210)" in the field, "Ravi • 98765 43210" in the box below it.
    QString guestFieldText() const;
    QString guestSummary() const;
    // "Due: ₹250" while the guest owes something, from the ledger's live balance.
    QString guestDueText() const;
    // The customers the typed search offers, in the list's order: the lower-cased text in the
    // lower-cased name, or in the phone; none for an empty search. They follow the ledger.
    RecordListModel* guestOfferRows() { return &m_guestOffers; }
    Q_INVOKABLE void searchGuests(const QString& text);
    Q_INVOKABLE void pickGuest(const QString& customerId);
    Q_INVOKABLE void clearGuest();
    // Credit chosen without a guest: the warning instead of the amount field.
    bool needsCreditGuest() const;
    // "Amount to add to Ravi's khata" with credit chosen and a guest selected; empty otherwise.
    QString creditLabel() const;
    // An amount as the panel writes it, for the lines.
    Q_INVOKABLE static QString currency(double amount);
    // The tile of the payment method of that name ("cash", "upi", "udhar").
    Q_INVOKABLE static PosPaymentButtonFace methodButton(const QString& method);
    // A coupon row of the picker: "%" or "₹", and "10% off • Used 3/100".
    Q_INVOKABLE static QString couponBadge(const QVariant& coupon);
    Q_INVOKABLE static QString couponDetail(const QVariant& coupon);

    Q_INVOKABLE void increment(const QString& productId);
    Q_INVOKABLE void decrement(const QString& productId);
    Q_INVOKABLE void remove(const QString& productId);
    // With a coupon applied it removes it; otherwise it offers the active coupons through
    // `couponPickerRequested`, or says why there are none.
    Q_INVOKABLE void pressCouponButton();
    // The picker's choice: validated again on the subtotal of the moment the button was pressed.
    Q_INVOKABLE void chooseCoupon(const QString& couponId);
    Q_INVOKABLE void checkout();

signals:
    void changed();
    void couponPickerRequested(const QVariantList& coupons);
    // A saved sale, with the phone of the guest chosen for it (empty without one).
    void billCompleted(const BillModel& bill, const QString& guestPhone);

private:
    void attach(const ServiceSet*) override {}
    // The guest list's status, and the offers of the search.
    void followGuests();

    TillCart m_till;
    PaymentModalModel m_sale;
    ProviderHandle<ProductsProvider> m_products;
    ProviderHandle<CustomersProvider> m_customers;
    void showGuestOffers();

    QString m_guestSearch;
    RecordList<GuestRow> m_guestOffers;
};
