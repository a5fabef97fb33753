#pragma once
#include "core/providers/provider_base.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/billing/models/guest_row.h"
#include "features/billing/services/checkout_service.h"
#include "features/billing/services/sale_tax.h"
#include "features/khata/providers/customers_provider.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "features/products/providers/products_provider.h"
#include "models/customer_model.h"
#include "models/user_model.h"

#include <QtQml/qqmlregistration.h>
#include <QUrl>
#include <optional>

class ServiceSet;
class CartNotifier;

// The payment sheet of phones and tablets: the amounts due, the guest, the payment method,
// the credit amount, the coupon, the payment link and the sheet's checkout. It works on the
// one cart; closing the sheet drops its own choices, not what it did to the cart. Its status is
// the guest list's: loading, failed, empty (no customers in the ledger) or ready.
class PaymentModalModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till page.")
    Q_PROPERTY(QString paymentMethod READ paymentMethodName NOTIFY changed)
    Q_PROPERTY(QString selectedGuestId READ selectedGuestId NOTIFY changed)
    Q_PROPERTY(QString creditAmountText READ creditAmountText WRITE setCreditAmountText NOTIFY changed)
    Q_PROPERTY(QString couponCode READ couponCode WRITE setCouponCode NOTIFY changed)
    Q_PROPERTY(QString couponError READ couponError NOTIFY changed)
    Q_PROPERTY(bool applyingCoupon READ applyingCoupon NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY changed)
    Q_PROPERTY(double amountDue READ amountDue NOTIFY changed)
    Q_PROPERTY(QString creditSplitText READ creditSplitText NOTIFY changed)
    Q_PROPERTY(QString creditLabel READ creditLabel NOTIFY changed)
    Q_PROPERTY(QString guestPhone READ guestPhone NOTIFY changed)
    Q_PROPERTY(QString soldGuestPhone READ soldGuestPhone NOTIFY changed)
    Q_PROPERTY(bool hasCoupon READ hasCoupon NOTIFY changed)
    Q_PROPERTY(QString appliedCouponCode READ appliedCouponCode NOTIFY changed)
    Q_PROPERTY(QString couponDiscountText READ couponDiscountText NOTIFY changed)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(RecordListModel* guests READ guestRows CONSTANT)
    Q_PROPERTY(int selectedGuestRow READ selectedGuestRow NOTIFY changed)
public:
    // The sheet's writes, as its buttons name them.
    static inline const QString completeAction = QStringLiteral("completeBill");
    static inline const QString couponAction = QStringLiteral("applyCoupon");
    static inline const QString emptyOrder = QStringLiteral("Order is empty");
    static inline const QString invalidCoupon = QStringLiteral("Invalid or expired coupon");
    static inline const QString selectGuestFirst = QStringLiteral("Please select a guest first");
    static inline const QString setUpiIdFirst = QStringLiteral("Please set your UPI ID in Settings first");

    // Where the sale is made: the payment sheet, or the desktop cart panel, which words and
    // colours its refusals its own way, stays quiet on an empty cart and sends low-stock alerts.
    enum class Surface { sheet, desktopPanel };

    // `checkout` is the billing module's in the app; it outlives the sheet.
    PaymentModalModel(const ServiceSet& services, CheckoutService& checkout, QObject* parent = nullptr,
                      Surface surface = Surface::sheet);
    ~PaymentModalModel() override;

    // The signed-in store profile: the payee name, the tax settings and the printing choice.
    void setProfile(std::optional<UserModel> profile);
    void setAutoPrint(bool on) { m_autoPrint = on; }
    // Where the sales print: the page's receipts; none sells without them.
    void setReceipts(std::shared_ptr<ReceiptHandOff> receipts) { m_receipts = std::move(receipts); }

    PaymentMethod paymentMethod() const { return m_method; }
    QString paymentMethodName() const;
    const std::optional<CustomerModel>& selectedGuest() const { return m_guest; }
    QString selectedGuestId() const { return m_guest ? m_guest->id : QString(); }
    QString creditAmountText() const { return m_creditAmountText; }
    // The credit field's amount, rounded to paise; 0 when it does not parse.
    double creditAmount() const;
    QString couponCode() const { return m_couponCode; }
    QString couponError() const { return m_couponError; }
    bool applyingCoupon() const { return isRunning(couponAction); }
    bool busy() const { return isRunning(completeAction); }
    bool canCreate() const;
    bool canComplete() const;
    // The cart's total, with the GST when the store charges it.
    double amountDue() const;
    std::optional<SaleTax> tax() const;
    // "₹600 paid now, ₹400 on credit" while the credit amount is above 0 and below the total.
    QString creditSplitText() const;

    // "Amount to add to Ravi's khata" while credit is chosen for a guest; empty otherwise.
    QString creditLabel() const;
    QString guestPhone() const { return m_guest ? m_guest->phone : QString(); }
    // The phone of the guest of the last completed sale, for the completion dialog's shares.
    QString soldGuestPhone() const { return m_soldGuestPhone; }
    bool hasCoupon() const;
    QString appliedCouponCode() const;
    QString couponDiscountText() const;
    QString subtotalText() const;
    QString totalText() const;
    // The selector's rows: "No guest", then the ledger's customers; none while the ledger is
    // loading, failed or empty.
    RecordListModel* guestRows() { return &m_guestRows; }
    // The chosen guest's row, -1 without one or when the ledger no longer lists it.
    int selectedGuestRow() const;

    void selectGuest(const CustomerModel& guest);
    // A customer of the ledger by id; an empty id is "No guest". An id no longer listed does
    // nothing.
    Q_INVOKABLE void selectGuestById(const QString& id);
    Q_INVOKABLE void clearGuest();
    Q_INVOKABLE void setPaymentMethod(const QString& name);
    void setPaymentMethod(PaymentMethod method);
    void setCreditAmountText(const QString& text);
    Q_INVOKABLE void fillFullAmount();
    void setCouponCode(const QString& code);
    Q_INVOKABLE void applyCoupon();
    Q_INVOKABLE void removeCoupon();
    Q_INVOKABLE void sendPaymentLink();
    Q_INVOKABLE void completeBill();

signals:
    void changed();
    void openExternally(const QUrl& url);
    void closeRequested();
    void billCompleted(const BillModel& bill);

private:
    // The credit field's text for the whole amount due: "115.50", "700".
    QString fullCreditText() const;
    void attach(const ServiceSet*) override {}
    void refillCreditAmount();
    // The guest list's rows and the status they give.
    void showGuests();
    void finishCheckout(const std::optional<BillModel>& bill, const QString& error);

    const ServiceSet& m_services;
    CartNotifier& m_cart;
    CheckoutService& m_checkout;
    std::shared_ptr<ReceiptHandOff> m_receipts;
    ProviderHandle<RoutePermissionProvider> m_billingRights;
    ProviderHandle<ProductsProvider> m_products;
    ProviderHandle<CustomersProvider> m_customers;
    Surface m_surface;
    std::optional<UserModel> m_profile;
    bool m_autoPrint = false;
    PaymentMethod m_method = PaymentMethod::cash;
    std::optional<CustomerModel> m_guest;
    RecordList<GuestRow> m_guestRows;
    QString m_soldGuestPhone;
    QString m_creditAmountText;
    QString m_couponCode;
    QString m_couponError;
};
