/*
 * Joins the parts of the till page: attach watches the profile, the rights and the catalogue,
 * builds the product and cart models, and passes changes of the cart and the providers on as one
 * changed() signal, on which the page reads its texts again. Cart commands go straight to TillCart
 * and come back the same way. The total is worked out afresh from cart, catalogue and profile at
 * each read. openPayment builds a payment model from the current profile and printer settings, and
 * closePayment lets it go. Before attach the cart counts as empty and its commands do nothing.
 */
#include "features/billing/screens/billing_screen_model.h"

#include "core/modules/service_set.h"
#include "features/billing/services/checkout_service.h"
#include "features/billing/services/till_receipts.h"
#include "core/utils/formatters.h"
#include "features/billing/models/billing_grid_layout.h"
#include "features/billing/models/coupon_picker_texts.h"
#include "features/permissions/services/permission_center.h"
#include "features/settings/providers/printer_provider.h"
#include "core/providers/provider_scope.h"

namespace {

const QString billingRoute = QStringLiteral("/billing");

}  // namespace

BillingScreenModel::BillingScreenModel(QObject* parent)
    : ScreenModel(parent), m_columns(BillingGridLayout::initialPhoneColumns)
{
}

BillingScreenModel::BillingScreenModel(const ServiceSet& services, QObject* parent) : BillingScreenModel(parent)
{
    attachTo(&services);
}

BillingScreenModel::~BillingScreenModel() = default;

void BillingScreenModel::attach(const ServiceSet* found)
{
    // Without services the page stays unattached: handles and models remain null, which is why the
    // getters test them.
    if (!found)
        return;
    const ServiceSet& services = *found;
    m_services = &services;
    m_profile = services.get<ProviderScope>().watch<ActiveStoreProfileProvider>();
    m_billingRights = services.get<ProviderScope>().watch<RoutePermissionProvider>(billingRoute);
    m_catalogue = services.get<ProviderScope>().watch<ProductsProvider>();
    m_products = std::make_unique<PosWebScreenModel>(services);
    m_till = std::make_unique<TillCart>(services);
    // One signal serves all three providers, so a change of profile, catalogue or rights makes the
    // total and the rights be read again.
    for (ProviderBase* source :
         std::initializer_list<ProviderBase*>{m_profile.get(), m_catalogue.get(), m_billingRights.get()})
        connect(source, &ProviderBase::changed, this, &BillingScreenModel::changed);
    connect(m_till.get(), &TillCart::changed, this, &BillingScreenModel::changed);
    connect(m_till.get(), &TillCart::message, this, [this](const QString& text) { say(text, SnackBarTone::warning, 4000); });
    // The picker gets only the id and display texts; the id chosen comes back through
    // chooseCoupon.
    connect(m_till.get(), &TillCart::couponPickerRequested, this, [this](const QVariantList& coupons) {
        QVariantList rows;
        for (const QVariant& entry : coupons) {
            const CouponModel coupon = entry.value<CouponModel>();
            rows.append(QVariantMap{{QStringLiteral("id"), coupon.id},
                                    {QStringLiteral("code"), coupon.code},
                                    {QStringLiteral("badge"), CouponPickerTexts::badge(coupon)},
                                    {QStringLiteral("detail"), CouponPickerTexts::detail(coupon)}});
        }
        emit couponPickerRequested(rows);
    });
    // The products property is notified by ready, not by changed, so this has to follow the
    // creation of m_products.
    emit ready();
    emit changed();
}

void BillingScreenModel::setMessenger(SnackBarMessenger* messenger)
{
    if (m_messenger == messenger)
        return;
    m_messenger = messenger;
    emit messengerChanged();
}

bool BillingScreenModel::hasLines() const
{
    return m_till && m_till->state().isNotEmpty();
}

QString BillingScreenModel::cartCountText() const
{
    const qint64 count = m_till ? m_till->state().itemCount() : 0;
    return QStringLiteral("CART (") + QString::number(count) + QStringLiteral(" items)");
}

QString BillingScreenModel::cartTotalText() const
{
    return Formatters::currency(amountDue());
}

// A catalogue without a value or with an error counts as no products, and a missing profile as
// default settings. The total can therefore be shown before either has loaded, and it may change
// once they arrive.
double BillingScreenModel::amountDue() const
{
    if (!m_till)
        return 0;
    const CartState& cart = m_till->state();
    const std::optional<UserModel> profile = m_profile->value();
    const QList<ProductModel> products =
        m_catalogue->hasValue() && !m_catalogue->hasError() ? m_catalogue->value() : QList<ProductModel>();
    return SaleTax::amountDue(cart, SaleTax::of(cart, products, profile ? profile->settings : UserSettings()));
}

BillingScreenModel::Presentation BillingScreenModel::presentationFor(double windowWidth)
{
    // Turns the layout's enum into the page's own, which Q_ENUM makes known to QML. There is no
    // default case, so a new layout value would end up as Phone.
    switch (BillingGridLayout::presentationFor(windowWidth)) {
    case BillingGridLayout::Presentation::desktop:
        return Desktop;
    case BillingGridLayout::Presentation::tablet:
        return Tablet;
    case BillingGridLayout::Presentation::phone:
        break;
    }
    return Phone;
}

void BillingScreenModel::cycleColumns()
{
    m_columns = BillingGridLayout::nextPhoneColumns(m_columns);
    emit changed();
}

// An invokable has no notify signal: a QML binding that calls this must also read columnCount to
// follow cycleColumns.
QSizeF BillingScreenModel::phoneTileSize(double gridWidth, double textScale) const
{
    return BillingGridLayout::phoneTileSize(gridWidth, m_columns, textScale);
}

QSizeF BillingScreenModel::tabletTileSize(double productAreaWidth, double windowWidth)
{
    return BillingGridLayout::tabletTileSize(productAreaWidth, windowWidth);
}

BillingCardFace BillingScreenModel::cardFace(const QVariant& product, bool tablet)
{
    return BillingCardFace::of(product.value<ProductModel>(), tablet);
}

void BillingScreenModel::reloadProducts()
{
    if (m_catalogue)
        m_catalogue->refresh();
}

QVariantList BillingScreenModel::lines() const
{
    QVariantList rows;
    if (!m_till)
        return rows;
    for (const CartItem& line : m_till->state().items) {
        const QString quantity = QString::number(line.quantity);
        // lineTotalText is the bare price times quantity, without coupon or tax, so the rows need
        // not add up to cartTotalText.
        rows.append(QVariantMap{
            {QStringLiteral("productId"), line.productId},
            {QStringLiteral("name"), line.name},
            {QStringLiteral("quantity"), line.quantity},
            {QStringLiteral("priceText"), Formatters::currency(line.price)},
            {QStringLiteral("priceTimesQuantity"), Formatters::currency(line.price) + QStringLiteral(" x ") + quantity},
            {QStringLiteral("lineTotalText"), Formatters::currency(line.price * double(line.quantity))},
            {QStringLiteral("decreaseName"), QStringLiteral("Decrease quantity of ") + line.name},
            {QStringLiteral("quantityName"), QStringLiteral("Quantity: ") + quantity},
            {QStringLiteral("increaseName"), QStringLiteral("Increase quantity of ") + line.name},
        });
    }
    return rows;
}

QString BillingScreenModel::panelTitle() const
{
    const qint64 count = m_till ? m_till->state().itemCount() : 0;
    return QStringLiteral("Cart (") + QString::number(count) + QLatin1Char(')');
}

QString BillingScreenModel::sheetTitle() const
{
    const qint64 count = m_till ? m_till->state().itemCount() : 0;
    return QStringLiteral("Cart (") + QString::number(count) + QStringLiteral(" items)");
}

QString BillingScreenModel::payAccessibleName() const
{
    return QStringLiteral("Pay ") + cartTotalText();
}

bool BillingScreenModel::resolved() const
{
    // False before attach too, so an unattached page looks like one whose rights are still
    // loading.
    return m_billingRights && m_billingRights->value().resolved;
}

bool BillingScreenModel::canView() const
{
    // False means denied only once resolved() is true; test that first.
    return m_billingRights && m_billingRights->value().canView;
}

QString BillingScreenModel::deniedText()
{
    return PermissionCenter::deniedViewMessage(billingRoute);
}

bool BillingScreenModel::canUpdate() const
{
    return m_till && m_till->canUpdate();
}

bool BillingScreenModel::canDelete() const
{
    return m_till && m_till->canDelete();
}

bool BillingScreenModel::hasCoupon() const
{
    return m_till && m_till->hasCoupon();
}

QString BillingScreenModel::couponText() const
{
    if (!hasCoupon())
        return QStringLiteral("Apply coupon");
    // hasCoupon() has already shown m_till to be set, so it is used here without a test.
    const CartState& cart = m_till->state();
    return cart.couponCode.value_or(QString()) + QStringLiteral(" • -") + Formatters::currency(cart.couponDiscount);
}

QString BillingScreenModel::couponButtonText() const
{
    return hasCoupon() ? QStringLiteral("Remove") : QStringLiteral("Select");
}

// Emits nothing itself: the changed() of TillCart, connected in attach, makes the page read the
// new cart. The other cart commands work the same way.
void BillingScreenModel::increment(const QString& productId)
{
    if (m_till)
        m_till->increment(productId);
}

void BillingScreenModel::decrement(const QString& productId)
{
    if (m_till)
        m_till->decrement(productId);
}

void BillingScreenModel::remove(const QString& productId)
{
    if (m_till)
        m_till->remove(productId);
}

void BillingScreenModel::clearCart()
{
    if (m_till)
        m_till->clear();
}

void BillingScreenModel::pressCouponButton()
{
    if (m_till)
        m_till->pressCouponButton();
}

void BillingScreenModel::chooseCoupon(const QString& couponId)
{
    if (m_till)
        m_till->chooseCoupon(couponId);
}

void BillingScreenModel::openPayment()
{
    // An open sheet is kept, so a second press does not lose the choices made in it. A set
    // m_services also means that attach has filled m_billingRights and m_profile, which are used
    // below without a test.
    if (!m_services || m_payment)
        return;
    if (!m_billingRights->value().canCreate) {
        say(PermissionCenter::deniedActionMessage(billingRoute, PermissionAction::create), SnackBarTone::warning, 4000);
        return;
    }
    // Read once per opening: this page hands a later change of the profile or the auto-print
    // setting only to the next sheet.
    const std::optional<UserModel> profile = m_profile->value();
    m_payment = std::make_unique<PaymentModalModel>(*m_services, m_services->get<CheckoutService>());
    m_payment->setReceipts(m_services->get<const TillReceipts>().forPage(m_services->get<ProviderScope>().kept<PrinterProvider>(), m_messenger, profile));
    m_payment->setProfile(profile);
    m_payment->setAutoPrint(m_services->get<ProviderScope>().kept<PrinterProvider>().value().autoPrint);
    connect(m_payment.get(), &ScreenModel::message, this,
            [this](const QString& text, SnackBarTone tone, int durationMs) { say(text, tone, durationMs); });
    // The sheet closes before the bill is announced, so the page hears it from here.
    PaymentModalModel* sale = m_payment.get();
    // m_payment may already be empty when the bill is announced, so the lambda asks the captured
    // sale for the phone. The pointer is valid whenever this runs, because sale is the sender and
    // the connection ends with it.
    connect(sale, &PaymentModalModel::billCompleted, this,
            [this, sale](const BillModel& bill) { emit billCompleted(bill, sale->soldGuestPhone()); });
    emit paymentChanged();
}

void BillingScreenModel::closePayment()
{
    if (!m_payment)
        return;
    // The sheet may be closing from inside one of the model's own signals.
    m_payment.release()->deleteLater();
    // release() has emptied m_payment, so listeners read a null payment now, although the model
    // itself lives on until the event loop deletes it.
    emit paymentChanged();
}

void BillingScreenModel::say(const QString& text, SnackBarTone tone, int durationMs)
{
    // m_messenger is a QPointer: once the host is destroyed it reads null and the message is
    // dropped.
    if (!m_messenger)
        return;
    SnackBarMessage message;
    message.text = text;
    message.tone = tone;
    message.duration = std::chrono::milliseconds(durationMs);
    m_messenger->showSnackBar(message);
}
