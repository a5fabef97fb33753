/*
 * Drives one sale from the shared cart to a finished bill. The guest, method, credit text and
 * coupon text are held here, while customer, coupon and points changes go to the cart; the amounts
 * are computed from the cart on each read. Providers and running actions feed one changed signal,
 * which makes the bindings read again. completeBill gathers a Sale, checkOut awaits the service
 * and turns exceptions into an outcome, and finishCheckout either reports a failure or resets the
 * choices, asks to close and hands on the bill.
 */
#include "features/billing/screens/payment_modal_model.h"

#include "core/modules/service_set.h"
#include "core/config/remote_config_state.h"
#include "core/config/deployment_settings.h"
#include "core/utils/error_text.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/screens/coupon_check.h"
#include "features/billing/services/payment_link_service.h"
#include "features/onboarding/services/onboarding_service.h"
#include "features/permissions/services/module_permission_denied.h"
#include "features/billing/services/coupon_service.h"
#include "core/providers/provider_scope.h"

#include <QCoroTask>
#include <cmath>

namespace {

const QString billingRoute = QStringLiteral("/billing");

// At most one of the three is filled. completeBill's callback looks at the refusal first and
// leaves the other cases to finishCheckout.
struct CheckoutOutcome
{
    std::optional<BillModel> bill;   // none and no error: another surface's checkout of the cart ran
    QString error;
    // The mutation guard's refusal: the right is checked where the sale is written.
    QString refusal;
};

// The sale is taken by value so that the coroutine owns it while suspended; completeBill's local
// may be gone by the time it resumes. The service is held by pointer and must outlive the wait.
QCoro::Task<CheckoutOutcome> checkOut(CheckoutService* checkout, CheckoutService::Sale sale)
{
    // g++ 12 destroys an awaited temporary twice inside a braced initialiser, so the awaited
    // value goes into a local first.
    CheckoutOutcome outcome;
    // The permission denial is caught ahead of the catch-all, which would otherwise turn it into
    // an ordinary error and lose its own wording and tone.
    try {
        std::optional<BillModel> bill = co_await checkout->completeBill(sale);
        outcome.bill = std::move(bill);
    } catch (const ModulePermissionDenied& denied) {
        outcome.refusal = denied.message();
    } catch (...) {
        outcome.error = errorText(std::current_exception());
    }
    co_return outcome;
}

}  // namespace

PaymentModalModel::PaymentModalModel(const ServiceSet& services, CheckoutService& checkout, QObject* parent, Surface surface)
    : ScreenModel(parent), m_services(services), m_cart(services.get<CartNotifier>()), m_checkout(checkout),
      m_billingRights(services.get<ProviderScope>().watch<RoutePermissionProvider>(billingRoute)),
      m_products(services.get<ProviderScope>().watch<ProductsProvider>()),
      m_customers(services.get<ProviderScope>().watch<CustomersProvider>()), m_surface(surface)
{
    // The rows are rebuilt before changed goes out, so a binding that reads selectedGuestRow in
    // response searches the new list.
    connect(m_customers.get(), &ProviderBase::changed, this, [this] {
        showGuests();
        emit changed();
    });
    connect(&m_cart, &ProviderBase::changed, this, &PaymentModalModel::changed);
    // busy and applyingCoupon are read from the running actions, so a start or an end must refresh
    // the bindings as well.
    connect(this, &ScreenModel::runningActionsChanged, this, &PaymentModalModel::changed);
    connect(m_billingRights.get(), &ProviderBase::changed, this, &PaymentModalModel::changed);
    connect(m_products.get(), &ProviderBase::changed, this, &PaymentModalModel::changed);
    attachTo(&services);
    // Fills the rows and status from what the provider holds now; the connection above covers
    // later changes.
    showGuests();
}

PaymentModalModel::~PaymentModalModel() = default;

void PaymentModalModel::showGuests()
{
    // Stays empty unless customers are there to list, so the final setRecords also clears rows
    // left from an earlier state. The error is tested first: a provider with both an error and a
    // value shows as failed.
    QList<GuestRow> rows;
    if (m_customers->hasError()) {
        setStatus(Status::Failed, m_customers->errorText());
    } else if (!m_customers->hasValue()) {
        setStatus(Status::Loading);
    } else if (m_customers->value().isEmpty()) {
        setStatus(Status::Empty);
    } else {
        setStatus(Status::Ready);
        rows.append(GuestRow::noGuest());
        for (const CustomerModel& customer : m_customers->value())
            rows.append(GuestRow::of(customer));
    }
    m_guestRows.setRecords(rows);
}

void PaymentModalModel::setProfile(std::optional<UserModel> profile)
{
    m_profile = std::move(profile);
    emit changed();
}

QString PaymentModalModel::paymentMethodName() const
{
    return enumName(m_method);
}

double PaymentModalModel::creditAmount() const
{
    bool ok = false;
    const double amount = m_creditAmountText.trimmed().toDouble(&ok);
    return ok && std::isfinite(amount) ? Money::roundToPaise(amount) : 0;
}

QString PaymentModalModel::fullCreditText() const
{
    // The whole amount due, to the paisa: a full credit sale leaves nothing paid now.
    const qint64 due = Money::paise(amountDue());
    // 11550 paise leaves a remainder of 50 and prints as 115.50; 70000 leaves none and prints as
    // 700.
    return due % 100 == 0 ? QString::number(due / 100) : QString::number(Money::rupees(due), 'f', 2);
}

bool PaymentModalModel::canCreate() const
{
    return m_billingRights->value().canCreate;
}

bool PaymentModalModel::canComplete() const
{
    // A credit sale needs a guest to owe the amount; other methods can go through without one.
    return canCreate() && !busy() && !(m_method == PaymentMethod::udhar && !m_guest);
}

std::optional<SaleTax> PaymentModalModel::tax() const
{
    // Until a profile is set, the default settings decide the tax.
    const UserSettings settings = m_profile ? m_profile->settings : UserSettings();
    return SaleTax::of(m_cart.value(), m_products->value(), settings);
}

double PaymentModalModel::amountDue() const
{
    // Computed afresh on each call, so a change to the cart, the products or the profile shows
    // without a stored total to keep in step.
    return SaleTax::amountDue(m_cart.value(), tax());
}

QString PaymentModalModel::creditSplitText() const
{
    // Compared as whole paise to keep floating-point noise out of the limits. With 1000 due and
    // 400 on credit, 100000 - 40000 leaves 60000 paise, shown as 600 paid now. A credit equal to
    // the amount due leaves nothing to split and gives no text.
    const qint64 credit = Money::paise(creditAmount());
    const qint64 due = Money::paise(amountDue());
    if (m_method != PaymentMethod::udhar || !m_guest || credit <= 0 || credit >= due)
        return {};
    return Formatters::currency(Money::rupees(due - credit)) + QStringLiteral(" paid now, ") +
           Formatters::currency(Money::rupees(credit)) + QStringLiteral(" on credit");
}

QString PaymentModalModel::creditLabel() const
{
    if (m_method != PaymentMethod::udhar || !m_guest)
        return {};
    return QStringLiteral("Amount to add to ") + m_guest->name + QStringLiteral("'s khata");
}

bool PaymentModalModel::hasCoupon() const
{
    return m_cart.value().couponId.has_value();
}

QString PaymentModalModel::appliedCouponCode() const
{
    return m_cart.value().couponCode.value_or(QString());
}

QString PaymentModalModel::couponDiscountText() const
{
    return Formatters::currency(m_cart.value().couponDiscount);
}

QString PaymentModalModel::subtotalText() const
{
    return Formatters::currency(m_cart.value().subtotal());
}

QString PaymentModalModel::totalText() const
{
    return Formatters::currency(amountDue());
}

int PaymentModalModel::selectedGuestRow() const
{
    if (!m_guest)
        return -1;
    const QList<GuestRow>& rows = m_guestRows.records();
    // Row 0 is the "No guest" entry, so the search starts at 1.
    for (qsizetype row = 1; row < rows.size(); ++row) {
        if (rows.at(row).id == m_guest->id)
            return int(row);
    }
    return -1;
}

void PaymentModalModel::selectGuestById(const QString& id)
{
    if (id.isEmpty()) {
        clearGuest();
        return;
    }
    // Without a usable ledger the present guest is kept.
    if (!m_customers->hasValue() || m_customers->hasError())
        return;
    for (const CustomerModel& customer : m_customers->value()) {
        if (customer.id == id) {
            selectGuest(customer);
            return;
        }
    }
}

void PaymentModalModel::refillCreditAmount()
{
    // Both callers store the new guest or method before calling, since this reads them. It
    // replaces an amount typed earlier with the full amount due.
    if (m_method == PaymentMethod::udhar && m_guest)
        m_creditAmountText = fullCreditText();
}

void PaymentModalModel::selectGuest(const CustomerModel& guest)
{
    m_cart.setCustomer(guest.id, guest.name);
    m_guest = guest;
    refillCreditAmount();
    emit changed();
}

void PaymentModalModel::clearGuest()
{
    // The guest is held both in the cart and here, so both are cleared together. The credit text
    // stays as it was.
    m_cart.clearCustomer();
    m_guest.reset();
    emit changed();
}

void PaymentModalModel::setPaymentMethod(const QString& name)
{
    // A name that does not map to a method leaves the present one in place.
    const PaymentMethod method = enumFromString<PaymentMethod>(name);
    if (method != PaymentMethod::unknown)
        setPaymentMethod(method);
}

void PaymentModalModel::setPaymentMethod(PaymentMethod method)
{
    // Points cannot be redeemed on credit.
    if (method == PaymentMethod::udhar)
        m_cart.removePoints();
    // Comes after the points are removed, so the refill works from the cart without them.
    m_method = method;
    refillCreditAmount();
    emit changed();
}

void PaymentModalModel::setCreditAmountText(const QString& text)
{
    // Unchanged text sends no signal, which keeps a bound field from echoing its own edit.
    if (text == m_creditAmountText)
        return;
    m_creditAmountText = text;
    emit changed();
}

void PaymentModalModel::fillFullAmount()
{
    setCreditAmountText(fullCreditText());
}

void PaymentModalModel::setCouponCode(const QString& code)
{
    if (code == m_couponCode)
        return;
    m_couponCode = code;
    emit changed();
}

void PaymentModalModel::applyCoupon()
{
    const QString code = m_couponCode.trimmed();
    // A blank code, or a press while a check is running, does nothing.
    if (code.isEmpty() || applyingCoupon())
        return;
    // The old message goes before the check starts, so it does not stand beside the new attempt.
    m_couponError.clear();
    emit changed();
    const double subtotal = m_cart.value().subtotal();
    run(
        couponAction, [&] { return CouponCheck::run(m_services.get<const CouponService>(), code, subtotal); },
        [this, subtotal](const CouponCheck& outcome) {
        // Three outcomes are kept apart: the check itself failed, the code matched no coupon, or
        // the coupon goes to the cart. The discount is worked out from the subtotal read when the
        // check began.
        if (outcome.error)
            m_couponError = QStringLiteral("Could not validate offer: ") + *outcome.error;
        else if (!outcome.coupon)
            m_couponError = invalidCoupon;
        else
            m_cart.applyCoupon(outcome.coupon->code, outcome.coupon->id, outcome.coupon->calculateDiscount(subtotal));
        emit changed();
    },
        [this](const QString& error) { setStatus(Status::Failed, error); });
}

void PaymentModalModel::removeCoupon()
{
    m_cart.removeCoupon();
    // The typed code goes with the applied one, so the field is blank for another.
    m_couponCode.clear();
    m_couponError.clear();
    emit changed();
}

void PaymentModalModel::sendPaymentLink()
{
    // The message is addressed to the guest's phone and the link pays to the UPI ID, so both are
    // settled before anything is built.
    if (!m_guest) {
        say(selectGuestFirst);
        return;
    }
    const QString upiId = m_services.get<RemoteConfigState>().payeeUpiId();
    if (!PaymentLinkService::isValidUpiId(upiId)) {
        say(setUpiIdFirst);
        return;
    }
    // A missing profile or an empty shop name falls back to "Store", as the name appears in both
    // the link and the message.
    const QString payee = m_profile && !m_profile->shopName.isEmpty() ? m_profile->shopName : QStringLiteral("Store");
    const double total = amountDue();
    const QString link = PaymentLinkService::generatePaymentPageUrl(m_services.get<const DeploymentSettings>().webAppHost, payee, upiId,
                                                                    total, QStringLiteral("Payment to ") + payee);
    const QString text = QStringLiteral("Hi ") + m_guest->name + QStringLiteral(",\n\nYour bill amount is *Rs ") +
                         PaymentLinkService::wholeRupees(total) +
                         QStringLiteral("*.\n\nPay via UPI:\nClick here to pay:\n") + link +
                         QStringLiteral("\n\nThank you\n— ") + payee;
    emit openExternally(PaymentLinkService::whatsAppChatUrl(m_services.get<const DeploymentSettings>().whatsAppChatHost,
                                                             QStringLiteral("91") + m_guest->phone, text));
}

void PaymentModalModel::completeBill()
{
    const bool panel = m_surface == Surface::desktopPanel;
    // A second press while a checkout runs is dropped here, before a second Sale is built.
    if (busy())
        return;
    // One snapshot serves both the empty check and the sale.
    const CartState sold = m_cart.value();
    if (!sold.isNotEmpty()) {
        if (!panel)
            say(emptyOrder);
        return;
    }
    CheckoutService::Sale sale;
    sale.sold = sold;
    sale.method = m_method;
    if (m_guest) {
        sale.guestId = m_guest->id;
        sale.guestName = m_guest->name;
    }
    sale.creditAmount = creditAmount();
    sale.tax = tax();
    sale.products = m_products->value();
    sale.autoPrint = m_autoPrint;
    sale.receipts = m_receipts;
    if (panel && m_profile)
        sale.lowStockRecipient = m_profile->id;
    // Checked before the action starts, so a bad credit amount is answered at once and nothing is
    // sent to the service.
    if (const std::optional<QString> refusal = CheckoutService::creditAmountError(sale)) {
        say(*refusal, panel ? SnackBarTone::error : SnackBarTone::standard);
        return;
    }
    run(
        completeAction, [&] { return checkOut(&m_checkout, sale); },
        [this](const CheckoutOutcome& outcome) {
        // A refusal returns early and leaves the guest, method and amounts as they were.
        if (!outcome.refusal.isEmpty()) {
            say(outcome.refusal, m_surface == Surface::desktopPanel ? SnackBarTone::standard : SnackBarTone::warning);
            return;
        }
        finishCheckout(outcome.bill, outcome.error);
    },
        [this](const QString& error) { finishCheckout(std::nullopt, error); });
}

void PaymentModalModel::finishCheckout(const std::optional<BillModel>& bill, const QString& error)
{
    // Another surface completed the cart, so there is neither a bill nor a failure to announce
    // here; the bindings are just refreshed.
    if (!bill && error.isEmpty()) {
        emit changed();
        return;
    }
    // A failure keeps the guest, method and credit text, so the same sale can be tried again.
    if (!bill) {
        emit changed();
        const QString failure = m_surface == Surface::desktopPanel ? QStringLiteral("Failed to complete bill: ")
                                                                   : QStringLiteral("Failed to create bill: ");
        say(failure + error, SnackBarTone::error, 5000);
        return;
    }
    // The next sale starts afresh: the sheet's guest and amounts belong to this one.
    m_soldGuestPhone = guestPhone();
    m_guest.reset();
    m_method = PaymentMethod::cash;
    m_creditAmountText.clear();
    m_couponCode.clear();
    m_couponError.clear();
    emit changed();
    emit closeRequested();
    // Not waited for: the step is a hint, the sale is done.
    if (OnboardingService* onboarding = m_services.find<OnboardingService>())
        onboarding->markOnboardingBillDone();
    // Sent last, when the choices are already reset and soldGuestPhone holds this sale's number
    // for the listener.
    emit billCompleted(*bill);
}
