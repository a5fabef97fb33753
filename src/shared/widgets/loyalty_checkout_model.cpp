/*
 * Follows the settings, the cart and one customer's loyalty record, and works out from them what
 * the panel shows. A change of cart or settings goes through update(), which switches to another
 * customer's record if the id has changed, and then through showPanel(), which sets the status and
 * emits changed(). The texts and visibility flags are computed on each read, largely from panel(),
 * so they need no updating of their own. usePoints() checks a redemption and passes it to the cart
 * or the host.
 */
#include "shared/widgets/loyalty_checkout_model.h"

#include "core/modules/service_set.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "features/billing/providers/cart_provider.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

#include <QMetaMethod>

namespace {

// Undefined and null both mean "not given", which makes the getters fall back to the cart. A given
// 0 is an amount of its own and hides the cart's figure.
std::optional<double> amountOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toDouble();
}

QVariant given(const std::optional<double>& amount)
{
    return amount ? QVariant(*amount) : QVariant();
}

}  // namespace

LoyaltyCheckoutModel::LoyaltyCheckoutModel(QObject* parent) : ScreenModel(parent) {}

LoyaltyCheckoutModel::LoyaltyCheckoutModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

LoyaltyCheckoutModel::~LoyaltyCheckoutModel() = default;

void LoyaltyCheckoutModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_services = services;
    m_cart = &services->get<CartNotifier>();
    m_settings = services->get<ProviderScope>().watch<LoyaltySettingsProvider>();
    connect(m_cart, &ProviderBase::changed, this, &LoyaltyCheckoutModel::update);
    connect(m_settings.get(), &ProviderBase::changed, this, &LoyaltyCheckoutModel::update);
    // The demo flag decides the footnote.
    connect(&services->get<ProviderScope>(), &ProviderScope::keysChanged, this, &LoyaltyCheckoutModel::update);
    // The providers may already hold their values, in which case no change signal would come to
    // fill the panel.
    update();
}

void LoyaltyCheckoutModel::connectNotify(const QMetaMethod& signal)
{
    // A host that takes over the actions may also bring its own customer.
    if (signal == QMetaMethod::fromSignal(&LoyaltyCheckoutModel::applyPoints))
        QMetaObject::invokeMethod(this, &LoyaltyCheckoutModel::update, Qt::QueuedConnection);
}

void LoyaltyCheckoutModel::update()
{
    const QString id = customerId();
    // The cart signals every change, so the record is watched anew only for another id, or when an
    // id has no handle yet. Before attach() nothing is noted as watched, which lets the update()
    // there pick up an id set earlier.
    if (m_services && (id != m_watchedCustomerId || (!id.isEmpty() && !m_customer))) {
        m_watchedCustomerId = id;
        // Otherwise the former customer's record would go on triggering showPanel().
        disconnect(m_customerFollow);
        // Without a customer an empty handle takes the place of the old one.
        m_customer = id.isEmpty() ? ProviderHandle<LoyaltyCustomerProvider>()
                                  : m_services->get<ProviderScope>().watch<LoyaltyCustomerProvider>(id);
        if (m_customer)
            m_customerFollow = connect(m_customer.get(), &ProviderBase::changed, this, &LoyaltyCheckoutModel::showPanel);
    }
    showPanel();
}

void LoyaltyCheckoutModel::showPanel()
{
    switch (panel()) {
    case Panel::settingsLoading:
    case Panel::customerLoading:
        setStatus(Status::Loading);
        break;
    case Panel::settingsFailed:
    case Panel::customerFailed:
        setStatus(Status::Failed, statusText());
        break;
    case Panel::enrolled:
        setStatus(Status::Ready);
        break;
    case Panel::noCustomer:
    case Panel::programmeOff:
    case Panel::notEnrolled:
        setStatus(Status::Empty);
        break;
    }
    // Sent even if the panel is the same as before, as the points, the tier or the cart's amounts
    // behind the getters may have changed.
    emit changed();
}

void LoyaltyCheckoutModel::setRedemptionAllowed(bool allowed)
{
    if (allowed == m_redemptionAllowed)
        return;
    m_redemptionAllowed = allowed;
    emit changed();
}

void LoyaltyCheckoutModel::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void LoyaltyCheckoutModel::setCustomerId(const QString& id)
{
    if (id == m_customerId)
        return;
    // Kept in cart mode as well, though customerId() reads the cart there.
    m_customerId = id;
    update();
}

QVariant LoyaltyCheckoutModel::givenSubtotal() const { return given(m_subtotal); }
QVariant LoyaltyCheckoutModel::givenOfferDiscount() const { return given(m_offerDiscount); }
QVariant LoyaltyCheckoutModel::givenPointsDiscount() const { return given(m_pointsDiscount); }

QVariant LoyaltyCheckoutModel::givenRedeemedPoints() const
{
    return m_redeemedPoints ? QVariant(*m_redeemedPoints) : QVariant();
}

void LoyaltyCheckoutModel::setSubtotal(const QVariant& amount)
{
    m_subtotal = amountOf(amount);
    emit changed();
}

void LoyaltyCheckoutModel::setOfferDiscount(const QVariant& amount)
{
    m_offerDiscount = amountOf(amount);
    emit changed();
}

void LoyaltyCheckoutModel::setRedeemedPoints(const QVariant& points)
{
    const std::optional<double> amount = amountOf(points);
    // Fractions are cut off: 50.9 becomes 50 points.
    m_redeemedPoints = amount ? std::optional<qint64>(qint64(*amount)) : std::nullopt;
    emit changed();
}

void LoyaltyCheckoutModel::setPointsDiscount(const QVariant& amount)
{
    m_pointsDiscount = amountOf(amount);
    emit changed();
}

bool LoyaltyCheckoutModel::cartMode() const
{
    // Asked afresh on each call, so there is no stored flag to keep in step. Any connection to
    // applyPoints counts, so one made merely to log it would also stop the cart from being
    // changed.
    return !isSignalConnected(QMetaMethod::fromSignal(&LoyaltyCheckoutModel::applyPoints));
}

const CartState* LoyaltyCheckoutModel::cart() const
{
    return m_cart ? &m_cart->value() : nullptr;
}

QString LoyaltyCheckoutModel::customerId() const
{
    if (!cartMode())
        return m_customerId;
    const CartState* state = cart();
    return state ? state->customerId.value_or(QString()) : QString();
}

double LoyaltyCheckoutModel::subtotal() const
{
    // The host's amount comes first, then the cart's, then 0 before the services are attached. The
    // next three getters follow the same order.
    return m_subtotal ? *m_subtotal : cart() ? cart()->subtotal() : 0;
}

double LoyaltyCheckoutModel::offerDiscount() const
{
    return m_offerDiscount ? *m_offerDiscount : cart() ? cart()->couponDiscount : 0;
}

qint64 LoyaltyCheckoutModel::redeemed() const
{
    return m_redeemedPoints ? *m_redeemedPoints : cart() ? cart()->loyaltyPoints : 0;
}

double LoyaltyCheckoutModel::pointsDiscount() const
{
    return m_pointsDiscount ? *m_pointsDiscount : cart() ? cart()->loyaltyDiscount : 0;
}

const LoyaltySettings* LoyaltyCheckoutModel::settings() const
{
    // A provider with an error yields null even if it still holds an older value. The pointer
    // leads into the provider's own value, so fetch it again after a change instead of keeping it.
    return m_settings && m_settings->hasValue() && !m_settings->hasError() ? &m_settings->value() : nullptr;
}

const LoyaltyCustomer* LoyaltyCheckoutModel::enrolledCustomer() const
{
    // The provider's value is itself optional: no value means not loaded yet, while a loaded but
    // empty one means the customer is not enrolled.
    if (!m_customer || !m_customer->hasValue() || m_customer->hasError() || !m_customer->value())
        return nullptr;
    return &*m_customer->value();
}

qint64 LoyaltyCheckoutModel::availablePoints() const
{
    const LoyaltyCustomer* customer = enrolledCustomer();
    return customer && m_services ? customer->availablePoints(m_services->get<Clock>()) : 0;
}

// The order of the tests matters, as each one relies on those before it. An `enrolled` result
// guarantees that settings() and enrolledCustomer() are not null, and other methods dereference
// them on that basis.
LoyaltyCheckoutModel::Panel LoyaltyCheckoutModel::panel() const
{
    if (customerId().isEmpty())
        return Panel::noCustomer;
    // Tested before settings(), which is null for an error too and would make a failure look like
    // endless loading.
    if (m_settings && m_settings->hasError())
        return Panel::settingsFailed;
    if (!settings())
        return Panel::settingsLoading;
    if (!settings()->enabled)
        return Panel::programmeOff;
    // Between a change of id and the next update() the handle still belongs to the former
    // customer, whose points must not appear under the new one.
    if (!m_customer || m_watchedCustomerId != customerId())
        return Panel::customerLoading;
    if (m_customer->hasError())
        return Panel::customerFailed;
    if (!m_customer->hasValue())
        return Panel::customerLoading;
    return m_customer->value() ? Panel::enrolled : Panel::notEnrolled;
}

QString LoyaltyCheckoutModel::statusText() const
{
    switch (panel()) {
    case Panel::noCustomer:
        return selectCustomer;
    case Panel::settingsFailed:
        return QStringLiteral("Rewards unavailable: ") + shownErrorText(m_settings->error());
    case Panel::customerFailed:
        return QStringLiteral("Could not load customer points: ") + shownErrorText(m_customer->error());
    case Panel::notEnrolled:
        return notEnrolled;
    default:
        return {};
    }
}

QString LoyaltyCheckoutModel::standingText() const
{
    if (panel() != Panel::enrolled)
        return {};
    return QString::number(availablePoints()) + QStringLiteral(" points | ")
           + settings()->tierName(enrolledCustomer()->lifetimeSpend);
}

QString LoyaltyCheckoutModel::creditNoteText() const
{
    return panel() == Panel::enrolled && !m_redemptionAllowed ? creditNote : QString();
}

bool LoyaltyCheckoutModel::showsPointsField() const
{
    return panel() == Panel::enrolled && m_redemptionAllowed && redeemed() < 1;
}

bool LoyaltyCheckoutModel::showsApplied() const
{
    // Redemption being disallowed does not matter here, so points applied earlier stay visible
    // next to the credit note.
    return panel() == Panel::enrolled && redeemed() >= 1;
}

QString LoyaltyCheckoutModel::appliedText() const
{
    if (!showsApplied())
        return {};
    return QString::number(redeemed()) + QStringLiteral(" points applied: -") + QString::number(pointsDiscount(), 'f', 2);
}

QString LoyaltyCheckoutModel::footnote() const
{
    if (panel() != Panel::enrolled)
        return {};
    return m_services && m_services->get<AppDatabase>().isDemo() ? demoNote : onlineNote;
}

void LoyaltyCheckoutModel::setPointsText(const QString& text)
{
    if (text == m_pointsText)
        return;
    m_pointsText = text;
    emit changed();
}

void LoyaltyCheckoutModel::usePoints()
{
    // A visible points field implies the enrolled panel, which makes the dereference of settings()
    // below valid.
    if (!m_enabled || !showsPointsField())
        return;
    const LoyaltySettings& rules = *settings();
    const qint64 available = availablePoints();
    bool whole = false;
    // Text such as "12.5" or an empty field is no whole number and ends in the first refusal
    // below.
    const qint64 points = m_pointsText.trimmed().toLongLong(&whole);
    const double value = whole ? rules.valueOf(points) : 0;
    const double bill = subtotal();
    const double offer = offerDiscount();

    // The first rule broken gives the message. With a bill of 1000 and a maximum of 20 percent,
    // points worth 200 pass and 201 are over the limit. With a stackable offer of 900 on that bill
    // only 100 is left, so points worth 150 are refused although they keep within the 200. The
    // added 0.001 absorbs floating-point rounding, so an amount exactly at the limit passes.
    QString refusal;
    if (!whole || points < rules.minimumRedeemPoints || points > available)
        refusal = QStringLiteral("Minimum %1; available %2.").arg(rules.minimumRedeemPoints).arg(available);
    else if (offer > 0 && !rules.allowStacking)
        refusal = removeOfferFirst;
    else if (value > bill * rules.maximumRedeemPercent / 100 + 0.001 || value > bill - offer + 0.001)
        refusal = overLimit;
    // Stored when empty as well, which clears the message of an earlier refusal.
    m_pointsError = refusal;
    emit changed();
    if (!refusal.isEmpty())
        return;
    // In cart mode the enrolled panel needs a customer id read from the cart, so `m_cart` is set
    // here. removeRedemption() does not ask for the panel and has to test the pointer itself.
    if (cartMode())
        m_cart->applyPoints(points, value);
    else
        emit applyPoints(points, value);
}

void LoyaltyCheckoutModel::removeRedemption()
{
    if (!m_enabled)
        return;
    if (cartMode()) {
        if (m_cart)
            m_cart->removePoints();
    } else {
        emit removePoints();
    }
}
