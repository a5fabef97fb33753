/*
 * Runs the sharing of one bill: open stores the bill and starts a lookup of the guest's phone,
 * whose answer decides which options are offered. Each share command checks its preconditions,
 * does nothing when one fails, and otherwise hands the bill to BillShareService. WhatsApp, PDF and
 * general sharing go through runBusy, which blocks further commands meanwhile; success and failure
 * alike end in finished().
 */
#include "features/billing/screens/bill_share_popup_model.h"

#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/auth/providers/active_store_profile_provider.h"
#include "features/billing/services/bill_share_service.h"

namespace {

// The guest's phone as stored, none for a customer that is missing or cannot be read.
QCoro::Task<std::optional<QString>> guestPhone(OfflineStorageService* storage, QString customerId)
{
    std::optional<QString> phone;
    // Any exception from the read ends as no phone, so the handler in open still runs and clears
    // m_loadingPhone.
    try {
        const std::optional<CustomerModel> customer = co_await storage->getCachedCustomerAsync(customerId);
        if (customer)
            phone = customer->phone;
    } catch (...) {
    }
    co_return phone;
}

}  // namespace

BillSharePopupModel::BillSharePopupModel(QObject* parent) : ScreenModel(parent) {}

BillSharePopupModel::BillSharePopupModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

void BillSharePopupModel::attach(const ServiceSet* services)
{
    m_services = services;
    setStatus(services ? Status::Ready : Status::Failed, services ? QString() : QStringLiteral("No app services"));
}

void BillSharePopupModel::setMessenger(SnackBarMessenger* messenger)
{
    if (m_messenger == messenger)
        return;
    m_messenger = messenger;
    emit changed();
}

QString BillSharePopupModel::title() const
{
    return m_bill ? QStringLiteral("Share Bill #INV-") + QString::number(m_bill->billNumber) : QString();
}

QString BillSharePopupModel::shopName() const
{
    if (!m_services)
        return {};
    const std::optional<UserModel> profile = m_services->get<ProviderScope>().kept<ActiveStoreProfileProvider>().value();
    return profile ? profile->shopName : QString();
}

QStringList BillSharePopupModel::options() const
{
    QStringList offered;
    if (hasPhone())
        offered << QStringLiteral("WhatsApp") << QStringLiteral("SMS");
    return offered << QStringLiteral("Download PDF") << QStringLiteral("More...");
}

void BillSharePopupModel::open(const QVariant& bill)
{
    resetRuns();
    // A variant that holds no BillModel gives a default one, so m_bill is set after every open.
    m_bill = bill.value<BillModel>();
    // The previous guest's number goes before changed() is emitted, or WhatsApp and SMS would
    // still be offered on its strength.
    m_phone.reset();
    m_busy = false;
    const QString customerId = m_bill->customerId.value_or(QString());
    // Without a customer or services no lookup starts, and the popup goes straight to the two
    // options that need no phone.
    m_loadingPhone = !customerId.isEmpty() && m_services;
    emit changed();
    if (!m_loadingPhone)
        return;
    run(guestPhone(&m_services->get<OfflineStorageService>(), customerId), [this](std::optional<QString> phone) {
        m_phone = std::move(phone);
        m_loadingPhone = false;
        emit changed();
    });
}

void BillSharePopupModel::runBusy(QCoro::Task<> operation)
{
    m_busy = true;
    emit changed();
    // m_busy falls before finished() is emitted, so a listener that reads busy on closing finds
    // the options on again.
    const auto done = [this] {
        m_busy = false;
        emit changed();
        emit finished();
    };
    run(std::move(operation), done, [done](const QString&) { done(); });
}

void BillSharePopupModel::shareWhatsApp()
{
    // The phone is only a condition here; the number itself is not passed on, unlike in shareSms.
    if (m_bill && m_services && !m_busy && hasPhone())
        runBusy(m_services->get<BillShareService>().shareViaWhatsApp(*m_bill, m_messenger, shopName()));
}

void BillSharePopupModel::shareSms()
{
    if (!m_bill || !m_services || m_busy || !hasPhone())
        return;
    // The text message does not make a PDF: the options stay on meanwhile.
    run(m_services->get<BillShareService>().shareViaSms(*m_bill, *m_phone, m_messenger), [this] { emit finished(); },
        [this](const QString&) { emit finished(); });
}

void BillSharePopupModel::downloadPdf()
{
    if (m_bill && m_services && !m_busy)
        runBusy(m_services->get<BillShareService>().downloadPdf(*m_bill, m_messenger, shopName()));
}

void BillSharePopupModel::shareMore()
{
    if (m_bill && m_services && !m_busy)
        runBusy(m_services->get<BillShareService>().shareGeneral(*m_bill, m_messenger, shopName()));
}
