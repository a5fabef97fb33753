#pragma once
#include "features/billing/models/cart_state.h"
#include "features/billing/services/bill_book.h"
#include "features/billing/services/low_stock_alerts.h"
#include "features/billing/services/receipt_hand_off.h"
#include "features/billing/services/sale_tax.h"
#include "domain/records/bill_model.h"
#include "domain/records/payment_method.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

class CartNotifier;
class Clock;
class ModuleMutationGuard;
class SaleStock;

// Turns the one cart into a numbered, saved bill: the create right on "/billing", the bill
// under the sale's checkout id, the save by the road its payment calls for, stock lowered, the
// sold lines taken off the cart, low-stock alerts and the receipt. It keeps the sale's checkout
// id and the bill number taken for it, for whichever surface checks out: a failure before the
// save completes leaves both as they were, so a retry writes the same bill under the same
// number, even from a screen built afresh. A new sale of the cart (emptied, checked out, a
// demo's start, end or reset) drops them.
class CheckoutService
{
public:
    // The long-lived services the sale goes through; the shared ones stay alive until it ends.
    struct Collaborators
    {
        const ModuleMutationGuard* guard = nullptr;
        const Clock* clock = nullptr;
        std::shared_ptr<BillBook> bills;
        std::shared_ptr<LowStockNotifier> lowStock;       // none: no alerts
        // Tells what lists the sale's records to read again (ledger balances, bill lists).
        std::function<void(const BillModel& bill)> reloadAfterSale;
        // Lowers the stock of what was sold; none: stock stays as it is.
        const SaleStock* stock = nullptr;
    };

    // The surface's choices for one sale.
    struct Sale
    {
        CartState sold;
        PaymentMethod method = PaymentMethod::cash;
        // The guest chosen on the surface; without one the cart's own is written.
        std::optional<QString> guestId;
        std::optional<QString> guestName;
        double creditAmount = 0;
        std::optional<SaleTax> tax;
        // The latest product list, stock from before this sale; low-stock alerts read it.
        QList<ProductModel> products;
        // Set where the surface sends low-stock alerts: the signed-in user's id.
        std::optional<QString> lowStockRecipient;
        bool autoPrint = false;
        // Where the surface's receipts print; none: no printing.
        std::shared_ptr<ReceiptHandOff> receipts;
    };

    static inline const QString creditAmountMissing = QStringLiteral("Enter an amount to add to khata");
    static inline const QString creditAmountTooHigh = QStringLiteral("Khata amount cannot exceed bill total");

    CheckoutService(Collaborators collaborators, CartNotifier& cart);

    // The refusal of a credit amount for a credit sale with a guest, else none.
    static std::optional<QString> creditAmountError(const Sale& sale);
    // "2025-03-07" of the moment in local time.
    static QString dateText(const Timestamp& moment);
    static BillModel buildBill(const Sale& sale, const QString& billId, qint64 billNumber, const Timestamp& now);

    // The bill id of the cart's sale: made on first read, kept through failed checkouts and
    // every change of the cart, so a retry writes the same bill.
    QString checkoutBillId();
    bool hasCheckoutBillId() const;
    // The number taken for that bill, kept with its id so a retry never renumbers a bill an
    // earlier attempt may already have written.
    std::optional<qint64> checkoutBillNumber() const;
    // A checkout is running, from whichever surface.
    bool running() const { return m_running; }

    // The whole road; completes with the saved bill, or with none when a checkout of the cart
    // was already running (the second press is ignored). A refused or failed decrement of the
    // stock never affects the sale.
    QCoro::Task<std::optional<BillModel>> completeBill(Sale sale);

private:
    struct PendingCheckout
    {
        quint64 cartSale = 0;
        QString billId;
        std::optional<qint64> billNumber;
    };

    // The pending checkout while it is still the cart's sale's.
    const PendingCheckout* pending() const;

    Collaborators m_collaborators;
    CartNotifier& m_cart;
    std::optional<PendingCheckout> m_pending;
    bool m_running = false;
};
