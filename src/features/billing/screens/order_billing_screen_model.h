#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/shell_overlay.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/providers/active_store_profile_provider.h"
#include "features/billing/providers/all_coupons_provider.h"
#include "features/billing/services/sale_tax.h"
#include "features/products/providers/products_provider.h"
#include "features/billing/screens/order_bill_rows.h"
#include "features/khata/providers/customers_provider.h"
#include "features/orders/providers/order_providers.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "domain/records/bill_model.h"
#include "domain/records/coupon_model.h"
#include "domain/records/payment_method.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

struct CouponCheck;
class Clock;
class OrderService;

// "/orders/:id/bill": one live order turned into a numbered bill, with a coupon, a service
// charge, a customer, loyalty points and the payment method. The bill is made by the billing
// service, which makes one bill per order; then the order is completed and its table freed.
// The generation goes on when the page is left; what the page shows of it (the snack bars, the
// receipt and the dialog) only while it is shown. The status is the order's: Empty while it
// does not exist.
class OrderBillingScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY argumentsChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString orderNumberText READ orderNumberText NOTIFY changed)
    Q_PROPERTY(QString typeText READ typeText NOTIFY changed)
    Q_PROPERTY(QString tableName READ tableName NOTIFY changed)
    Q_PROPERTY(QString waiterName READ waiterName NOTIFY changed)
    Q_PROPERTY(QString lineCountText READ lineCountText NOTIFY changed)
    Q_PROPERTY(RecordListModel* lines READ lines CONSTANT)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY changed)
    Q_PROPERTY(RecordListModel* coupons READ coupons CONSTANT)
    Q_PROPERTY(bool couponsLoading READ couponsLoading NOTIFY changed)
    Q_PROPERTY(QString couponsError READ couponsError NOTIFY changed)
    Q_PROPERTY(int couponRow READ couponRow NOTIFY changed)
    Q_PROPERTY(bool validatingCoupon READ validatingCoupon NOTIFY changed)
    Q_PROPERTY(int serviceChargePercent READ serviceChargePercent WRITE setServiceChargePercent NOTIFY changed)
    Q_PROPERTY(QString paymentMethod READ paymentMethodName NOTIFY changed)
    Q_PROPERTY(RecordListModel* customers READ customers CONSTANT)
    Q_PROPERTY(bool customersLoading READ customersLoading NOTIFY changed)
    Q_PROPERTY(QString customersError READ customersError NOTIFY changed)
    Q_PROPERTY(int customerRow READ customerRow NOTIFY changed)
    Q_PROPERTY(QString customerId READ customerIdText NOTIFY changed)
    Q_PROPERTY(bool redemptionAllowed READ redemptionAllowed NOTIFY changed)
    Q_PROPERTY(double subtotal READ subtotal NOTIFY changed)
    Q_PROPERTY(double couponDiscount READ couponDiscount NOTIFY changed)
    Q_PROPERTY(qint64 redeemedPoints READ redeemedPoints NOTIFY changed)
    Q_PROPERTY(double loyaltyDiscount READ loyaltyDiscount NOTIFY changed)
    Q_PROPERTY(RecordListModel* summary READ summary CONSTANT)
    Q_PROPERTY(bool processing READ processing NOTIFY changed)
    Q_PROPERTY(bool canGenerate READ canGenerate NOTIFY changed)
    Q_PROPERTY(QString generateLabel READ generateLabel NOTIFY changed)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(SnackBarMessenger* shellMessenger READ shellMessenger CONSTANT)
public:
    // How completing the order ended after its bill was saved.
    enum class Completion { confirmed, queued, unconfirmed };
    Q_ENUM(Completion)

    static inline const QString generateAction = QStringLiteral("generateBill");
    static constexpr std::chrono::milliseconds saveLimit{20000};
    static inline const QString saveTimedOut =
        QStringLiteral("Bill save timed out. Please check internet and try again.");
    static inline const QString creditWithPoints =
        QStringLiteral("Remove loyalty points before choosing credit payment.");
    static inline const QString couponRefused = QStringLiteral("Coupon is invalid or expired");
    static inline const QString completionUnconfirmed = QStringLiteral(
        "Bill saved, but order/table completion could not be confirmed. Check the order and table status before "
        "retrying.");
    static inline const QString completionDialog =
        QStringLiteral("qrc:/qt/qml/features/billing/screens/OrderBillCompleteDialog.qml");
    static inline const QString completionQueued =
        QStringLiteral("Bill saved. Order/table completion is queued on this device and will sync when connected.");

    explicit OrderBillingScreenModel(QObject* parent = nullptr);
    OrderBillingScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~OrderBillingScreenModel() override;

    QString orderId() const { return m_orderId; }
    void setOrderId(const QString& id);

    const std::optional<OrderModel>& order() const { return m_order; }
    // "Generate Bill" until the order is there, then "Bill — Order #12".
    QString title() const;
    QString orderNumberText() const;
    // The type's emoji and label.
    QString typeText() const;
    QString tableName() const;
    QString waiterName() const;
    // The number of lines, not of quantities, and " items".
    QString lineCountText() const;
    RecordListModel* lines() { return &m_lines; }
    const QList<OrderBillLine>& shownLines() const { return m_lines.records(); }
    QString subtotalText() const;

    // "None", then each active coupon as "CODE · 10%" or "CODE · ₹100".
    RecordListModel* coupons() { return &m_coupons; }
    const QList<OrderBillChoice>& couponChoices() const { return m_coupons.records(); }
    bool couponsLoading() const;
    // "Could not load coupons" after a failed read; empty otherwise.
    QString couponsError() const;
    // The applied coupon's row; -1 without one or when it is no longer listed.
    int couponRow() const;
    bool validatingCoupon() const { return m_validatingCoupon; }
    const std::optional<CouponModel>& appliedCoupon() const { return m_coupon; }
    // An empty id chooses "None".
    Q_INVOKABLE void chooseCoupon(const QString& couponId);

    int serviceChargePercent() const { return m_serviceChargePercent; }
    void setServiceChargePercent(int percent);

    PaymentMethod paymentMethod() const { return m_paymentMethod; }
    QString paymentMethodName() const;
    Q_INVOKABLE void setPaymentMethod(const QString& name);

    // "Walk-in / no customer", then each customer as "Name - phone".
    RecordListModel* customers() { return &m_customers; }
    const QList<OrderBillChoice>& customerChoices() const { return m_customers.records(); }
    bool customersLoading() const;
    QString customersError() const;
    int customerRow() const;
    const std::optional<QString>& customerId() const { return m_customerId; }
    QString customerIdText() const { return m_customerId.value_or(QString()); }
    const std::optional<QString>& customerName() const { return m_customerName; }
    // An empty id is the walk-in guest.
    Q_INVOKABLE void chooseCustomer(const QString& customerId);

    // The loyalty panel: no redemption on credit.
    bool redemptionAllowed() const { return m_paymentMethod != PaymentMethod::udhar; }
    Q_INVOKABLE void applyPoints(qint64 points, double discount);
    Q_INVOKABLE void removePoints();

    double subtotal() const;
    double couponDiscount() const { return m_couponDiscount; }
    qint64 redeemedPoints() const { return m_redeemedPoints; }
    double loyaltyDiscount() const { return m_loyaltyDiscount; }
    double serviceCharge() const;
    // The store's GST on the bill before tax, as the till charges it; none while it is off.
    std::optional<SaleTax> tax() const;
    // Subtotal less both discounts plus the service charge, in paise, with the GST when the
    // store charges it; not held at zero.
    double total() const;
    RecordListModel* summary() { return &m_summary; }
    const QList<OrderBillSummaryRow>& summaryRows() const { return m_summary.records(); }
    // "₹1,000.00", "-₹100.00", "₹0.00".
    static QString summaryAmount(double amount);

    bool processing() const { return isRunning(generateAction); }
    bool canCreate() const;
    bool canGenerate() const { return !processing() && canCreate(); }
    QString generateLabel() const;
    Q_INVOKABLE void generateBill();

    SnackBarHost* snackBar() { return &m_snackBar; }
    // Where what follows a generation reports once the page has closed.
    SnackBarMessenger* shellMessenger() const;

    // What one generation came to.
    struct Generation;

signals:
    void argumentsChanged();
    void changed();
    // The bill stands: the page closes, and the shell's overlay shows the dialog with the bill and
    // the completion's note.
    void billGenerated(const BillModel& bill, const QString& note);

private:
    void attach(const ServiceSet* services) override;
    void watchOrder();
    void showOrder();
    void showCoupons();
    void showCustomers();
    void showSummary();
    void couponChecked(const CouponModel& chosen, const CouponCheck& check);
    void generated(const Generation& outcome);
    void alreadyBilled(const Generation& outcome);
    void showCompletion(const BillModel& bill, const QString& note);
    void printAutomatically(const BillModel& bill);
    void sayOnShell(const QString& text, SnackBarTone tone);

    QString m_orderId;
    std::optional<OrderModel> m_order;
    PaymentMethod m_paymentMethod = PaymentMethod::cash;
    std::optional<CouponModel> m_coupon;
    double m_couponDiscount = 0;
    int m_serviceChargePercent = 0;
    bool m_validatingCoupon = false;
    std::optional<QString> m_customerId;
    std::optional<QString> m_customerName;
    qint64 m_redeemedPoints = 0;
    double m_loyaltyDiscount = 0;
    quint64 m_couponTurn = 0;

    const ServiceSet* m_services = nullptr;
    OrderService* m_orders = nullptr;
    Clock* m_clock = nullptr;
    QPointer<SnackBarHost> m_shellSnackBar;
    QPointer<ShellOverlay> m_shellOverlay;
    ProviderHandle<OrderDetailProvider> m_live;
    ProviderHandle<AllCouponsProvider> m_allCoupons;
    ProviderHandle<CustomersProvider> m_allCustomers;
    ProviderHandle<RoutePermissionProvider> m_billingRights;
    ProviderHandle<ActiveStoreProfileProvider> m_profile;
    ProviderHandle<ProductsProvider> m_products;
    RecordList<OrderBillLine> m_lines;
    RecordList<OrderBillChoice> m_coupons;
    RecordList<OrderBillChoice> m_customers;
    RecordList<OrderBillSummaryRow> m_summary;
    SnackBarHost m_snackBar;
};
