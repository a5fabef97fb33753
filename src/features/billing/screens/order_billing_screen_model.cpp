/*
 * Turns a live order, a coupon, a service charge, a customer and loyalty points into a running
 * summary, and on request into a saved bill. Providers for the order, coupons, customers, store
 * profile and products feed the show methods, and a change to an amount ends in showSummary, which
 * rebuilds the rows and emits changed. generateBill checks the choices, copies them into a request
 * and hands it to a free coroutine that saves the bill and then completes the order. The outcome
 * returns to generated, which prints, reports and announces the bill. Services must be attached
 * and an order id set, in either order, before an order is shown.
 */
#include "features/billing/screens/order_billing_screen_model.h"

#include "features/auth/providers/active_store_profile_provider.h"
#include "core/modules/service_set.h"
#include "core/async/completion.h"
#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/utils/error_text.h"
#include "core/data/storage/order_bill_commit.h"
#include "features/billing/screens/coupon_check.h"
#include "features/billing/services/print_helper_receipts.h"
#include "features/orders/services/order_service.h"
#include "features/permissions/services/permission_center.h"
#include "features/settings/providers/printer_provider.h"
#include "features/billing/services/billing_service.h"
#include "features/billing/services/coupon_service.h"
#include "features/billing/services/till_receipts.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

#include <QDebug>
#include <cmath>

namespace {
// Used both to watch the rights and to word the refusal, so the two speak of the same route.
const QString orderBillingRoute = QStringLiteral("/billing");

QString orderRupees(double amount)
{
    // Rounds for display only: 298.8 reads "₹299", while the sums go on using the unrounded
    // amount.
    return QStringLiteral("₹") + QString::number(amount, 'f', 0);
}

QString orderCouponText(const CouponModel& coupon)
{
    const QString value = QString::number(coupon.value, 'f', 0);
    return coupon.code + QStringLiteral(" · ") +
           (coupon.type == CouponType::percentage ? value + QStringLiteral("%") : QStringLiteral("₹") + value);
}

OrderBillChoice orderChoice(const QString& id, const QString& text)
{
    OrderBillChoice entry;
    entry.id = id;
    entry.text = text;
    return entry;
}

OrderBillSummaryRow orderSummaryRow(const QString& id, const QString& label, double amount, bool emphasised = false)
{
    OrderBillSummaryRow row;
    row.id = id;
    row.label = label;
    row.amountText = OrderBillingScreenModel::summaryAmount(amount);
    row.emphasised = emphasised;
    return row;
}

// Finds the drop-down row of a chosen id. The search starts at 1 because row 0 is the entry that
// chooses none, so no choice gives -1 and not 0.
int orderChoiceRow(const QList<OrderBillChoice>& rows, const std::optional<QString>& id)
{
    if (!id)
        return -1;
    for (qsizetype row = 1; row < rows.size(); ++row) {
        if (rows.at(row).id == *id)
            return int(row);
    }
    return -1;
}
}  // namespace

// What one generation came to: the bill and how its order's completion ended, or why no bill
// was made.
struct OrderBillingScreenModel::Generation
{
    std::optional<BillModel> bill;
    // Has a meaning only when this run saved the bill; the paths that return early leave it at
    // this default.
    Completion completion = Completion::confirmed;
    bool timedOut = false;
    QString error;
    // The order had its bill already (another till's): the refusal's text; `bill` is that bill
    // when it could be read.
    QString alreadyBilled;
};

namespace {
// The bill, then the order's completion. It runs to its end when the page has gone: the
// services it uses outlive every page.
QCoro::Task<OrderBillingScreenModel::Generation> billAndComplete(BillingService* billing, OrderService* orders,
                                                                 Clock* clock, BillingService::OrderBill request)
{
    OrderBillingScreenModel::Generation outcome;
    // Copied out first, because the request, and the order in it, is moved into the save on the
    // next step and the id is needed again for the completion.
    const QString orderId = request.order.id;
    try {
        QCoro::Task<BillModel> save = billing->createBillFromOrder(std::move(request));
        // Waits 20000 ms at most. A timeout, a refusal or an error each return from here, so the
        // order is completed only after the save has handed back its bill.
        BillModel bill = co_await withTimeout(std::move(save), OrderBillingScreenModel::saveLimit, *clock);
        outcome.bill = std::move(bill);
    } catch (const TimeoutError&) {
        outcome.timedOut = true;
        co_return outcome;
    } catch (const OrderAlreadyBilled& refusal) {
        // The refusal is kept apart from ordinary errors, since it may bring the bill that already
        // stands. This handler must stay above the catch-all, which would reduce it to an error
        // text.
        outcome.alreadyBilled = refusal.message();
        outcome.bill = refusal.landed();
        co_return outcome;
    } catch (...) {
        outcome.error = errorText(std::current_exception());
        co_return outcome;
    }
    // A second try block, because the bill is already saved: a failure from here on changes only
    // how the completion ended and must not turn the outcome into a failed bill.
    try {
        QCoro::Task<OrderCompletionResult> completion = orders->completeOrder(orderId);
        const OrderCompletionResult result = co_await std::move(completion);
        outcome.completion = result == OrderCompletionResult::synced ? OrderBillingScreenModel::Completion::confirmed
                                                                      : OrderBillingScreenModel::Completion::queued;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Order finalization failed: ") + errorText(std::current_exception());
        outcome.completion = OrderBillingScreenModel::Completion::unconfirmed;
    }
    co_return outcome;
}
}  // namespace

OrderBillingScreenModel::OrderBillingScreenModel(QObject* parent) : ScreenModel(parent)
{
    // Messages raised with say appear on the page's own snack bar; those meant to outlast the page
    // go through sayOnShell.
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
    // Processing is the generation action running: the page's inputs and button follow it.
    connect(this, &ScreenModel::runningActionsChanged, this, &OrderBillingScreenModel::changed);
}

OrderBillingScreenModel::OrderBillingScreenModel(const ServiceSet& services, QObject* parent) : OrderBillingScreenModel(parent)
{
    // The delegated constructor has made its connections by now, so a message raised while
    // attaching already reaches the snack bar.
    attachTo(&services);
}

OrderBillingScreenModel::~OrderBillingScreenModel() = default;

void OrderBillingScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    // Set before watchOrder runs below, which does nothing without it. The services looked up with
    // find may be null and are tested where they are used.
    m_services = services;
    m_orders = services->find<OrderService>();
    m_clock = &services->get<Clock>();
    m_shellSnackBar = &services->get<SnackBarHost>();
    m_shellOverlay = services->find<ShellOverlay>();
    m_billingRights = services->get<ProviderScope>().watch<RoutePermissionProvider>(orderBillingRoute);
    connect(m_billingRights.get(), &ProviderBase::changed, this, &OrderBillingScreenModel::changed);
    m_allCoupons = services->get<ProviderScope>().watch<AllCouponsProvider>();
    connect(m_allCoupons.get(), &ProviderBase::changed, this, &OrderBillingScreenModel::showCoupons);
    m_allCustomers = services->get<ProviderScope>().watch<CustomersProvider>();
    connect(m_allCustomers.get(), &ProviderBase::changed, this, &OrderBillingScreenModel::showCustomers);
    m_profile = services->get<ProviderScope>().watch<ActiveStoreProfileProvider>();
    connect(m_profile.get(), &ProviderBase::changed, this, &OrderBillingScreenModel::showSummary);
    m_products = services->get<ProviderScope>().watch<ProductsProvider>();
    connect(m_products.get(), &ProviderBase::changed, this, &OrderBillingScreenModel::showSummary);
    // The signals connected above tell only of later changes, so the lists are filled once by hand
    // from whatever the providers hold now.
    showCoupons();
    showCustomers();
    watchOrder();
}

void OrderBillingScreenModel::setOrderId(const QString& id)
{
    if (id == m_orderId)
        return;
    m_orderId = id;
    emit argumentsChanged();
    watchOrder();
}

// Called by both attach and setOrderId, and goes ahead only once there are services and an id.
// That is why the two may come in either order.
void OrderBillingScreenModel::watchOrder()
{
    if (!m_services || m_orderId.isEmpty())
        return;
    // Must come before the handle is replaced: afterwards the former provider can't be reached
    // here, and its changes would still call showOrder.
    if (m_live)
        disconnect(m_live.get(), nullptr, this, nullptr);
    m_live = m_services->get<ProviderScope>().watch<OrderDetailProvider>(m_orderId);
    connect(m_live.get(), &ProviderBase::changed, this, &OrderBillingScreenModel::showOrder);
    showOrder();
}

void OrderBillingScreenModel::showOrder()
{
    // When the provider has nothing to show, the order and lines read before are left as they are;
    // the summary is rebuilt either way.
    if (showProviderState(*m_live, QStringLiteral("Error: ") + m_live->errorText())) {
        m_order = m_live->value();
        QList<OrderBillLine> rows;
        if (m_order) {
            for (qsizetype position = 0; position < m_order->items.size(); ++position) {
                const OrderItem& item = m_order->items.at(position);
                OrderBillLine row;
                row.id = QString::number(position);
                row.name = item.name;
                row.notes = item.itemNotes.value_or(QString());
                // The product is taken before rounding, so 3 at 99.60 reads "3 × ₹100 = ₹299",
                // from 298.80.
                row.amountText = QString::number(item.quantity) + QStringLiteral(" × ") + orderRupees(item.price) +
                                 QStringLiteral(" = ") + orderRupees(item.price * double(item.quantity));
                rows.append(row);
            }
        }
        m_lines.setRecords(rows);
        setStatus(m_order ? Status::Ready : Status::Empty);
    }
    showSummary();
}

void OrderBillingScreenModel::showCoupons()
{
    // The entry for no coupon is put in first whatever the provider's state, so the drop-down is
    // never empty and row 0 keeps its meaning for orderChoiceRow.
    QList<OrderBillChoice> rows{orderChoice(QString(), QStringLiteral("None"))};
    if (m_allCoupons && m_allCoupons->hasValue()) {
        for (const CouponModel& coupon : m_allCoupons->value()) {
            if (coupon.isActive)
                rows.append(orderChoice(coupon.id, orderCouponText(coupon)));
        }
    }
    m_coupons.setRecords(rows);
    // The chosen coupon's row is looked up by id, so new records can move it and the page has to
    // read it again.
    emit changed();
}

void OrderBillingScreenModel::showCustomers()
{
    QList<OrderBillChoice> rows{orderChoice(QString(), QStringLiteral("Walk-in / no customer"))};
    if (m_allCustomers && m_allCustomers->hasValue()) {
        for (const CustomerModel& customer : m_allCustomers->value())
            rows.append(orderChoice(customer.id, customer.name + QStringLiteral(" - ") + customer.phone));
    }
    m_customers.setRecords(rows);
    emit changed();
}

QString OrderBillingScreenModel::title() const
{
    // The status is tested too, because an order from an earlier read can still be held while the
    // page is loading or shows an error.
    if (status() != Status::Ready || !m_order)
        return QStringLiteral("Generate Bill");
    return QStringLiteral("Bill — Order #") + QString::number(m_order->orderNumber);
}

QString OrderBillingScreenModel::orderNumberText() const
{
    return m_order ? QStringLiteral("Order #") + QString::number(m_order->orderNumber) : QString();
}

QString OrderBillingScreenModel::typeText() const
{
    return m_order ? enumEmoji(m_order->orderType) + QLatin1Char(' ') + enumLabel(m_order->orderType) : QString();
}

QString OrderBillingScreenModel::tableName() const
{
    return m_order ? m_order->tableName.value_or(QString()) : QString();
}

QString OrderBillingScreenModel::waiterName() const
{
    return m_order ? m_order->waiterName.value_or(QString()) : QString();
}

QString OrderBillingScreenModel::lineCountText() const
{
    return m_order ? QString::number(m_order->items.size()) + QStringLiteral(" items") : QString();
}

QString OrderBillingScreenModel::subtotalText() const
{
    return QStringLiteral("₹") + QString::number(subtotal(), 'f', 2);
}

bool OrderBillingScreenModel::couponsLoading() const
{
    // True only while there is neither a value nor an error. A list that is already there doesn't
    // count as loading.
    return m_allCoupons && !m_allCoupons->hasValue() && !m_allCoupons->hasError();
}

QString OrderBillingScreenModel::couponsError() const
{
    return m_allCoupons && m_allCoupons->hasError() ? QStringLiteral("Could not load coupons") : QString();
}

int OrderBillingScreenModel::couponRow() const
{
    return orderChoiceRow(m_coupons.records(), m_coupon ? std::optional<QString>(m_coupon->id) : std::nullopt);
}

void OrderBillingScreenModel::chooseCoupon(const QString& couponId)
{
    // The request was copied when the generation started, so a choice made now would change the
    // page but not the bill being saved.
    if (processing())
        return;
    if (couponId.isEmpty()) {
        // Taking a new turn makes a check still under way stale. Its answer will be ignored and
        // can't clear the flag, so the flag is cleared here.
        ++m_couponTurn;
        m_validatingCoupon = false;
        m_coupon.reset();
        m_couponDiscount = 0;
        // Redeemed points go whenever the coupon is removed, replaced or refused, and have to be
        // applied again against the new amount.
        m_redeemedPoints = 0;
        m_loyaltyDiscount = 0;
        showSummary();
        return;
    }
    if (!m_services || !m_allCoupons)
        return;
    std::optional<CouponModel> chosen;
    for (const CouponModel& coupon : m_allCoupons->value()) {
        if (coupon.id == couponId)
            chosen = coupon;
    }
    // An id that isn't in the list changes nothing: the applied coupon stays and no turn is used
    // up.
    if (!chosen)
        return;
    // Numbers the checks so that the last choice wins. Choose A (turn 1), then B (turn 2): if A's
    // answer arrives late, 1 no longer equals 2 and it is dropped.
    const quint64 turn = ++m_couponTurn;
    m_validatingCoupon = true;
    emit changed();
    // The callback runs after this method has returned, so it holds its own copy of the coupon.
    const CouponModel listed = *chosen;
    run(CouponCheck::run(m_services->get<const CouponService>(), listed.code, subtotal()), [this, turn, listed](const CouponCheck& check) {
        if (turn == m_couponTurn)
            couponChecked(listed, check);
    });
}

void OrderBillingScreenModel::couponChecked(const CouponModel& chosen, const CouponCheck& check)
{
    m_validatingCoupon = false;
    // An error means the check itself failed, not that the coupon was refused. The coupon,
    // discount and points from before therefore stay applied.
    if (check.error) {
        say(QStringLiteral("Could not validate offer: ") + *check.error, SnackBarTone::error);
        emit changed();
        return;
    }
    m_redeemedPoints = 0;
    m_loyaltyDiscount = 0;
    if (!check.coupon) {
        m_coupon.reset();
        m_couponDiscount = 0;
        say(couponRefused, SnackBarTone::error);
    } else {
        // The coupon kept is the one from the list, while the discount comes from the record the
        // check returned, worked out on the subtotal at the time of the answer.
        m_coupon = chosen;
        m_couponDiscount = check.coupon->calculateDiscount(subtotal());
    }
    showSummary();
}

void OrderBillingScreenModel::setServiceChargePercent(int percent)
{
    // Only 5 and 10 are accepted; anything else means no charge, so 7 becomes 0.
    const int chosen = percent == 5 || percent == 10 ? percent : 0;
    if (chosen == m_serviceChargePercent)
        return;
    m_serviceChargePercent = chosen;
    showSummary();
}

QString OrderBillingScreenModel::paymentMethodName() const
{
    return enumName(m_paymentMethod);
}

void OrderBillingScreenModel::setPaymentMethod(const QString& name)
{
    const PaymentMethod method = enumFromString<PaymentMethod>(name);
    // An unreadable name keeps the present method. Points already applied also stay when credit is
    // chosen, and generateBill then refuses until they are removed.
    if (method == PaymentMethod::unknown || method == m_paymentMethod)
        return;
    m_paymentMethod = method;
    emit changed();
}

bool OrderBillingScreenModel::customersLoading() const
{
    return m_allCustomers && !m_allCustomers->hasValue() && !m_allCustomers->hasError();
}

QString OrderBillingScreenModel::customersError() const
{
    return m_allCustomers && m_allCustomers->hasError()
        ? QStringLiteral("Could not load customers: ") + m_allCustomers->errorText()
        : QString();
}

int OrderBillingScreenModel::customerRow() const
{
    return orderChoiceRow(m_customers.records(), m_customerId);
}

void OrderBillingScreenModel::chooseCustomer(const QString& customerId)
{
    if (processing())
        return;
    // Id and name are cleared together so that a former customer's name can't stay beside a new
    // id. An id missing from the list is kept without a name.
    m_customerId.reset();
    m_customerName.reset();
    if (!customerId.isEmpty()) {
        m_customerId = customerId;
        if (m_allCustomers) {
            for (const CustomerModel& customer : m_allCustomers->value()) {
                if (customer.id == customerId) {
                    m_customerName = customer.name;
                    break;
                }
            }
        }
    }
    // Points belong to the customer they were applied for, so they are dropped even when the same
    // customer is picked again.
    m_redeemedPoints = 0;
    m_loyaltyDiscount = 0;
    showSummary();
}

// Points and the discount they give are set as a pair: the request sends both, and one without the
// other would not match. Removing them is the same step with zeros.
void OrderBillingScreenModel::applyPoints(qint64 points, double discount)
{
    m_redeemedPoints = points;
    m_loyaltyDiscount = discount;
    showSummary();
}

void OrderBillingScreenModel::removePoints()
{
    applyPoints(0, 0);
}

double OrderBillingScreenModel::subtotal() const
{
    return m_order ? m_order->total() : 0;
}

double OrderBillingScreenModel::serviceCharge() const
{
    return BillingService::orderServiceCharge(subtotal(), m_serviceChargePercent);
}

// Works on the amount after discounts and service charge, and gives nothing until both the order
// and the store profile are there. The products are optional: until they have loaded, an empty
// list is passed.
std::optional<SaleTax> OrderBillingScreenModel::tax() const
{
    if (!m_order || !m_profile || !m_profile->value())
        return std::nullopt;
    QList<CartItem> lines;
    for (const OrderItem& item : m_order->items)
        lines.append(item.toCartItem());
    const double beforeTax =
        BillingService::orderBillTotal(subtotal(), m_couponDiscount + m_loyaltyDiscount, m_serviceChargePercent);
    const QList<ProductModel> products = m_products && m_products->hasValue() ? m_products->value() : QList<ProductModel>();
    return SaleTax::onAmount(beforeTax, lines, products, m_profile->value()->settings);
}

double OrderBillingScreenModel::total() const
{
    if (const std::optional<SaleTax> charged = tax())
        return charged->total;
    // Same arguments as the amount before tax in tax(). Keep the two alike, or switching the tax
    // on would change more than the tax.
    return BillingService::orderBillTotal(subtotal(), m_couponDiscount + m_loyaltyDiscount, m_serviceChargePercent);
}

QString OrderBillingScreenModel::summaryAmount(double amount)
{
    // Rounded before the sign is chosen, so -0.004 gives "₹0.00" without a minus, while -100 gives
    // "-₹100.00". The minus goes before the currency sign.
    const QString figure = QString::number(std::fabs(amount), 'f', 2);
    const bool negative = amount < 0 && figure != QStringLiteral("0.00");
    return (negative ? QStringLiteral("-") : QString()) + QStringLiteral("₹") + figure;
}

// The common end of each change to an amount. It rebuilds the rows from the members and emits
// changed, so callers that end here need not emit it themselves.
void OrderBillingScreenModel::showSummary()
{
    // Subtotal and total are there in every case; the rows between them appear only when they
    // apply. Discounts are held as positive numbers and negated just for their row.
    QList<OrderBillSummaryRow> rows{orderSummaryRow(QStringLiteral("subtotal"), QStringLiteral("Subtotal"), subtotal())};
    if (m_couponDiscount > 0)
        rows.append(orderSummaryRow(QStringLiteral("coupon"),
                               QStringLiteral("Coupon (") + (m_coupon ? m_coupon->code : QString()) + QStringLiteral(")"),
                               -m_couponDiscount));
    if (serviceCharge() > 0)
        rows.append(orderSummaryRow(QStringLiteral("service"),
                               QStringLiteral("Service Charge (") + QString::number(m_serviceChargePercent) +
                                   QStringLiteral("%)"),
                               serviceCharge()));
    if (m_loyaltyDiscount > 0)
        rows.append(orderSummaryRow(QStringLiteral("points"), QStringLiteral("Loyalty points"), -m_loyaltyDiscount));
    // As the till shows it: one line, stored as its two halves.
    if (const std::optional<SaleTax> charged = tax())
        rows.append(orderSummaryRow(QStringLiteral("tax"),
                                    QStringLiteral("Tax (GST ") + QString::number(qRound(charged->rate)) +
                                        QStringLiteral("%)"),
                                    charged->totalTax));
    // Taken from total() and not added up from the rows, so the page shows the same figure that
    // generateBill checks.
    rows.append(orderSummaryRow(QStringLiteral("total"), QStringLiteral("Total"), total(), true));
    m_summary.setRecords(rows);
    emit changed();
}

bool OrderBillingScreenModel::canCreate() const
{
    return m_billingRights && m_billingRights->value().canCreate;
}

QString OrderBillingScreenModel::generateLabel() const
{
    if (processing())
        return QStringLiteral("Processing...");
    // Whole rupees here, two decimals in the summary: a total of 298.80 reads "₹299" on the
    // button.
    return QStringLiteral("Generate Bill — ") + orderRupees(total());
}

SnackBarMessenger* OrderBillingScreenModel::shellMessenger() const
{
    // Becomes null once the shell's snack bar is gone, so callers must allow for that.
    return m_shellSnackBar;
}

void OrderBillingScreenModel::generateBill()
{
    // The first guard returns silently, as there is nothing to bill or a bill is already being
    // made; the checks after it each say why they refuse.
    if (processing() || !m_order || !m_services || !m_orders)
        return;
    // Checked again here because the method can be called from QML whatever state the button is
    // in.
    if (!canCreate()) {
        say(PermissionCenter::deniedActionMessage(orderBillingRoute, PermissionAction::create), SnackBarTone::error);
        return;
    }
    const double shownTotal = total();
    // Discounts can exceed the amount, since total() isn't held at zero. A total of exactly zero
    // passes.
    if (shownTotal < 0) {
        say(BillingService::negativeTotal, SnackBarTone::error);
        return;
    }
    // Credit has to be owed by someone, so this method of payment needs a customer; the next check
    // keeps it from being combined with points.
    if (m_paymentMethod == PaymentMethod::udhar && !m_customerId) {
        say(BillingService::creditNeedsCustomer, SnackBarTone::error);
        return;
    }
    if (m_paymentMethod == PaymentMethod::udhar && m_redeemedPoints > 0) {
        say(creditWithPoints, SnackBarTone::error);
        return;
    }
    BillingService::OrderBill request;
    if (m_coupon) {
        request.couponCode = m_coupon->code;
        request.couponId = m_coupon->id;
    }
    request.customerId = m_customerId;
    request.customerName = m_customerName;
    request.loyaltyPoints = m_redeemedPoints;
    // A copy, so a change to the live order during the save doesn't reach the bill being made.
    request.order = *m_order;
    // Holds both discounts, and the next field repeats the loyalty part of it: a coupon of 100
    // with points worth 50 gives 150 here and 50 there.
    request.discount = m_couponDiscount + m_loyaltyDiscount;
    request.loyaltyDiscount = m_loyaltyDiscount;
    request.serviceChargePercent = m_serviceChargePercent;
    request.paymentMethod = m_paymentMethod;
    request.tax = tax();
    // The first lambda captures the local request by reference, so run has to call it before this
    // method returns. The coroutine then owns the request and never touches the page, which may
    // close meanwhile.
    run(
        generateAction,
        [&] { return billAndComplete(&m_services->get<BillingService>(), m_orders, m_clock, std::move(request)); },
        [this](const Generation& outcome) { generated(outcome); },
        [this](const QString& error) {
            // An error that billAndComplete didn't catch becomes an outcome without a bill, so it
            // is reported by the same branch as a failed save.
            Generation failed;
            failed.error = error;
            generated(failed);
        });
}

void OrderBillingScreenModel::generated(const Generation& outcome)
{
    // Tested first because such an outcome can carry a bill too, and would otherwise be printed
    // and announced as a new one.
    if (!outcome.alreadyBilled.isEmpty()) {
        alreadyBilled(outcome);
        return;
    }
    if (!outcome.bill) {
        say(outcome.timedOut ? saveTimedOut : QStringLiteral("Failed to generate bill: ") + outcome.error,
            SnackBarTone::error);
        return;
    }
    // Printed whatever became of the completion, since the bill is saved by now. A confirmed
    // completion adds no message and leaves the note empty.
    printAutomatically(*outcome.bill);
    QString note;
    if (outcome.completion == Completion::unconfirmed) {
        // Goes to the shell's snack bar because the page closes on billGenerated and its own would
        // go with it.
        sayOnShell(completionUnconfirmed, SnackBarTone::warning);
        note = QStringLiteral("Order/table completion could not be confirmed. Check its status before retrying. Do "
                              "not create another bill.");
    } else if (outcome.completion == Completion::queued) {
        sayOnShell(completionQueued, SnackBarTone::warning);
        note = QStringLiteral("Order/table completion is queued on this device and will sync when connected.");
    }
    showCompletion(*outcome.bill, note);
}

void OrderBillingScreenModel::alreadyBilled(const Generation& outcome)
{
    // Without the bill there is nothing to open, so the page stays and shows the refusal on its
    // own snack bar.
    if (!outcome.bill) {
        say(outcome.alreadyBilled, SnackBarTone::error);
        return;
    }
    // Nothing is printed again: the bill that stands keeps the number it was printed with.
    sayOnShell(outcome.alreadyBilled, SnackBarTone::error);
    showCompletion(*outcome.bill, outcome.alreadyBilled + QStringLiteral(" This is the bill that was saved."));
}

void OrderBillingScreenModel::showCompletion(const BillModel& bill, const QString& note)
{
    // The dialog belongs to the shell, so it outlasts the page. Without an overlay it is skipped,
    // and the signal is still emitted.
    if (m_shellOverlay) {
        const QVariantMap dialog{{QStringLiteral("bill"), QVariant::fromValue(bill)},
                                 {QStringLiteral("note"), note},
                                 {QStringLiteral("messenger"), QVariant::fromValue<QObject*>(m_shellSnackBar.data())}};
        m_shellOverlay->show(QUrl(completionDialog), dialog);
    }
    // Kept last: the page closes on this signal, so nothing after it should rely on the page.
    emit billGenerated(bill, note);
}

void OrderBillingScreenModel::printAutomatically(const BillModel& bill)
{
    const PrinterState printer = m_services->get<ProviderScope>().kept<PrinterProvider>().value();
    if (!printer.autoPrint)
        return;
    const std::optional<UserModel> user = m_services->get<ProviderScope>().kept<ActiveStoreProfileProvider>().value();
    // The shell's snack bar is passed along so that a printing message can still be shown after
    // the page has closed.
    m_services->get<const TillReceipts>().print(bill, printer, m_shellSnackBar.data(), user, PrintHelperReceipts::Retry::once);
}

void OrderBillingScreenModel::sayOnShell(const QString& text, SnackBarTone tone)
{
    // The pointer clears itself when the shell's snack bar is destroyed; the text is then dropped.
    if (m_shellSnackBar)
        m_shellSnackBar->showMessage(text, tone, 4000);
}
