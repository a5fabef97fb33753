#include "features/billing/screens/billing_screen_model.h"

#include "app/app_context.h"
#include "core/services/printing/printing_services.h"
#include "core/utils/formatters.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/services/print_helper_receipts.h"
#include "features/permissions/services/permission_center.h"
#include "features/settings/providers/printer_provider.h"

namespace {

const QString billingRoute = QStringLiteral("/billing");

}  // namespace

BillingScreenModel::BillingScreenModel(QObject* parent) : QObject(parent) {}

BillingScreenModel::~BillingScreenModel() = default;

void BillingScreenModel::componentComplete()
{
    m_context = AppContext::of(this);
    if (!m_context)
        return;
    m_profile = m_context->providers().watch<CurrentUserProvider>();
    m_billingRights = m_context->providers().watch<RoutePermissionProvider>(billingRoute);
    m_products = std::make_unique<PosWebScreenModel>(*m_context);
    connect(&m_context->cart(), &ProviderBase::changed, this, &BillingScreenModel::changed);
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
    return m_context && m_context->cart().value().isNotEmpty();
}

QString BillingScreenModel::cartCountText() const
{
    const qint64 count = m_context ? m_context->cart().value().itemCount() : 0;
    return QStringLiteral("CART (") + QString::number(count) + QStringLiteral(" items)");
}

QString BillingScreenModel::cartTotalText() const
{
    return Formatters::currency(m_context ? m_context->cart().value().total() : 0);
}

void BillingScreenModel::openPayment()
{
    if (!m_context || m_payment)
        return;
    if (!m_billingRights->value().canCreate) {
        say(PermissionCenter::deniedActionMessage(billingRoute, PermissionAction::create), SnackBarTone::warning, 4000);
        return;
    }
    CheckoutService::Collaborators collaborators = m_context->checkoutCollaborators();
    const std::optional<UserModel> profile = m_profile->value();
    try {
        collaborators.receipts = std::make_shared<PrintHelperReceipts>(m_context->printing().printHelper(),
                                                                       m_context->printer(), m_messenger, profile);
    } catch (const std::logic_error&) {
        // A context without the platform's printers sells without receipts.
    }
    m_payment = std::make_unique<PaymentModalModel>(*m_context, std::move(collaborators));
    m_payment->setProfile(profile);
    m_payment->setAutoPrint(m_context->printer().value().autoPrint);
    connect(m_payment.get(), &PaymentModalModel::message, this,
            [this](const QString& text, PaymentModalModel::Tone tone, int durationMs) {
                say(text,
                    tone == PaymentModalModel::Tone::red     ? SnackBarTone::error
                    : tone == PaymentModalModel::Tone::amber ? SnackBarTone::warning
                                                             : SnackBarTone::standard,
                    durationMs);
            });
    // The sheet closes before the bill is announced, so the page hears it from here.
    PaymentModalModel* sale = m_payment.get();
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
    emit paymentChanged();
}

void BillingScreenModel::say(const QString& text, SnackBarTone tone, int durationMs)
{
    if (!m_messenger)
        return;
    SnackBarMessage message;
    message.text = text;
    message.tone = tone;
    message.duration = std::chrono::milliseconds(durationMs);
    m_messenger->showSnackBar(message);
}
