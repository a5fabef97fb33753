#pragma once
#include "features/billing/services/bill_book.h"
#include "features/billing/services/sale_tax.h"
#include "features/billing/services/bill_csv_service.h"
#include "domain/records/bill_model.h"
#include "models/order_model.h"
#include "domain/records/payment_method.h"

#include <QCoroTask>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class AsyncMutex;
class Clock;
class CloudFunctionHelper;
class ModuleMutationGuard;
class OfflineStorageService;

// Bills an order when its guests pay: the order's lines, its total with the discount taken
// off and the service charge added, a number and the save by the road the payment calls for.
// It leaves stock and the cart alone; the bill's save completes the order in the same commit.
// An order is billed once: a call for an order that has a bill (another till's, or this page's
// earlier call whose wait it gave up) is refused with OrderAlreadyBilled carrying that bill,
// without another number or write.
class BillingService
{
public:
    struct Collaborators
    {
        const ModuleMutationGuard* guard = nullptr;
        const Clock* clock = nullptr;
        std::shared_ptr<BillBook> bills;
        // Stamps the signed-in user's activity; not waited for. None: nothing stamped.
        std::function<void()> trackActivity;
        // The roads of an import: the store's bill numbers and the demo store's batches, the
        // active store, and the cloud's import function. Without them an import fails.
        OfflineStorageService* storage = nullptr;
        const AppDatabase* database = nullptr;
        const ActiveStoreManager* stores = nullptr;
        const CloudFunctionHelper* functions = nullptr;
    };

    // How far an import has come: bills stored so far, of the rows sent.
    using ImportProgress = std::function<void(qsizetype done, qsizetype total)>;
    // Bills per call of the cloud's import function.
    static constexpr qsizetype importChunkSize = 2000;

    // The order page's choices, in the order it gathers them.
    struct OrderBill
    {
        std::optional<QString> couponCode;
        std::optional<QString> couponId;
        std::optional<QString> customerId;
        std::optional<QString> customerName;
        qint64 loyaltyPoints = 0;
        OrderModel order;
        // The whole discount in rupees: the coupon's and the points' together.
        double discount = 0;
        // The part of the discount the points give.
        double loyaltyDiscount = 0;
        // Percent of the order total.
        double serviceChargePercent = 0;
        PaymentMethod paymentMethod = PaymentMethod::cash;
        // The store's GST on the bill's total before tax, as the till charges it; none while the
        // store's GST is off.
        std::optional<SaleTax> tax;
    };

    static inline const QString negativeTotal = QStringLiteral("Bill total cannot be negative");
    static inline const QString creditNeedsCustomer = QStringLiteral("Select a customer for credit payment.");

    explicit BillingService(Collaborators collaborators);
    ~BillingService();

    // The service charge: a percent of the order's total, rounded to paise.
    static double orderServiceCharge(double orderTotal, double serviceChargePercent);
    // What an order's bill comes to, as the order page shows it and the bill saves it: the order's
    // total with the discount taken off and the service charge added, each in whole paise (halves
    // away from zero), so the stored, shown and exported figures are one; not clamped.
    static double orderBillTotal(double orderTotal, double discount, double serviceChargePercent);

    // The id an order's bill is saved under: one per order, so a second save replaces the first.
    static QString orderBillId(const OrderBill& request);
    static BillModel buildOrderBill(const OrderBill& request, const QString& billId, qint64 billNumber,
                                    const Timestamp& now);

    // The saved bill. A refusal of the create right on "/billing", a total below zero
    // (`negativeTotal`), credit without a customer (`creditNeedsCustomer`), a billed order
    // (OrderAlreadyBilled), a failed number or a failed save reaches the caller, and nothing is
    // written before the checks.
    QCoro::Task<BillModel> createBillFromOrder(OrderBill request);

    // One bill per imported row, numbered in row order from `numbers`, each under an id of its
    // own within the import.
    static QList<BillModel> buildImportedBills(const QList<ImportedBillRow>& rows, const QList<qint64>& numbers,
                                               const Clock& clock);
    // Past sales as bills of the store, under the create right on "/billing": numbered at once
    // for the whole file, then written to the demo store in batches, or sent to the cloud's
    // import function in chunks of 2000, all at once. The number of rows sent. When a call
    // fails the import fails with its error, saying what the other calls stored.
    QCoro::Task<qsizetype> importBills(QList<ImportedBillRow> rows, ImportProgress onProgress = {}) const;

private:
    Collaborators m_collaborators;
    // One turn per order at a time: a repeated call waits for the first and then finds its bill.
    QHash<QString, std::shared_ptr<AsyncMutex>> m_orderTurns;
};
