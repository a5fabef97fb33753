#include "features/billing/screens/bill_complete_dialog_model.h"

#include "app/app_context.h"
#include "features/billing/services/bill_share_service.h"
#include "features/billing/billing_module.h"
#include "core/utils/formatters.h"
#include "features/auth/providers/auth_providers.h"
#include "features/billing/services/print_helper_receipts.h"
#include "features/settings/providers/printer_provider.h"

BillCompleteDialogModel::BillCompleteDialogModel(QObject* parent) : ScreenModel(parent) {}

BillCompleteDialogModel::BillCompleteDialogModel(AppContext& context, QObject* parent)
    : ScreenModel(parent)
{
    attachTo(&context);
}

void BillCompleteDialogModel::attach(AppContext* context)
{
    m_context = context;
}

void BillCompleteDialogModel::setMessenger(SnackBarMessenger* messenger)
{
    if (m_messenger == messenger)
        return;
    m_messenger = messenger;
    emit messengerChanged();
}

QString BillCompleteDialogModel::billNumberText() const
{
    return m_bill ? QStringLiteral("Bill No: #") + QString::number(m_bill->billNumber) : QString();
}

QString BillCompleteDialogModel::totalText() const
{
    return m_bill ? Formatters::currency(m_bill->total) : QString();
}

std::optional<PrinterState> BillCompleteDialogModel::printerState() const
{
    if (!m_context)
        return std::nullopt;
    return m_context->printer().value();
}

std::optional<UserModel> BillCompleteDialogModel::profile() const
{
    if (!m_context)
        return std::nullopt;
    return m_context->providers().watch<CurrentUserProvider>()->value();
}

void BillCompleteDialogModel::open(const BillModel& bill, const QString& guestPhone, Variant variant)
{
    m_bill = bill;
    m_guestPhone = guestPhone;
    m_variant = variant;
    m_capturedPrinter.reset();
    m_capturedProfile.reset();
    if (variant == Sheet) {
        m_capturedPrinter = printerState();
        m_capturedProfile = profile();
    }
    emit changed();
}

std::optional<BillModel> BillCompleteDialogModel::close()
{
    std::optional<BillModel> bill = std::move(m_bill);
    m_bill.reset();
    emit changed();
    return bill;
}

void BillCompleteDialogModel::noPhone()
{
    if (!m_messenger)
        return;
    SnackBarMessage message;
    if (m_variant == Sheet) {
        message.text = noGuestPhone;
        message.tone = SnackBarTone::warning;
    } else {
        message.text = noPhoneNumber;
    }
    messenger()->showSnackBar(message);
}

void BillCompleteDialogModel::print()
{
    const bool sheet = m_variant == Sheet;
    const std::optional<PrinterState> state = sheet ? m_capturedPrinter : printerState();
    const std::optional<UserModel> store = sheet ? m_capturedProfile : profile();
    const std::optional<BillModel> bill = close();
    if (!bill || !state)
        return;
    // A device without the platform's printers has nothing to print on.
    m_context->billing().receipts().print(*bill, *state, m_messenger, store, PrintHelperReceipts::Retry::once);
}

void BillCompleteDialogModel::shareToGuest(void (*share)(AppContext&, const BillModel&, const QString&,
                                                           QPointer<SnackBarMessenger>, const QString&))
{
    const QString shop = shopName();
    const std::optional<BillModel> bill = close();
    if (!bill || !m_context)
        return;
    if (m_guestPhone.isEmpty())
        noPhone();
    else
        share(*m_context, *bill, m_guestPhone, m_messenger, shop);
}

QString BillCompleteDialogModel::shopName() const
{
    const std::optional<UserModel> store = m_variant == Sheet ? m_capturedProfile : profile();
    return store ? store->shopName : QString();
}

void BillCompleteDialogModel::shareWhatsApp()
{
    shareToGuest([](AppContext& context, const BillModel& bill, const QString&, QPointer<SnackBarMessenger> page,
                    const QString& shop) { context.billing().share().shareViaWhatsApp(bill, page, shop); });
}

void BillCompleteDialogModel::shareSms()
{
    shareToGuest([](AppContext& context, const BillModel& bill, const QString& phone, QPointer<SnackBarMessenger> page,
                    const QString&) { context.billing().share().shareViaSms(bill, phone, page); });
}

void BillCompleteDialogModel::downloadPdf()
{
    const QString shop = shopName();
    const std::optional<BillModel> bill = close();
    if (bill && m_context)
        m_context->billing().share().downloadPdf(*bill, m_messenger, shop);
}

void BillCompleteDialogModel::newBill()
{
    close();
}
