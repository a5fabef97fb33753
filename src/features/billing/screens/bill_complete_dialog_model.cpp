/*
 * Runs the dialog that follows a sale, with the held bill itself as the open flag. open() stores
 * the bill and an action takes it back through close(), so a second tap finds no bill and does
 * nothing. For the Sheet variant the printer state and profile are copied at opening; for Desktop
 * they are read when the action runs. Printing, sharing and the PDF are then handed to services
 * together with the page's messenger.
 */
#include "features/billing/screens/bill_complete_dialog_model.h"

#include "core/modules/service_set.h"
#include "features/billing/services/bill_share_service.h"
#include "core/utils/formatters.h"
#include "features/auth/providers/active_store_profile_provider.h"
#include "features/billing/services/print_helper_receipts.h"
#include "features/settings/providers/printer_provider.h"
#include "features/billing/services/till_receipts.h"
#include "core/providers/provider_scope.h"

BillCompleteDialogModel::BillCompleteDialogModel(QObject* parent) : ScreenModel(parent) {}

BillCompleteDialogModel::BillCompleteDialogModel(const ServiceSet& services, QObject* parent)
    : ScreenModel(parent)
{
    attachTo(&services);
}

void BillCompleteDialogModel::attach(const ServiceSet* services)
{
    m_services = services;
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
    if (!m_services)
        return std::nullopt;
    return m_services->get<ProviderScope>().kept<PrinterProvider>().value();
}

std::optional<UserModel> BillCompleteDialogModel::profile() const
{
    if (!m_services)
        return std::nullopt;
    return m_services->get<ProviderScope>().kept<ActiveStoreProfileProvider>().value();
}

void BillCompleteDialogModel::open(const BillModel& bill, const QString& guestPhone, Variant variant)
{
    m_bill = bill;
    m_guestPhone = guestPhone;
    m_variant = variant;
    // Cleared for both variants, so a dialog opened as Desktop holds no copies from an earlier
    // Sheet.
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
    // Moving out of an optional leaves it engaged, so without the reset isOpen() would stay true.
    // With no bill open the caller gets an empty optional.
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
    // Printer state and profile are fetched before close(), whose changed signal can run connected
    // handlers at once. The missing-state test below also covers missing services, since
    // printerState() yields nothing without them.
    const std::optional<PrinterState> state = sheet ? m_capturedPrinter : printerState();
    const std::optional<UserModel> store = sheet ? m_capturedProfile : profile();
    const std::optional<BillModel> bill = close();
    if (!bill || !state)
        return;
    // A device without the platform's printers has nothing to print on.
    m_services->get<const TillReceipts>().print(*bill, *state, m_messenger, store, PrintHelperReceipts::Retry::once);
}

// The share argument is a plain function pointer, so the lambdas given to it cannot capture;
// whatever they need comes in as an argument. The dialog closes even when the phone is empty, and
// then only the notice is shown.
void BillCompleteDialogModel::shareToGuest(void (*share)(const ServiceSet&, const BillModel&, const QString&,
                                                           QPointer<SnackBarMessenger>, const QString&))
{
    const QString shop = shopName();
    const std::optional<BillModel> bill = close();
    if (!bill || !m_services)
        return;
    if (m_guestPhone.isEmpty())
        noPhone();
    else
        share(*m_services, *bill, m_guestPhone, m_messenger, shop);
}

QString BillCompleteDialogModel::shopName() const
{
    const std::optional<UserModel> store = m_variant == Sheet ? m_capturedProfile : profile();
    return store ? store->shopName : QString();
}

void BillCompleteDialogModel::shareWhatsApp()
{
    // The phone is left unused here: it has only decided whether to share at all.
    shareToGuest([](const ServiceSet& services, const BillModel& bill, const QString&, QPointer<SnackBarMessenger> page,
                    const QString& shop) { services.get<BillShareService>().shareViaWhatsApp(bill, page, shop); });
}

void BillCompleteDialogModel::shareSms()
{
    shareToGuest([](const ServiceSet& services, const BillModel& bill, const QString& phone, QPointer<SnackBarMessenger> page,
                    const QString&) { services.get<BillShareService>().shareViaSms(bill, phone, page); });
}

void BillCompleteDialogModel::downloadPdf()
{
    // No phone is needed for the PDF, so this skips shareToGuest() but keeps its order: shop name
    // first, then close.
    const QString shop = shopName();
    const std::optional<BillModel> bill = close();
    if (bill && m_services)
        m_services->get<BillShareService>().downloadPdf(*bill, m_messenger, shop);
}

// The returned bill is dropped; listeners learn through changed that the dialog is closed.
void BillCompleteDialogModel::newBill()
{
    close();
}
