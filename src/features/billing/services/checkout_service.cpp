/*
 * Takes a sale from the cart to a saved bill in one coroutine, completeBill, which refuses bad
 * input, settles an id and number, builds the bill, saves it and only then touches stock, cart,
 * alerts and printer. The id and number sit in m_pending, tagged with the cart's sale value, and
 * count only while m_cart.sale() still returns that value. The save is the dividing line: a
 * failure before it reaches the caller with m_pending kept for the retry, while stock and alert
 * work after it runs in tasks that are not awaited.
 */
#include "features/billing/services/checkout_service.h"

#include "core/utils/clock.h"
#include "core/utils/identifiers.h"
#include "core/utils/money.h"
#include "core/utils/uncaught_errors.h"
#include "features/billing/providers/cart_provider.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/products/services/products_service.h"
#include "features/products/services/sale_stock.h"

#include <QScopeGuard>
#include <stdexcept>

namespace {

// Parameters are taken by value because the caller drops the task and moves on; the coroutine's
// own copies, the shared pointer included, stay alive until the decrement ends. Nobody awaits the
// result, so a failure is reported here.
QCoro::Task<> decrementDetached(std::shared_ptr<ProductsService> products, QString productId, qint64 quantity)
{
    try {
        co_await products->decrementStockForSale(productId, quantity);
    } catch (...) {
        UncaughtErrors::report(std::current_exception());
    }
}

// The writer lowering the sale's stock; none without a stock, or when it cannot be made, which
// never affects the sale.
std::shared_ptr<ProductsService> stockOfSale(const SaleStock* stock)
{
    if (!stock)
        return nullptr;
    // Called once the bill is already saved, so an exception escaping from here would make a
    // finished sale look failed to the caller.
    try {
        return stock->forSale();
    } catch (...) {
        UncaughtErrors::report(std::current_exception());
        return nullptr;
    }
}

QCoro::Task<> alertDetached(std::shared_ptr<LowStockNotifier> notifier, LowStockAlert alert, QString userId)
{
    co_await notifier->sendToUser(std::move(alert), std::move(userId));
}

}  // namespace

std::optional<QString> CheckoutService::creditAmountError(const Sale& sale)
{
    // Other payment methods, and udhar without a chosen guest, have no credit to check;
    // completeBill saves both through saveBillLocally.
    if (sale.method != PaymentMethod::udhar || !sale.guestId)
        return std::nullopt;
    // In paise: a credit of the whole bill must never be refused for a fraction of a paisa.
    const qint64 credit = Money::paise(sale.creditAmount);
    if (credit <= 0)
        return creditAmountMissing;
    // The whole bill may go on credit: for 250.00 due, 250.00 passes and 250.01 is refused, as
    // 25001 paise exceed 25000.
    if (credit > Money::paise(SaleTax::amountDue(sale.sold, sale.tax)))
        return creditAmountTooHigh;
    return std::nullopt;
}

QString CheckoutService::dateText(const Timestamp& moment)
{
    // Converting before taking the date matters near midnight: 20:00 UTC on 7 March is already
    // "2025-03-08" at UTC+5:30.
    return moment.toDateTime().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

BillModel CheckoutService::buildBill(const Sale& sale, const QString& billId, qint64 billNumber, const Timestamp& now)
{
    const CartState& cart = sale.sold;
    BillModel bill;
    bill.id = billId;
    bill.billNumber = billNumber;
    bill.items = cart.items;
    bill.paymentMethod = sale.method;
    // Id and name both switch on guestId, so a chosen guest without a name leaves the name empty
    // and never borrows the one on the cart.
    bill.customerId = sale.guestId ? sale.guestId : cart.customerId;
    bill.customerName = sale.guestId ? sale.guestName : cart.customerName;
    bill.createdAt = now;
    bill.date = dateText(now);
    bill.subtotal = cart.subtotal();
    // The points' part is counted in here and also stored alone in loyaltyDiscount: 50 from a
    // coupon and 20 from points give a discount of 70, so adding the two fields would count the
    // points twice.
    bill.discount = cart.couponDiscount + cart.loyaltyDiscount;
    bill.couponId = cart.couponId;
    bill.couponCode = cart.couponCode;
    bill.loyaltyPoints = cart.loyaltyPoints;
    bill.loyaltyDiscount = cart.loyaltyDiscount;
    bill.total = SaleTax::amountDue(cart, std::nullopt);
    // With tax, the subtotal and total set above are replaced, so that subtotal, tax parts and
    // total all come from the same SaleTax.
    if (sale.tax) {
        bill.subtotal = sale.tax->taxableAmount;
        bill.totalTax = sale.tax->totalTax;
        bill.cgst = sale.tax->cgst;
        bill.sgst = sale.tax->sgst;
        bill.total = sale.tax->total;
        bill.gstBreakdown = sale.tax->breakdown;
    }
    // Must follow the tax branch, or it would hold the total before tax was applied.
    bill.receivedAmount = bill.total;
    return bill;
}

CheckoutService::CheckoutService(Collaborators collaborators, CartNotifier& cart)
    : m_collaborators(std::move(collaborators)), m_cart(cart)
{
}

// A stale checkout is treated as absent without being cleared. The pointer leads into m_pending,
// so it must not be kept across a reset or reassignment, nor across a co_await.
const CheckoutService::PendingCheckout* CheckoutService::pending() const
{
    return m_pending && m_pending->cartSale == m_cart.sale() ? &*m_pending : nullptr;
}

QString CheckoutService::checkoutBillId()
{
    if (!pending()) {
        const Clock& clock = m_collaborators.clock ? *m_collaborators.clock : Clock::system();
        // Replacing the whole struct also empties billNumber, so a new id cannot inherit the
        // number of an earlier sale.
        m_pending = PendingCheckout{m_cart.sale(), generateSafeId(QStringLiteral("bill"), clock), {}};
    }
    return m_pending->billId;
}

bool CheckoutService::hasCheckoutBillId() const
{
    return pending() != nullptr;
}

std::optional<qint64> CheckoutService::checkoutBillNumber() const
{
    const PendingCheckout* checkout = pending();
    return checkout ? checkout->billNumber : std::nullopt;
}

QCoro::Task<std::optional<BillModel>> CheckoutService::completeBill(Sale sale)
{
    if (m_running)
        co_return std::nullopt;
    // Set before the first co_await, so a second call arriving while this one is suspended sees
    // it; the scope guard clears it on return and on exception alike.
    m_running = true;
    const auto running = qScopeGuard([this] { m_running = false; });
    if (sale.sold.items.isEmpty())
        throw std::invalid_argument("Order is empty");
    if (const std::optional<QString> refusal = creditAmountError(sale))
        throw std::invalid_argument(refusal->toStdString());
    const Collaborators& collaborators = m_collaborators;
    co_await collaborators.guard->requireAction(QStringLiteral("/billing"), PermissionAction::create);

    const QString billId = checkoutBillId();
    std::optional<qint64> billNumber = checkoutBillNumber();
    // A retry skips the fetch: if the first attempt took 41 and its save failed, the second writes
    // 41 again.
    if (!billNumber) {
        billNumber = co_await collaborators.bills->getNextBillNumber();
        // Kept only while the bill is still the sale's: an emptied cart starts another.
        if (m_pending && m_pending->billId == billId && pending())
            m_pending->billNumber = *billNumber;
    }
    const BillModel bill = buildBill(sale, billId, *billNumber, collaborators.clock->now());
    if (sale.method == PaymentMethod::udhar && sale.guestId)
        co_await collaborators.bills->saveBillWithUdharAtomic(bill, *sale.guestId, sale.creditAmount);
    else
        co_await collaborators.bills->saveBillLocally(bill);

    // Stock is lowered only after the save completed, so a failed save followed by a retry does
    // not lower it twice.
    if (const std::shared_ptr<ProductsService> products = stockOfSale(collaborators.stock)) {
        for (const CartItem& line : sale.sold.items) {
            // Each line gets its own task, so one failing decrement does not stop the others.
            if (line.quantity > 0)
                decrementDetached(products, line.productId, line.quantity);
        }
    }
    m_pending.reset();
    // Passes the sold snapshot, since the cart may have changed while the save was awaited.
    m_cart.completeCheckout(sale.sold);
    if (collaborators.reloadAfterSale)
        collaborators.reloadAfterSale(bill);

    if (collaborators.lowStock && sale.lowStockRecipient) {
        // Works from the product list carried in the sale, so it need not wait for the decrements
        // started above.
        for (const LowStockAlert& alert : LowStockAlert::forSale(sale.sold.items, sale.products))
            alertDetached(collaborators.lowStock, alert, *sale.lowStockRecipient);
    }
    if (sale.autoPrint && sale.receipts)
        sale.receipts->printReceipt(bill);
    co_return std::optional<BillModel>(bill);
}
