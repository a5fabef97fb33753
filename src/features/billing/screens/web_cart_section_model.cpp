/*
 * Turns the cart, the sale in progress, the products and the customers into the texts, flags and
 * lists the desktop panel binds to. It keeps little of its own: getters compute from the live
 * sources at each read, and one changed signal tells QML to read them all again. Cart edits and
 * coupon calls go to the till cart, guest and checkout calls to the sale. The exception is the
 * guest search, whose text is stored and whose offers are rebuilt when the text or the customer
 * list changes.
 */
#include "features/billing/screens/web_cart_section_model.h"

#include "core/modules/service_set.h"
#include "core/utils/formatters.h"
#include "core/widgets/image_sources.h"
#include "features/billing/models/coupon_picker_texts.h"
#include "features/billing/models/cart_state.h"
#include "domain/records/record_qml.h"
#include "core/providers/provider_scope.h"

WebCartSectionModel::WebCartSectionModel(const ServiceSet& services, CheckoutService& checkout, QObject* parent)
    : ScreenModel(parent), m_till(services), m_sale(services, checkout, nullptr, PaymentModalModel::Surface::desktopPanel),
      m_products(services.get<ProviderScope>().watch<ProductsProvider>()),
      m_customers(services.get<ProviderScope>().watch<CustomersProvider>())
{
    // This one signal already carries the cart's, the rights' and the coupon picker's changes.
    connect(&m_till, &TillCart::changed, this, &WebCartSectionModel::changed);
    connect(&m_sale, &PaymentModalModel::changed, this, &WebCartSectionModel::changed);
    connect(m_products.get(), &ProviderBase::changed, this, &WebCartSectionModel::changed);
    // Customers take the longer way through followGuests, because the status and the offers must
    // be brought up to date before changed goes out.
    connect(m_customers.get(), &ProviderBase::changed, this, &WebCartSectionModel::followGuests);
    connect(&m_till, &TillCart::couponPickerRequested, this, &WebCartSectionModel::couponPickerRequested);
    // Till messages are bare text and take say's defaults; the sale's, below, bring their own tone
    // and duration.
    connect(&m_till, &TillCart::message, this, [this](const QString& text) { say(text); });
    connect(&m_sale, &ScreenModel::message, this,
            [this](const QString& text, SnackBarTone tone, int durationMs) { say(text, tone, durationMs); });
    // The next sale starts with no guest and cash, as the sale's own reset leaves it: a guest
    // kept from the last sale would be billed for the next one.
    connect(&m_sale, &PaymentModalModel::billCompleted, this,
            [this](const BillModel& bill) { emit billCompleted(bill, m_sale.soldGuestPhone()); });
    attachTo(&services);
    // The customers may be loaded already, in which case no signal need come; this call sets the
    // first status.
    followGuests();
}

void WebCartSectionModel::followGuests()
{
    // The error is tested first, so a failed refresh shows as failed even if an earlier list is
    // still held.
    if (m_customers->hasError())
        setStatus(Status::Failed, m_customers->errorText());
    else
        setStatus(m_customers->hasValue() ? Status::Ready : Status::Loading);
    // The offers hold rows made from customer records, so they are rebuilt here or they would show
    // old names and phones.
    showGuestOffers();
    emit changed();
}

void WebCartSectionModel::checkout()
{
    m_sale.completeBill();
}

QVariantList WebCartSectionModel::lines() const
{
    return qmlList(m_till.state().items);
}

QVariantMap WebCartSectionModel::linePictures() const
{
    QVariantMap pictures;
    // With no product list the map is empty; the products' change signal makes QML ask again.
    if (!m_products->hasValue())
        return pictures;
    for (const ProductModel& product : m_products->value()) {
        if (product.imageUrl && ImageSources::supports(*product.imageUrl))
            pictures.insert(product.id, *product.imageUrl);
    }
    return pictures;
}

QString WebCartSectionModel::itemCountText() const
{
    return QString::number(m_till.state().itemCount()) + QStringLiteral(" Items");
}

bool WebCartSectionModel::canUpdate() const
{
    return m_till.canUpdate();
}

bool WebCartSectionModel::canDelete() const
{
    return m_till.canDelete();
}

QString WebCartSectionModel::subtotalText() const
{
    // The cart's subtotal, while totalText shows the sale's amount due.
    return Formatters::currency(m_till.state().subtotal());
}

bool WebCartSectionModel::showsTax() const
{
    return m_sale.tax().has_value();
}

QString WebCartSectionModel::taxLabel() const
{
    const std::optional<SaleTax> tax = m_sale.tax();
    // Only the label is rounded: a rate of 2.4 reads 2%, while taxText formats the sale's own
    // total tax.
    return tax ? QStringLiteral("Tax (GST ") + QString::number(qRound(tax->rate)) + QStringLiteral("%)") : QString();
}

QString WebCartSectionModel::taxText() const
{
    const std::optional<SaleTax> tax = m_sale.tax();
    return tax ? Formatters::currency(tax->totalTax) : QString();
}

bool WebCartSectionModel::hasCoupon() const
{
    return m_till.hasCoupon();
}

QString WebCartSectionModel::couponLabel() const
{
    const CartState& cart = m_till.state();
    // An optional code decides the wording here, whereas hasCoupon goes by the coupon's id.
    return cart.couponCode ? QStringLiteral("Coupon (") + *cart.couponCode + QLatin1Char(')')
                           : QStringLiteral("Apply Coupon");
}

QString WebCartSectionModel::couponValueText() const
{
    return hasCoupon() ? QStringLiteral("-") + Formatters::currency(m_till.state().couponDiscount) : QString();
}

QString WebCartSectionModel::currency(double amount)
{
    return Formatters::currency(amount);
}

QString WebCartSectionModel::totalText() const
{
    return Formatters::currency(m_sale.amountDue());
}

bool WebCartSectionModel::canCheckout() const
{
    // Both must hold: a cart with lines, and a sale that says it can be completed.
    return m_till.state().isNotEmpty() && m_sale.canComplete();
}

QString WebCartSectionModel::guestFieldText() const
{
    const std::optional<CustomerModel>& guest = m_sale.selectedGuest();
    return guest ? guest->name + QStringLiteral(" (") + guest->phone + QLatin1Char(')') : QString();
}

QString WebCartSectionModel::guestSummary() const
{
    const std::optional<CustomerModel>& guest = m_sale.selectedGuest();
    return guest ? guest->name + QStringLiteral(" • ") + guest->phone : QString();
}

QString WebCartSectionModel::guestDueText() const
{
    const std::optional<CustomerModel>& guest = m_sale.selectedGuest();
    if (!guest)
        return {};
    // The ledger's live balance: the copy taken when the guest was picked goes stale with the
    // first credit sale.
    double balance = guest->balance;
    if (m_customers->hasValue()) {
        for (const CustomerModel& customer : m_customers->value()) {
            if (customer.id == guest->id)
                balance = customer.balance;
        }
    }
    // Zero and negative balances give no text, so a guest who has paid in advance shows no due.
    if (balance <= 0)
        return {};
    return QStringLiteral("Due: ") + Formatters::wholeRupees(balance);
}

void WebCartSectionModel::searchGuests(const QString& text)
{
    // Lowered once here, so showGuestOffers need only lower each name.
    m_guestSearch = text.toLower();
    showGuestOffers();
}

void WebCartSectionModel::showGuestOffers()
{
    QList<GuestRow> offers;
    // An empty text is contained in every name, so without this test clearing the field would
    // offer the whole list.
    if (!m_guestSearch.isEmpty() && m_customers->hasValue()) {
        for (const CustomerModel& customer : m_customers->value()) {
            // The phone is compared as stored, spaces included: for "98765 43210" the search "765
            // 4" matches and "7654" does not.
            if (customer.name.toLower().contains(m_guestSearch) || customer.phone.contains(m_guestSearch))
                offers.append(GuestRow::of(customer));
        }
    }
    // Set even when empty, which clears the offers of an earlier search.
    m_guestOffers.setRecords(offers);
}

void WebCartSectionModel::pickGuest(const QString& customerId)
{
    if (!m_customers->hasValue())
        return;
    // The record is taken from the list as it is now, not from the offered row. An id that isn't
    // found leaves the selected guest as it was.
    for (const CustomerModel& customer : m_customers->value()) {
        if (customer.id == customerId) {
            m_sale.selectGuest(customer);
            return;
        }
    }
}

void WebCartSectionModel::clearGuest()
{
    m_sale.clearGuest();
}

bool WebCartSectionModel::needsCreditGuest() const
{
    // The opposite case, credit with a guest, is the one creditLabel words, so the two never show
    // together.
    return m_sale.paymentMethod() == PaymentMethod::udhar && !m_sale.selectedGuest();
}

QString WebCartSectionModel::creditLabel() const
{
    if (m_sale.paymentMethod() != PaymentMethod::udhar || !m_sale.selectedGuest())
        return {};
    return QStringLiteral("Amount to add to ") + m_sale.selectedGuest()->name + QStringLiteral("'s khata");
}

PosPaymentButtonFace WebCartSectionModel::methodButton(const QString& method)
{
    return PosPaymentButtonFace::of(enumFromString<PaymentMethod>(method));
}

QString WebCartSectionModel::couponBadge(const QVariant& coupon)
{
    // A variant that holds no coupon gives a default CouponModel, so QML gets the text of an empty
    // coupon, not an error.
    return CouponPickerTexts::badge(coupon.value<CouponModel>());
}

QString WebCartSectionModel::couponDetail(const QVariant& coupon)
{
    return CouponPickerTexts::detail(coupon.value<CouponModel>());
}

void WebCartSectionModel::increment(const QString& productId)
{
    // The right is checked in TillCart, so this and the calls below need no test of their own.
    m_till.increment(productId);
}

void WebCartSectionModel::decrement(const QString& productId)
{
    m_till.decrement(productId);
}

void WebCartSectionModel::remove(const QString& productId)
{
    m_till.remove(productId);
}

void WebCartSectionModel::pressCouponButton()
{
    m_till.pressCouponButton();
}

void WebCartSectionModel::chooseCoupon(const QString& couponId)
{
    m_till.chooseCoupon(couponId);
}
